#include "storage/KaoFile.h"

#include "core/DataFileCodecs.h"
#include "core/Pieces.h"
#include "storage/RescueFile.h"
#include "storage/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <new>

namespace {

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString unreadableMessage(const QString &path, const QString &reason, const QString &aside)
{
    return QStringLiteral("データファイル %1 を読み込めませんでした。\n\n%2\n理由: %3\n\n"
                          "このファイルは上書きしません。終了するときに「%4」という名前に変えて"
                          "残し、一覧は新しい %1 に保存します。")
            .arg(fileName(path), native(path), reason, fileName(aside));
}

QString droppedTextMessage(const QString &path, const QString &backup)
{
    return QStringLiteral("データファイル %1 の最後の区切り行より後ろにある文字は、項目として"
                          "読み込まれていません。\n\n%2\n\n"
                          "区切り行で終わっていない項目や、行末が LF だけの区切り行（Linux で"
                          "編集したファイルなど）は、区切り行と見なされません。\n\n"
                          "終了するときに、元のファイルを「%3」という名前で同じフォルダーに"
                          "残してから保存します。")
            .arg(fileName(path), native(path), fileName(backup));
}

// Names a few of the entries: their positions in the list and the start of their first line.
QString entryNames(const core::TextPack &entries, const std::vector<qsizetype> &positions)
{
    constexpr size_t named = 3;
    QStringList names;
    for (size_t k = 0; k < qMin(named, positions.size()); ++k) {
        const QStringView text = entries.at(positions[k]);
        QString start = core::withEscapesReplaced(text.first(qMin<qsizetype>(text.size(), 20)));
        start.truncate(start.indexOf(u'\r') < 0 ? start.size() : start.indexOf(u'\r'));
        names.append(QStringLiteral("%1 番目「%2」").arg(positions[k] + 1).arg(start));
    }
    QString list = names.join(QStringLiteral("、"));
    if (positions.size() > named)
        list += QStringLiteral("、ほか %1 項目").arg(positions.size() - named);
    return list;
}

QString escapedBytesMessage(const QString &path, const core::TextPack &entries,
                            const std::vector<qsizetype> &positions, const QString &backup)
{
    return QStringLiteral("データファイル %1 に、UTF-8 としても Shift_JIS (CP932) としても"
                          "読めないバイトがあります。\n\n%2\n\nそのバイトがある項目: %3\n\n"
                          "読めないバイトは一覧と下の欄に「\uFFFD」で示し、保存するときは元の"
                          "バイトのまま書き戻します（コピーでは「\uFFFD」になります）。\n\n"
                          "終了するときに、元のファイルを「%4」という名前で同じフォルダーに"
                          "残してから保存します。")
            .arg(fileName(path), native(path), entryNames(entries, positions), fileName(backup));
}

// The data file read in parts where it lies.
class FileSource final : public core::ByteSource
{
public:
    explicit FileSource(const platform::RegularFile &file) : m_file(file) { }
    qint64 size() const override { return m_file.size(); }
    qsizetype read(qint64 offset, char *out, qsizetype count) const override
    {
        return m_file.readAt(offset, out, count);
    }

private:
    const platform::RegularFile &m_file;
};

// Threads that read the file while Qt starts and the window is built beside them, one processor
// left to the window. Measured with a million entries on 15 processors, the counts taking turns
// (medians): the window mapped at 148–168 ms with four threads, 137–153 ms with three, 179 ms
// with six; more threads read little faster and slow the window's own start down more. A file
// far larger than that takes longer to read than Qt to start, whatever reads beside it: one more
// thread for every 64 MB past the first 256 MB, up to all processors but the window's.
qsizetype startupReadThreads(qint64 fileBytes)
{
    const qsizetype others = qMax(1, QThread::idealThreadCount() - 1);
    const qint64 more = qMax<qint64>(0, fileBytes - (qint64(256) << 20)) >> 26;
    return qMin<qint64>(others, 4 + more);
}

} // namespace

KaoFile::KaoFile(QString path, CopyNames copyNames)
    : m_path(std::move(path)),
      m_copyNames(copyNames ? std::move(copyNames) : CopyNames(freeTimestampedName))
{ }

bool KaoFile::exists() const
{
    const QFileInfo fi(m_path);
    return fi.exists() || fi.isSymLink();
}

KaoFile::Read KaoFile::read(const QString &path)
{
    const QFileInfo fi(path);
    Read r;
    r.path = path;
    QString &reason = r.reason;
    std::optional<core::PackedDataFile> &contents = r.contents;
    if (fi.isSymLink() && !fi.exists()) {
        reason = QStringLiteral("リンク先のファイルがありません。");
    } else if (fi.isDir()) {
        reason = QStringLiteral("同じ名前のフォルダーがあります。");
    } else {
        const platform::RegularFile file(path);
        // The entries may take three quarters of the memory there is: the rest is the
        // window's, the close's and the other programs'.
        const qint64 memory = platform::availableMemory() / 4 * 3;
        if (!file.ok()) {
            reason = file.error();
        } else {
            r.identity = file.identity();
            try {
                contents = core::readPackedDataFile(
                        FileSource(file),
                        core::ReadLimits{0, startupReadThreads(file.size()), memory});
                if (file.cutShort()) {
                    // Cut short by another program while read in parts: what is there now,
                    // read whole.
                    const platform::FileRead whole = platform::readRegularFile(path);
                    r.identity = whole.identity;
                    contents.reset();
                    if (whole.ok)
                        contents = core::readPackedDataFile(whole.bytes);
                    else
                        reason = whole.error;
                }
            } catch (const std::bad_alloc &) {
                contents.reset();
                reason = QStringLiteral("一覧がメモリーに収まりません。");
            }
        }
    }
    return r;
}

std::future<KaoFile::Read> KaoFile::readInBackground(const QString &path)
{
    return std::async(std::launch::async, [path] {
        Read r = read(path);
        // The threads that read beside this one would idle for half a minute: nothing else
        // runs on them until the close.
        core::endIdlePieceThreads();
        return r;
    });
}

std::shared_ptr<const core::TextPack> KaoFile::load(SaveUi &ui)
{
    // The early read began before this program held the directory's lock: a program that was
    // closing then may have written the file since. Only the file as it is now will do.
    Read r = m_early.valid() ? m_early.get() : Read();
    if (r.path != m_path || r.identity != platform::fileIdentity(m_path))
        r = read(m_path);
    m_read = r.identity;
    std::optional<core::PackedDataFile> &contents = r.contents;
    if (!contents) {
        m_asidePath = m_copyNames(m_path, QStringLiteral("unreadable"));
        ui.tell(QStringLiteral("もふね顔文字 - データファイルを読み込めません"),
                unreadableMessage(m_path, r.reason, m_asidePath));
        return {};
    }
    m_encoding = contents->encoding;
    if (!contents->entriesWithEscapes.empty()) {
        m_backupPath = m_copyNames(m_path, QStringLiteral("backup"));
        ui.tell(QStringLiteral("もふね顔文字 - 読めない文字があります"),
                escapedBytesMessage(m_path, contents->entries, contents->entriesWithEscapes,
                                    m_backupPath));
    }
    if (contents->droppedTrailingText) {
        if (m_backupPath.isEmpty())
            m_backupPath = m_copyNames(m_path, QStringLiteral("backup"));
        ui.tell(QStringLiteral("もふね顔文字 - 読み込まれていない文字があります"),
                droppedTextMessage(m_path, m_backupPath));
    }
    return std::make_shared<const core::TextPack>(std::move(contents->entries));
}

bool KaoFile::keepCopy(const QString &copyPath, QString &reason)
{
    // A second name for the same bytes where the file system allows it (the link's target when
    // kao.txt is a link, as that is what gets replaced), else a copy. Only a regular file is
    // ever copied: a device or a FIFO could give bytes for good.
    QFile source(m_path);
    if (!platform::fileIdentity(m_path).regular) {
        if (platform::addName(m_path, copyPath)) // the link or the FIFO itself
            return true;
    } else {
        const QString target = QFileInfo(m_path).canonicalFilePath();
        if ((!target.isEmpty() && platform::addName(target, copyPath)) || source.copy(copyPath))
            return true;
    }
    reason = QStringLiteral("元のファイルを「%1」として残せませんでした（%2）。")
                     .arg(fileName(copyPath), source.errorString());
    return false;
}

bool KaoFile::replaceUnreadable(const FileContents &contents, const std::function<void()> &yield,
                                QString &reason)
{
    // The new file is complete under its own name before the old one is touched; then the old
    // one gets its second name, and the rename of the new one replaces kao.txt in one step.
    const QString fresh = m_copyNames(m_path, QStringLiteral("new"));
    if (!writeFileOnce(fresh, contents, yield, reason))
        return false;
    const QFileInfo old(m_path);
    bool moved = false;
    if (!platform::addName(m_path, m_asidePath)) {
        if (platform::fileIdentity(m_path).regular) {
            // No hard links here (FAT, exFAT, many network shares): a copy, as the backup makes.
            if (!keepCopy(m_asidePath, reason)) {
                QFile::remove(fresh);
                return false;
            }
        } else {
            // A directory cannot get a second name: it is renamed, and the new file follows at
            // once.
            if (!old.isDir() || !platform::replaceName(m_path, m_asidePath, &reason)) {
                if (reason.isEmpty())
                    reason = QStringLiteral(
                                     "読み込めなかったファイルを「%1」として残せませんでした。")
                                     .arg(fileName(m_asidePath));
                QFile::remove(fresh);
                return false;
            }
            moved = true;
        }
    }
    if (!platform::replaceName(fresh, m_path, &reason)) {
        if (moved)
            platform::replaceName(m_asidePath, m_path, nullptr);
        else
            QFile::remove(m_asidePath);
        QFile::remove(fresh);
        return false;
    }
    m_asidePath.clear();
    return true;
}

bool KaoFile::keepOutsideChange(QString &reason)
{
    // Bytes that this run never read are kept before anything replaces them.
    const platform::FileIdentity now = platform::fileIdentity(m_path);
    if (!now.exists || now == m_read)
        return true;
    const QString changed = m_copyNames(m_path, QStringLiteral("changed"));
    if (!keepCopy(changed, reason))
        return false;
    m_changedPath = changed;
    m_read = now;
    m_backupPath.clear(); // the file read is gone already; the changed one is kept
    return true;
}

bool KaoFile::attempt(const FileContents &contents, const std::function<void()> &yield,
                      QString &reason)
{
    const QFileInfo fi(m_path);
    if (m_asidePath.isEmpty() && (fi.exists() || fi.isSymLink())
        && !platform::fileIdentity(m_path).regular) {
        // Something that is no data file took kao.txt's place since start-up (a link to a
        // device, a FIFO, a directory): never written through, it is kept aside as found.
        m_asidePath = m_copyNames(m_path, QStringLiteral("changed"));
        m_changedPath = m_asidePath;
        m_backupPath.clear();
    }
    if (!m_asidePath.isEmpty())
        return replaceUnreadable(contents, yield, reason);
    if (!keepOutsideChange(reason))
        return false;
    if (!m_backupPath.isEmpty()) {
        // Text after the last separator never becomes an entry; keep the file it was in.
        if (!keepCopy(m_backupPath, reason))
            return false;
        m_backupPath.clear();
    }
    // Looked at again once the new file is on the disk, right before it takes the name: a
    // change during the write is kept as well, and one in the instant after that look too.
    return writeFileOnce(
            m_path, contents, yield, reason,
            [this](QString &why) { return keepOutsideChange(why); },
            [this](const QString &displaced) { settleDisplaced(displaced); });
}

void KaoFile::settleDisplaced(const QString &displaced)
{
    // What kao.txt held at the instant the new file took its place: the file last looked at is
    // let go; another came from outside after that look, and is kept under a name of its own.
    if (platform::fileIdentity(displaced) == m_read) {
        QFile::remove(displaced);
        return;
    }
    const QString changed = m_copyNames(m_path, QStringLiteral("changed"));
    m_changedPath = QFile::rename(displaced, changed) ? changed : displaced;
    m_backupPath.clear();
}

bool KaoFile::saveElsewhere(SaveUi &ui, const FileContents &contents)
{
    for (;;) {
        const QString chosen = ui.chooseFile(QDir::homePath() + QStringLiteral("/kao.txt"));
        if (chosen.isEmpty())
            return false;
        QString reason;
        if (writeFileOnce(chosen, contents, {}, reason))
            return true;
        if (ui.failed(chosen, reason, false) != SaveChoice::Retry)
            return false;
    }
}

void KaoFile::rescue(SaveUi &ui, const FileContents &contents)
{
    const QString path = writeRescueFile(contents);
    if (path.isEmpty()) {
        ui.tell(saveFailedTitle(),
                QStringLiteral("一覧をどこにも保存できませんでした。\n\n試した場所: %1")
                        .arg(native(rescueDirectories().join(QStringLiteral("、")))));
        return;
    }
    if (ui.isLeaving())
        rememberUntoldRescue(path);
    ui.tell(QStringLiteral("もふね顔文字 - 一覧を控えに保存しました"),
            QStringLiteral("%1 に保存できなかった一覧を、次のファイルに保存しました。\n\n%2\n\n"
                           "このファイルを %1 に名前を変えて置くと、次の起動で読み込まれます。")
                    .arg(fileName(m_path), native(path)));
}

bool KaoFile::save(SaveUi &ui, const core::TextSequence &texts, const std::function<void()> &yield)
{
    // Encoded while written, again for each try: the bytes of a large list are never all held.
    const FileContents contents = [&](QFileDevice &file) {
        platform::Writeback writeback(file);
        return core::streamDataFile(
                       texts, m_encoding,
                       [&](QByteArrayView part) {
                           return file.write(part.data(), part.size()) == part.size()
                                   && writeback.wrote(part.size());
                       },
                       [&] { return file.seek(0) && file.resize(0) && writeback.restart(); })
                .has_value();
    };
    std::function<void()> once = yield;
    for (;;) {
        QString reason;
        const bool ok = attempt(contents, once, reason);
        once = {};
        if (ok)
            break;
        const SaveChoice choice = ui.failed(m_path, reason, true);
        if (choice == SaveChoice::Retry)
            continue;
        if (choice == SaveChoice::SaveElsewhere && saveElsewhere(ui, contents))
            return false;
        if (choice == SaveChoice::SaveElsewhere)
            continue; // nothing chosen or nothing written there: the box again
        rescue(ui, contents);
        return false;
    }
    if (!m_changedPath.isEmpty()) {
        ui.tell(QStringLiteral("もふね顔文字 - データファイルが変更されていました"),
                QStringLiteral("%1 は、この一覧を読み込んだあとで別のプログラムによって変更"
                               "されていました。\n\n変更後の内容は、次のファイルとして残しました。"
                               "\n%2\n\n%1 には、この一覧を保存しました。")
                        .arg(fileName(m_path), native(m_changedPath)));
        m_changedPath.clear();
    }
    return true;
}
