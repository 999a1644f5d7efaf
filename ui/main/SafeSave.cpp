#include "ui/main/SafeSave.h"

#include "platform/App.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString saveFailedMessage(const QString &path, const QString &reason)
{
    return QStringLiteral(
                   "%1 を保存できませんでした。\n\n%2\n理由: %3\n\n"
                   "［再試行］もう一度保存します。\n"
                   "［キャンセル］保存せずに終了します（前回のファイルはそのまま残ります）。")
            .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(path), reason);
}

namespace {

// One attempt; the reason of a failure in `reason`.
bool writeOnce(const QString &path, const QByteArray &bytes,
               const std::function<void()> &beforeCommit, QString &reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (beforeCommit)
        beforeCommit();
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool saveWithRetry(QWidget *parent, const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit)
{
    std::function<void()> once = beforeCommit;
    for (;;) {
        QString reason;
        const bool ok = writeOnce(path, bytes, once, reason);
        once = {};
        if (ok)
            return true;
        const int answer = platform::services().msgBox(
                parent, saveFailedMessage(path, reason),
                platform::vbRetryCancel | platform::vbExclamation, platform::App::Title());
        if (answer != platform::vbRetry)
            return false;
    }
}
