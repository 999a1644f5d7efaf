#include "storage/SafeSave.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

void printProgramMessage(const QString &text)
{
    std::fprintf(stderr, "mofunekao: %s\n", text.toLocal8Bit().constData());
}

namespace {

class ConsoleSaveUi final : public SaveUi
{
public:
    SaveChoice failed(const QString &path, const QString &reason, bool) override
    {
        print(QStringLiteral("%1 を保存できませんでした。理由: %2")
                      .arg(QDir::toNativeSeparators(path), reason));
        return SaveChoice::Cancel;
    }
    QString chooseFile(const QString &) override { return {}; }
    void tell(const QString &title, const QString &text) override
    {
        print(title + QStringLiteral(": ") + text);
    }
    bool isLeaving() const override { return true; }

private:
    static void print(const QString &text) { printProgramMessage(text); }
};

} // namespace

std::unique_ptr<SaveUi> makeConsoleSaveUi()
{
    return std::make_unique<ConsoleSaveUi>();
}

bool writeFileOnce(const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit, QString &reason)
{
    return writeFileOnce(
            path, [&bytes](QFileDevice &file) { return file.write(bytes) == bytes.size(); },
            beforeCommit, reason);
}

bool writeFileOnce(const QString &path, const FileContents &contents,
                   const std::function<void()> &beforeCommit, QString &reason,
                   const LastCheck &lastCheck)
{
    // Each step clears the system's error first: a failing one leaves its own (failureReason).
    QSaveFile file(path);
    platform::clearSystemError();
    if (!file.open(QIODevice::WriteOnly)) {
        reason = platform::failureReason(file);
        return false;
    }
    platform::clearSystemError();
    if (!contents(file)) {
        reason = platform::failureReason(file);
        file.cancelWriting();
        return false;
    }
    if (beforeCommit)
        beforeCommit();
    if (lastCheck) {
        // Synced first: the sync of a large file takes long, and what happens to the old file
        // meanwhile must still be seen. The commit's own sync then has nothing left to do.
        platform::clearSystemError();
        if (!platform::syncToDisk(file)) {
            reason = platform::failureReason(file);
            file.cancelWriting();
            return false;
        }
        if (!lastCheck(reason)) {
            file.cancelWriting();
            return false;
        }
    }
    platform::clearSystemError();
    if (!file.commit()) {
        reason = platform::failureReason(file);
        return false;
    }
    return true;
}

bool saveWithRetry(SaveUi &ui, const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit)
{
    std::function<void()> once = beforeCommit;
    for (;;) {
        QString reason;
        const bool ok = writeFileOnce(path, bytes, once, reason);
        once = {};
        if (ok)
            return true;
        if (ui.failed(path, reason, false) != SaveChoice::Retry)
            return false;
    }
}
