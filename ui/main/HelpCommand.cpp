#include "ui/main/HelpCommand.h"

#include "platform/App.h"
#include "platform/Services.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

namespace {

// What runs when the opener says it could not open `path`; the window may be gone by then.
std::function<void()> reportNotOpened(platform::Services &s, QWidget *owner, const QString &path)
{
    return [&s, window = QPointer<QWidget>(owner), path] {
        if (!window)
            return;
        s.msgBox(window,
                 QStringLiteral("ヘルプを開けませんでした。\n") + QDir::toNativeSeparators(path),
                 platform::vbExclamation, platform::App::Title());
    };
}

} // namespace

void openHelp(platform::Services &s, QWidget *owner, const QString &programDir)
{
    // The help file goes to the help viewer, as the context-help key would send it; the page
    // opens in the program associated with it.
    const QString helpFile = programDir + QLatin1String("/mofuneHelp.chm");
    if (s.fileExists(helpFile)) {
        s.openHelpFile(owner, helpFile, reportNotOpened(s, owner, helpFile));
        return;
    }
    const QString readme = programDir + QLatin1String("/readme.html");
    if (s.fileExists(readme)) {
        s.openDocument(owner, readme, reportNotOpened(s, owner, readme));
        return;
    }
    s.msgBox(owner, QStringLiteral("helpファイルがありません"), platform::vbOKOnly,
             platform::App::Title());
}
