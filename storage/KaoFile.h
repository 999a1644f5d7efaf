#pragma once

// The data file kao.txt on disk: read once at start-up, written once at close, and nothing the
// user had is lost on the way. Bytes of neither UTF-8 nor CP932 are kept as they are; the entries
// holding them are named at start-up and the file is copied aside before it is replaced. A file
// that exists but cannot be read is reported and
// never overwritten: at close the new list is committed under a temporary name, the old file
// gets its timestamped name beside it, and only then the new file takes the name kao.txt. A file
// whose text after the last separator was dropped on reading is reported and copied aside before
// it is replaced; so is a file that another program changed while this one ran. When kao.txt
// cannot be written, the entries go to a file the user picks or to a rescue file.

#include "core/DataFile.h"
#include "platform/FileSystem.h"
#include "storage/ProgramFiles.h"
#include "storage/SafeSave.h"

#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class KaoFile final
{
public:
    // `copyNames`: how the copies kept beside the file are named (empty: timestamped names).
    explicit KaoFile(QString path, CopyNames copyNames = {});

    const QString &path() const { return m_path; }
    // Something is at the path: a file, a directory or a link (a broken one included).
    bool exists() const;
    // What reading the file gave: its contents, or why there are none.
    struct Read
    {
        std::optional<core::PackedDataFile> contents;
        QString reason;
        platform::FileIdentity identity; // the file as it was read (nothing: none was read)
        QString path; // the path read
    };
    // Reads the file at `path`; on any thread, reporting nothing.
    static Read read(const QString &path);
    // The same on a thread of its own, so that start-up reads while Qt and the window get ready.
    static std::future<Read> readInBackground(const QString &path);
    // load() then takes this read of the file instead of reading it again (when it read this
    // file's path).
    void useEarlyRead(std::future<Read> early) { m_early = std::move(early); }

    // The entries of the file; a problem is told to the user and no entries returned.
    std::shared_ptr<const core::TextPack> load(SaveUi &ui);
    // Writes the texts in list order. `yield` runs once before the file is committed. Returns
    // false when kao.txt was not written (the entries then went elsewhere, if anywhere).
    bool save(SaveUi &ui, const core::TextSequence &texts, const std::function<void()> &yield);

private:
    bool attempt(const FileContents &contents, const std::function<void()> &yield, QString &reason);
    bool replaceUnreadable(const FileContents &contents, const std::function<void()> &yield,
                           QString &reason);
    bool keepCopy(const QString &copyPath, QString &reason);
    // The file kao.txt held when the new one took its place, now under `displaced`.
    void settleDisplaced(const QString &displaced);
    bool keepOutsideChange(QString &reason);
    bool saveElsewhere(SaveUi &ui, const FileContents &contents);
    void rescue(SaveUi &ui, const FileContents &contents);

    QString m_path;
    CopyNames m_copyNames;
    std::future<Read> m_early;
    core::TextEncoding m_encoding = core::newFileEncoding(); // what was read, else as a new file
    platform::FileIdentity m_read; // the file as it was read (nothing: none was read)
    QString m_asidePath; // move the old file here first (unreadable)
    QString m_backupPath; // copy the old file here first (text dropped, or bytes kept, on reading)
    QString m_changedPath; // where a file changed by another program was kept, to be told
};
