/*
 * Tells the user, in a critical box that names the directory, why the program does not start.
 */
#include "ui/main/StartRefused.h"

#include "platform/Services.h"

#include <QDir>

QString startRefusedMessage(const QString &directory)
{
    return QStringLiteral(
                   "このフォルダーでは、もふね顔文字がすでに動いていますが、応答がありません。"
                   "\n\n%1\n\n"
                   "二つ目を起動すると一覧が失われるおそれがあるため、起動しません。"
                   "動いているもふね顔文字を終了してから、もう一度起動してください。")
            .arg(QDir::toNativeSeparators(directory));
}

void tellStartRefused(platform::Services &services, const QString &directory)
{
    // The box gets no parent, so it can be shown without a main window.
    services.msgBox(nullptr, startRefusedMessage(directory),
                    platform::vbOKOnly | platform::vbCritical, startRefusedTitle());
}
