#include "platform/FileSystem.h"

#include "platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity id;
    id.exists = true;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.regular = S_ISREG(st.st_mode);
    return id;
}

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

FileIdentity fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return identityOf(st);
}

RegularFile::RegularFile(const QString &path)
{
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for good.
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        m_error = systemErrorReason(errno);
        return;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        m_error = systemErrorReason(errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        m_error = QStringLiteral("通常のファイルではありません（パイプや装置など）。");
        return;
    }
    m_identity = identityOf(st);
    // The entries take about the file's size in memory and more: a file larger than a quarter
    // of the memory there is cannot be held, and is not begun.
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0 && st.st_size > qint64(pages) / 4 * pageSize) {
        m_error = QStringLiteral("ファイルが大きすぎて、メモリーに読み込めません。");
        return;
    }
    m_handle = fd.release();
}

RegularFile::~RegularFile()
{
    if (ok())
        ::close(int(m_handle));
}

qsizetype RegularFile::readAt(qint64 offset, char *out, qsizetype count) const
{
    // Read, not mapped: a mapped file cut short by another program raises SIGBUS.
    qsizetype done = 0;
    while (done < count) {
        const ssize_t n =
                ::pread(int(m_handle), out + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            m_failed = true;
        if (n <= 0)
            break;
        done += n;
    }
    if (m_failed || (done < count && offset + done < size()))
        m_cutShort = true;
    return done;
}

bool addName(const QString &from, const QString &to)
{
    return ::linkat(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), 0)
            == 0;
}

bool replaceName(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = systemErrorReason(errno);
    return false;
}

bool replaceFile(const QString &replacement, const QString &target, QString *error)
{
    // The replacement carries the permissions its writer gave it; rename keeps nothing else.
    return replaceName(replacement, target, error);
}

bool syncToDisk(QFileDevice &file)
{
    if (!file.flush())
        return false;
    int r;
    do
        r = ::fsync(file.handle());
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool makePrivateDirectory(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = systemErrorReason(errno);
        return false;
    }
    // Whether made now or found: it must be a directory of ours (lstat: a link to someone
    // else's directory is not one), and only ours.
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        if (error)
            *error = systemErrorReason(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        if (error)
            *error = QStringLiteral("別のユーザーのものか、フォルダーではありません。");
        return false;
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        if (error)
            *error = systemErrorReason(errno);
        return false;
    }
    return true;
}

QString userTempDirectory()
{
    return QDir::tempPath() + QStringLiteral("/mofunekao-%1").arg(::geteuid());
}

QString userStateDirectory()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification: a relative path is to be ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/mofunekao");
}

QString programFile()
{
    // Linux names the program's file here, links resolved, as Qt reads it.
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf)
        return {};
    return QFile::decodeName(QByteArray(buf, qsizetype(n)));
}

namespace {
// Every few megabytes: fewer calls, yet the disk is kept busy from early on.
constexpr qint64 writebackStep = 8 * 1024 * 1024;
} // namespace

bool Writeback::wrote(qint64 bytes)
{
    m_written += bytes;
    if (m_written - m_started < writebackStep)
        return true;
    if (!m_file.flush())
        return false;
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(m_file.handle(), m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
#endif
    m_started = m_written;
    return true;
}

bool Writeback::restart()
{
    m_written = m_started = 0;
    return true;
}

} // namespace platform
