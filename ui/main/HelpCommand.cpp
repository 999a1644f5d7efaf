#include "ui/main/HelpCommand.h"

#include "platform/App.h"
#include "platform/Services.h"

void openHelp(QWidget *owner)
{
    auto &s = platform::services();
    // There is no context-help key here: the help file is opened directly, with its associated
    // program, like the page.
    for (const char *name : {"/mofuneHelp.chm", "/readme.html"}) {
        const QString path = platform::App::Path() + QLatin1String(name);
        if (s.fileExists(path)) {
            s.openDocument(owner, path);
            return;
        }
    }
    s.msgBox(owner, QStringLiteral("helpファイルがありません"), platform::vbOKOnly,
             platform::App::Title());
}
