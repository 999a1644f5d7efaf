#pragma once

// What the data file's safety needs of the file system beyond QFile: reading only regular files
// (a FIFO or a device never blocks or floods the start), telling whether the file on disk is
// still the one that was read, and keeping an old file under a second name without a moment in
// which the first name is missing.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>

class QFileDevice;

namespace platform {

// Which file a path names and its state when it was looked at.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool regular = false; // a regular file (not a directory, a FIFO, a device)

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of what the path names, links followed; exists is false when nothing is there.
FileIdentity fileIdentity(const QString &path);

struct FileRead
{
    bool ok = false;
    QByteArray bytes;
    FileIdentity identity;
    QString error; // when !ok: why, in Japanese
};

// A regular file open for reading, the same checks as readRegularFile made: read in parts from
// any thread without ever holding it whole.
class RegularFile
{
public:
    explicit RegularFile(const QString &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool ok() const { return m_handle != kNoHandle; }
    const QString &error() const { return m_error; } // when !ok(): why, in Japanese
    const FileIdentity &identity() const { return m_identity; }
    qint64 size() const { return m_identity.size; }
    // Up to `count` bytes from `offset`; fewer at the end, and where the file was cut short
    // meanwhile (then cutShort() tells), never a crash.
    qsizetype readAt(qint64 offset, char *out, qsizetype count) const;
    bool cutShort() const { return m_cutShort.load(); }
    // A read failed (an I/O error, not the end of the file); cutShort() is then true as well.
    bool failed() const { return m_failed.load(); }

private:
    // The system's handle: a file descriptor, or a Windows HANDLE.
    static constexpr qintptr kNoHandle = -1;
    qintptr m_handle = kNoHandle;
    FileIdentity m_identity;
    QString m_error;
    mutable std::atomic<bool> m_cutShort{false}; // only ever set, from any thread
    mutable std::atomic<bool> m_failed{false};
};

// The memory this program may still take before the system must swap or refuse it: what the
// system has available now, less where a limit on the program's group (a control group on
// Linux) leaves less. 0 when it cannot be told.
qint64 availableMemory();

// Reads the whole of a regular file (links followed). Anything else (a directory, a FIFO, a
// device), a file that cannot be held in memory and a read error give ok = false. A file that
// changes while it is read gives the bytes read, never a crash.
FileRead readRegularFile(const QString &path);

// Gives the file (or link, or FIFO) at `from` the second name `to` as well, without copying
// (a hard link; a symbolic link is linked itself, not followed). False where the file system
// has no hard links or `from` is a directory.
bool addName(const QString &from, const QString &to);

// Renames `from` to `to`, replacing what `to` names (one atomic step). The reason in `error`.
bool replaceName(const QString &from, const QString &to, QString *error);

// Puts the finished file `replacement` (in the same folder) in the place of the file `target`
// in one step, as the system's own programs replace a file: on Windows the old file's
// attributes (hidden, …), access list and creation time stay with the name; on Unix a rename.
// Where `target` does not exist, `replacement` is renamed to it. False, the reason in `error`,
// with both files as they were.
bool replaceFile(const QString &replacement, const QString &target, QString *error);

// Swaps what the two names name, in one step nothing can come between (Linux's
// RENAME_EXCHANGE): `replacement` then names what `target` named. False, nothing changed, where
// the system or the file system cannot, or either name is missing.
bool exchangeFiles(const QString &replacement, const QString &target);

// Writes the file's buffered bytes and waits until the disk has them; false when that failed.
bool syncToDisk(QFileDevice &file);

// Makes `path` a directory that only this user can enter (its parent must exist), or checks that
// the one there is: ours, no link, no one else let in. False (the reason in `error`) when the
// directory is another user's or cannot be made so.
bool makePrivateDirectory(const QString &path, QString *error);

// A folder of this user's own under the system's temporary directory, for when the state folder
// cannot be used: its name is fixed per user, so that a later start finds what was left there.
QString userTempDirectory();

// The running program's file, with '/' separators, known before the application object exists
// (QCoreApplication::applicationFilePath needs it). Empty where the system cannot tell.
QString programFile();
// Its directory, without a trailing separator (what applicationDirPath gives); empty as above.
QString programDirectory();

// The folder in the user's own space where this program keeps what is only its own (rescue
// copies): $XDG_STATE_HOME/mofunekao on Unix, %LOCALAPPDATA%\mofunekao on Windows. It may not
// exist yet.
QString userStateDirectory();

// Starts the disk writes of a large file's bytes while the rest is still being written, so that
// the sync at its commit has little left to wait for. Only a hint: the commit's sync reports any
// failure. (Where the system has no such call, it does nothing.)
class Writeback
{
public:
    explicit Writeback(QFileDevice &file) : m_file(file) { }
    // After `bytes` more bytes were written; false when the file's buffer could not be flushed.
    bool wrote(qint64 bytes);
    // The file was emptied to be written again.
    bool restart();

private:
    QFileDevice &m_file;
    qint64 m_written = 0;
    qint64 m_started = 0; // the bytes whose disk writes were started
};

} // namespace platform
