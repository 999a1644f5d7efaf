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

// The number a line of a /proc or /sys file begins with after `key` (-1: no such line).
qint64 numberAfter(const QByteArray &text, QByteArrayView key)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The least room a memory limit leaves on the program's control group and the groups above it
// (v1's memory controller or v2's unified one); -1 when none is set.
qint64 controlGroupRoom()
{
    qint64 room = -1;
    for (const QByteArray &line : fileText(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const bool v1 = fields.at(1).split(',').contains("memory");
        if (!v1 && !(fields.at(0) == "0" && fields.at(1).isEmpty()))
            continue;
        const QStringList mounts = v1 ? QStringList{QStringLiteral("/sys/fs/cgroup/memory")}
                                      : QStringList{QStringLiteral("/sys/fs/cgroup"),
                                                    QStringLiteral("/sys/fs/cgroup/unified")};
        const QString limitName =
                v1 ? QStringLiteral("/memory.limit_in_bytes") : QStringLiteral("/memory.max");
        const QString usageName =
                v1 ? QStringLiteral("/memory.usage_in_bytes") : QStringLiteral("/memory.current");
        for (const QString &mount : mounts) {
            QString dir = mount + QString::fromLocal8Bit(fields.at(2));
            if (dir.endsWith(u'/'))
                dir.chop(1);
            for (;;) {
                bool limited = false, counted = false;
                const qint64 limit = fileText(dir + limitName).trimmed().toLongLong(&limited);
                const qint64 usage = fileText(dir + usageName).trimmed().toLongLong(&counted);
                // v1 gives "no limit" as a number near the largest one, v2 as "max".
                if (limited && counted && limit < (qint64(1) << 60)) {
                    // The usage counts the file cache too; what of it is inactive the system
                    // takes back before it refuses memory.
                    const QByteArray stat = fileText(dir + QStringLiteral("/memory.stat"));
                    const qint64 inactive = qMax<qint64>(
                            0, numberAfter(stat, v1 ? "total_inactive_file " : "inactive_file "));
                    const qint64 left = qMax<qint64>(0, limit - qMax<qint64>(0, usage - inactive));
                    room = room < 0 ? left : qMin(room, left);
                }
                if (dir.size() <= mount.size())
                    break;
                dir.truncate(dir.lastIndexOf(u'/'));
            }
        }
    }
    return room;
}

} // namespace

qint64 availableMemory()
{
    qint64 available = numberAfter(fileText(QStringLiteral("/proc/meminfo")), "MemAvailable:");
    if (available >= 0) {
        available *= 1024;
    } else {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
        available = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    }
    const qint64 room = controlGroupRoom();
    return room >= 0 && (available == 0 || room < available) ? room : available;
}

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

bool exchangeFiles(const QString &replacement, const QString &target)
{
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return ::renameat2(AT_FDCWD, QFile::encodeName(replacement).constData(), AT_FDCWD,
                       QFile::encodeName(target).constData(), RENAME_EXCHANGE)
            == 0;
#else
    Q_UNUSED(replacement);
    Q_UNUSED(target);
    return false;
#endif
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
