#include "storage/SafeSave.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>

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

namespace {

// The file the new bytes replace: a link's target, as far as the links lead, so that the link
// stays a link (a chain that does not end is replaced as the name given).
QString replacedFile(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == 128)
            return path;
        info.setFile(info.symLinkTarget());
    }
    return info.filePath();
}

// The new bytes under a name of their own beside the file they replace (the same folder, so
// that the replace is one step of the file system); removed unless they took its place.
class FreshFile
{
public:
    explicit FreshFile(const QString &target) : m_target(target) { }
    ~FreshFile()
    {
        if (m_file.fileName().isEmpty() || m_placed)
            return;
        m_file.close();
        QFile::remove(m_file.fileName());
    }
    FreshFile(const FreshFile &) = delete;
    FreshFile &operator=(const FreshFile &) = delete;

    QFile &file() { return m_file; }

    // A name nobody uses yet, made by this open alone (NewOnly). The reason of a failure in
    // `reason`.
    bool open(QString &reason)
    {
        for (int attempt = 0;; ++attempt) {
            const QString name =
                    m_target + u'.' + QString::number(QRandomGenerator::global()->generate(), 36);
            m_file.setFileName(name);
            platform::clearSystemError();
            if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return true;
            reason = platform::failureReason(m_file); // before anything else touches the error
            if (attempt == 16 || !QFileInfo::exists(name)) {
                m_file.setFileName(QString());
                return false;
            }
        }
    }

    // Swaps the new file and the target where the system can; then this name holds what the
    // target held.
    bool exchangeWithTarget()
    {
        m_file.close();
        m_placed = platform::exchangeFiles(m_file.fileName(), m_target);
        return m_placed;
    }

    bool replaceTarget(QString &reason)
    {
        m_file.close();
        if (!platform::replaceFile(m_file.fileName(), m_target, &reason))
            return false;
        m_placed = true;
        return true;
    }

private:
    QString m_target;
    QFile m_file;
    bool m_placed = false;
};

} // namespace

bool writeFileOnce(const QString &path, const FileContents &contents,
                   const std::function<void()> &beforeCommit, QString &reason,
                   const LastCheck &lastCheck, const Displaced &displaced)
{
    const QString target = replacedFile(path);
    const QFileInfo old(target);
    if (old.isDir()) {
        reason = platform::failureText(platform::FileFailure::IsDirectory);
        return false;
    }
    // The user made the file read-only (its attribute on Windows): that is kept, and told,
    // rather than replaced behind the user's back.
    if (old.exists() && !old.isWritable()) {
        reason = platform::failureText(platform::FileFailure::ReadOnlyFile);
        return false;
    }
    // Each step clears the system's error first: a failing one leaves its own (failureReason).
    FreshFile fresh(target);
    if (!fresh.open(reason))
        return false;
    QFile &file = fresh.file();
    if (old.exists())
        file.setPermissions(old.permissions()); // as the old file was shared (Unix)
    platform::clearSystemError();
    if (!contents(file)) {
        reason = platform::failureReason(file);
        return false;
    }
    if (beforeCommit)
        beforeCommit();
    // Synced first: the sync of a large file takes long, and what happens to the old file
    // meanwhile must still be seen by the last check.
    platform::clearSystemError();
    if (!platform::syncToDisk(file)) {
        reason = platform::failureReason(file);
        return false;
    }
    if (lastCheck && !lastCheck(reason))
        return false;
    if (displaced && fresh.exchangeWithTarget()) {
        displaced(fresh.file().fileName());
        return true;
    }
    return fresh.replaceTarget(reason);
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
