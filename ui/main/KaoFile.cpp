/*
 * Reads the data file into a list of entries at start-up and writes the list back at close. What
 * loading finds out decides what saving does first: a file that gave no contents leaves a name to
 * move it to, and one with dropped trailing text leaves a name to copy it to. The encoding found
 * is kept too, so load has to run before save for any of this to take effect.
 */
#include "ui/main/KaoFile.h"

#include "platform/App.h"
#include "platform/Services.h"
#include "ui/main/SafeSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kMapAtLeast = 1024 * 1024;

QString unreadableMessage(const QString &path, const QString &reason, const QString &aside)
{
    // All four values go in with one arg call, so a percent sign inside a path is not taken for a
    // place marker; %1 is filled in twice.
    return QStringLiteral("データファイル %1 を読み込めませんでした。\n\n%2\n理由: %3\n\n"
                          "このファイルは上書きしません。終了するときに「%4」という名前に変えて"
                          "残し、一覧は新しい %1 に保存します。")
            .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(path), reason,
                 QFileInfo(aside).fileName());
}

} // namespace

bool KaoFile::exists() const
{
    const QFileInfo fi(m_path);
    // QFileInfo::exists follows a link and is false for a broken one, hence the second test.
    return fi.exists() || fi.isSymLink();
}

QString KaoFile::makeAsidePath(const QString &kind) const
{
    const QFileInfo fi(m_path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate;
    for (int n = 0;; ++n) {
        // For kao.txt and the kind "backup" this gives kao.backup-STAMP.txt, then
        // kao.backup-STAMP-1.txt if that name is taken, and so on. The stamp is the time of
        // loading, although save uses the name later.
        candidate = fi.dir().filePath(QStringLiteral("%1.%2-%3%4.txt")
                                              .arg(fi.completeBaseName(), kind, stamp,
                                                   n ? QStringLiteral("-%1").arg(n) : QString()));
        const QFileInfo c(candidate);
        if (!c.exists() && !c.isSymLink())
            return candidate;
    }
}

QStringList KaoFile::load(QWidget *parent)
{
    const QFileInfo fi(m_path);
    QString reason;
    std::optional<core::DataFileContents> contents;
    if (fi.isSymLink() && !fi.exists()) {
        reason = QStringLiteral("リンク先のファイルがありません。");
    } else if (fi.isDir()) {
        reason = QStringLiteral("同じ名前のフォルダーがあります。");
    } else {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            reason = file.errorString();
        } else {
            // A large file is read through a mapping: no copy, and the reader's threads fault
            // in their own pieces. Where mapping is not possible, readAll.
            const qint64 size = file.size();
            bool read = true;
            if (uchar *mapped = size >= kMapAtLeast ? file.map(0, size) : nullptr) {
                // The mapped bytes are gone after unmap, so decoding has to be complete before it.
                contents = core::readDataFile(
                        QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size)));
                file.unmap(mapped);
            } else {
                const QByteArray bytes = file.readAll();
                // readAll returns whatever it got without signalling failure; unchecked, a partial
                // read would pass for a shorter file.
                read = file.error() == QFileDevice::NoError;
                if (read)
                    contents = core::readDataFile(bytes);
                else
                    reason = file.errorString();
            }
            if (read && !contents)
                reason = QStringLiteral(
                        "文字コードが UTF-8 でも Shift_JIS (CP932) でもありません。");
        }
    }
    if (!contents) {
        // Chosen before the message is shown, so that the user is told the very name save will
        // use.
        m_asidePath = makeAsidePath(QStringLiteral("unreadable"));
        platform::services().msgBox(parent, unreadableMessage(m_path, reason, m_asidePath),
                                    platform::vbExclamation, platform::App::Title());
        return {};
    }
    // save encodes with this, so a file read as Shift_JIS is not turned into UTF-8.
    m_encoding = contents->encoding;
    if (contents->droppedTrailingText)
        m_backupPath = makeAsidePath(QStringLiteral("backup"));
    return contents->entries;
}

bool KaoFile::save(QWidget *parent, const QStringList &texts, const std::function<void()> &yield)
{
    auto &s = platform::services();
    if (!m_asidePath.isEmpty()) {
        while (!QFile::rename(m_path, m_asidePath)) {
            const QString reason =
                    QStringLiteral("読み込めなかったファイルを「%1」に移せませんでした。")
                            .arg(QFileInfo(m_asidePath).fileName());
            if (s.msgBox(parent, saveFailedMessage(m_path, reason),
                         platform::vbRetryCancel | platform::vbExclamation, platform::App::Title())
                != platform::vbRetry)
                return false;
        }
        // Cleared only after the move has worked: a cancelled save starts with the move again,
        // while a later one does not move the newly written file aside.
        m_asidePath.clear();
    } else if (!m_backupPath.isEmpty()) {
        // Text after the last separator never becomes an entry; keep the file it was in.
        if (QFile::copy(m_path, m_backupPath))
            m_backupPath.clear();
    }
    const core::EncodedText encoded = core::encodeDataFile(texts, m_encoding);
    return saveWithRetry(parent, m_path, encoded.bytes, yield);
}
