#include "platform/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace platform::shell {

void openDocument(QWidget *, const QString &path, std::function<void()> failed)
{
    // Qt starts the desktop's opener without waiting for it, so its "no method available" would
    // go unseen: the opener is run here and its exit status read when it ends. Never a shell
    // command line: the path is one argument.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            failed();
        return;
    }
    // Not parented: the opener may run the page's program in its own place until that ends,
    // and quitting must not kill it.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         failed();
                     });
    process->start();
}

void openHelpFile(QWidget *owner, const QString &path, std::function<void()> failed)
{
    // There is no context-help key here: the help file opens in its associated program.
    openDocument(owner, path, std::move(failed));
}

} // namespace platform::shell
