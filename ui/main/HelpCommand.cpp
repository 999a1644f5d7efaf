#include "ui/main/HelpCommand.h"

#include "platform/App.h"
#include "platform/Services.h"

void openHelp(platform::Services &s, QWidget *owner, const QString &programDir)
{
    // The help file goes to the help viewer, as the context-help key would send it; the page
    // opens in the program associated with it.
    const QString helpFile = programDir + QLatin1String("/mofuneHelp.chm");
    if (s.fileExists(helpFile)) {
        s.openHelpFile(owner, helpFile);
        return;
    }
    const QString readme = programDir + QLatin1String("/readme.html");
    if (s.fileExists(readme)) {
        s.openDocument(owner, readme);
        return;
    }
    s.msgBox(owner, QStringLiteral("helpファイルがありません"), platform::vbOKOnly,
             platform::App::Title());
}
