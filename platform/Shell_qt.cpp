#include "platform/Shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform::shell {

bool openDocument(QWidget *, const QString &path)
{
    // Through the desktop's handler for the file type, never a shell command line.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool openHelpFile(QWidget *owner, const QString &path)
{
    // There is no context-help key here: the help file opens in its associated program.
    return openDocument(owner, path);
}

} // namespace platform::shell
