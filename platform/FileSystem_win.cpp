#include "platform/FileSystem.h"

#include "platform/SystemErrors.h"

#include <QDir>
#include <QFileDevice>

#include <windows.h>

#include <io.h>

#include <limits>
#include <new>
#include <string>
#include <utility>

namespace platform {

namespace {

// The path as the Win32 calls take it. A long one (past what CreateDirectoryW takes, MAX_PATH
// less 12) gets the \\?\ prefix, without which Windows refuses it unless the administrator has
// let long paths in; a prefixed path is taken literally, so it is cleaned first.
std::wstring native(const QString &path)
{
    const QString plain = QDir::toNativeSeparators(path);
    if (plain.size() < MAX_PATH - 12 || plain.startsWith(QStringLiteral("\\\\?\\"))
        || !QDir::isAbsolutePath(path))
        return plain.toStdWString();
    const QString clean = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (clean.startsWith(QStringLiteral("\\\\")))
        return (QStringLiteral("\\\\?\\UNC\\") + clean.mid(2)).toStdWString();
    if (clean.size() >= 3 && clean.at(1) == u':')
        return (QStringLiteral("\\\\?\\") + clean).toStdWString();
    return plain.toStdWString();
}

QString lastErrorText(DWORD error = GetLastError())
{
    return systemErrorReason(int(error));
}

class Handle
{
public:
    explicit Handle(HANDLE h) : m_h(h) { }
    ~Handle()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return m_h; }
    HANDLE release() { return std::exchange(m_h, INVALID_HANDLE_VALUE); }

private:
    HANDLE m_h;
};

// Opened for reading, shared with every other opener; a directory opens too (backup semantics)
// so that it can be told apart.
HANDLE openForReading(const QString &path)
{
    return CreateFileW(native(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool identityOf(HANDLE h, FileIdentity *id, bool *directory)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return false;
    id->exists = true;
    id->device = info.dwVolumeSerialNumber;
    id->inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id->size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // FILETIME counts 100 ns.
    const quint64 t = (quint64(info.ftLastWriteTime.dwHighDateTime) << 32)
            | info.ftLastWriteTime.dwLowDateTime;
    id->modifiedNs = qint64(t) * 100;
    *directory = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    id->regular = !*directory && GetFileType(h) == FILE_TYPE_DISK;
    return true;
}

} // namespace

FileIdentity fileIdentity(const QString &path)
{
    const Handle h(openForReading(path));
    FileIdentity id;
    bool directory = false;
    if (h.get() == INVALID_HANDLE_VALUE || !identityOf(h.get(), &id, &directory))
        return {};
    return id;
}

RegularFile::RegularFile(const QString &path)
{
    Handle h(openForReading(path));
    if (h.get() == INVALID_HANDLE_VALUE) {
        m_error = lastErrorText();
        return;
    }
    bool directory = false;
    if (GetFileType(h.get()) != FILE_TYPE_DISK || !identityOf(h.get(), &m_identity, &directory)
        || directory) {
        m_identity = {};
        m_error = QStringLiteral("通常のファイルではありません（パイプや装置など）。");
        return;
    }
    m_handle = reinterpret_cast<qintptr>(h.release());
}

qint64 availableMemory()
{
    // The physical memory free now, and the address space this process has left (a bound only
    // for a 32-bit program). A job object's limit is not looked for.
    MEMORYSTATUSEX memory;
    memory.dwLength = sizeof memory;
    if (!GlobalMemoryStatusEx(&memory))
        return 0;
    return qint64(qMin<quint64>(qMin(memory.ullAvailPhys, memory.ullAvailVirtual),
                                quint64(std::numeric_limits<qint64>::max())));
}

RegularFile::~RegularFile()
{
    if (ok())
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

qsizetype RegularFile::readAt(qint64 offset, char *out, qsizetype count) const
{
    // Positioned reads (an OVERLAPPED offset on a synchronous handle), so that several threads
    // can read their parts at once.
    qsizetype done = 0;
    while (done < count) {
        const quint64 at = quint64(offset + done);
        OVERLAPPED position = {};
        position.Offset = DWORD(at & 0xFFFFFFFFu);
        position.OffsetHigh = DWORD(at >> 32);
        const DWORD want = DWORD(qMin<qsizetype>(count - done, 1 << 30));
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), out + done, want, &n, &position)) {
            if (GetLastError() != ERROR_HANDLE_EOF)
                m_failed = true;
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (m_failed || (done < count && offset + done < size()))
        m_cutShort = true;
    return done;
}

bool addName(const QString &from, const QString &to)
{
    // NTFS has hard links; FAT and some network drives have none, and the caller copies then.
    return CreateHardLinkW(native(to).c_str(), native(from).c_str(), nullptr);
}

bool replaceName(const QString &from, const QString &to, QString *error)
{
    if (MoveFileExW(native(from).c_str(), native(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = lastErrorText();
    return false;
}

bool exchangeFiles(const QString &, const QString &)
{
    // Windows has no step that swaps two names: ReplaceFile/MoveFileEx replace only.
    return false;
}

bool replaceFile(const QString &replacement, const QString &target, QString *error)
{
    const std::wstring from = native(replacement), to = native(target);
    // A new file: nothing to keep. Never over a file that appeared meanwhile (that one is
    // replaced as any other).
    if (GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES
        && GetLastError() == ERROR_FILE_NOT_FOUND) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD failure = GetLastError();
        if (failure != ERROR_ALREADY_EXISTS && failure != ERROR_FILE_EXISTS) {
            if (error)
                *error = lastErrorText(failure);
            return false;
        }
    }
    // The attributes a user sets in Explorer go with the new file beforehand as well: not
    // every ReplaceFileW carries them over (Wine's does not). Read-only is never set here: the
    // new file must stay writable for the replace.
    constexpr DWORD carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
            | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD old = GetFileAttributesW(to.c_str());
    const DWORD fresh = GetFileAttributesW(from.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && fresh != INVALID_FILE_ATTRIBUTES
        && (old & carried) != (fresh & carried)) {
        const DWORD wanted = (fresh & ~carried) | (old & carried);
        SetFileAttributesW(from.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
    }
    // ReplaceFileW keeps what the user gave the old file (attributes, access list, creation
    // time, its other streams); an access list or streams that cannot be carried over do not
    // stop the save, as MoveFileExW would not have kept them either.
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr))
        return true;
    const DWORD failure = GetLastError();
    // Without a backup name, this failure leaves the old file removed and the new one under
    // its own name: the new one takes the name at once.
    if ((failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT || failure == ERROR_FILE_NOT_FOUND)
        && GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES
        && MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = lastErrorText(failure);
    return false;
}

bool syncToDisk(QFileDevice &file)
{
    if (!file.flush())
        return false;
    // Qt hands out a C runtime descriptor for its file; the system's handle is behind it.
    const int fd = file.handle();
    if (fd < 0)
        return true; // no handle to sync here: the commit's own flush writes it through
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

bool makePrivateDirectory(const QString &path, QString *error)
{
    // The user's temporary and local application folders are closed to other users by their
    // access lists, which a new folder inherits.
    if (CreateDirectoryW(native(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(native(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
            && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
        if (error)
            *error = QStringLiteral("フォルダーではありません。");
        return false;
    }
    if (error)
        *error = lastErrorText();
    return false;
}

QString userTempDirectory()
{
    return QDir::tempPath() + QStringLiteral("/mofunekao");
}

QString userStateDirectory()
{
    // The user's local application data (not roaming: rescue copies belong to this machine).
    QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    if (local.isEmpty() || QDir::isRelativePath(local))
        local = QDir::homePath() + QStringLiteral("/AppData/Local");
    return local + QStringLiteral("/mofunekao");
}

QString programFile()
{
    std::wstring buf(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    if (n == 0 || n >= buf.size())
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buf.data(), int(n)));
}

// Nothing is started early here: the commit's flush writes what the system has not written yet.
bool Writeback::wrote(qint64)
{
    return true;
}

bool Writeback::restart()
{
    return true;
}

} // namespace platform
