#include "platform/LocalChannel.h"

#include "platform/LineBuffer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// A connection that sends nothing is let go after this long, so that it holds no place.
constexpr int kConnectionMs = 2000;

// A folder only this user can enter: a real directory, the user's own, closed to everyone else.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 077) == 0;
}

QByteArray privateFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && isPrivateFolder(runtime))
        return runtime;
    // Without a runtime folder: one of the user's own in the temporary folder. Another user
    // may have made it first; then it is not ours and nothing is placed there.
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/mofunekao-"
            + QByteArray::number(static_cast<qulonglong>(::geteuid()));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(folder) ? folder : QByteArray();
}

QByteArray socketPath(const QString &name)
{
    const QByteArray folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray path = folder + '/' + QFile::encodeName(name);
    return path.size() < qsizetype(sizeof(sockaddr_un::sun_path)) ? path : QByteArray();
}

sockaddr_un addressOf(const QByteArray &path)
{
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    return a;
}

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

} // namespace

QString localChannelAddress(const QString &name)
{
    return QFile::decodeName(socketPath(name));
}

// -- server ----------------------------------------------------------------------------------

struct LocalChannelServer::Impl
{
    struct Connection
    {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        QTimer *timer = nullptr;
        LineBuffer received;
    };

    LocalChannelServer *q = nullptr;
    int fd = -1;
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    QSocketNotifier *acceptor = nullptr;
    std::vector<Connection *> connections;

    void accept()
    {
        while (int(connections.size()) < kMaxConnections) {
            const int c = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (c < 0)
                break;
            // The folder keeps strangers out; a peer of another user is let go all the same.
            ucred cred = {};
            socklen_t len = sizeof cred;
            if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0
                || cred.uid != ::geteuid()) {
                ::close(c);
                continue;
            }
            auto *conn = new Connection;
            conn->fd = c;
            conn->notifier = new QSocketNotifier(c, QSocketNotifier::Read, q);
            conn->timer = new QTimer(q);
            conn->timer->setSingleShot(true);
            QObject::connect(conn->notifier, &QSocketNotifier::activated, q,
                             [this, conn] { read(conn); });
            QObject::connect(conn->timer, &QTimer::timeout, q, [this, conn] { drop(conn); });
            conn->timer->start(kConnectionMs);
            connections.push_back(conn);
        }
        // Full: the queue of the listening socket holds the rest until a place is free.
        acceptor->setEnabled(int(connections.size()) < kMaxConnections);
    }

    void read(Connection *conn)
    {
        char buf[128];
        const ssize_t n = ::recv(conn->fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            drop(conn);
            return;
        }
        const LineBuffer::State state = conn->received.append(buf, n);
        if (state != LineBuffer::State::Whole) {
            if (state == LineBuffer::State::TooLong)
                drop(conn);
            return;
        }
        // A line into a fresh socket's buffer: it fits, or the other side is gone.
        const QByteArray answer = q->answer(conn->received.line()) + '\n';
        [[maybe_unused]] const ssize_t sent =
                ::send(conn->fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        drop(conn);
    }

    void drop(Connection *conn)
    {
        std::erase(connections, conn);
        // Called from their own signals: they go once those have returned.
        conn->notifier->setEnabled(false);
        conn->notifier->deleteLater();
        conn->timer->stop();
        conn->timer->deleteLater();
        ::close(conn->fd);
        delete conn;
        if (acceptor)
            acceptor->setEnabled(true);
    }

    void closeAll()
    {
        while (!connections.empty())
            drop(connections.back());
        delete acceptor;
        acceptor = nullptr;
        if (fd < 0)
            return;
        // Only the socket this server made: a later program may have put its own in its place.
        struct stat st = {};
        if (::lstat(path.constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
            ::unlink(path.constData());
        ::close(fd);
        fd = -1;
    }
};

LocalChannelServer::LocalChannelServer(QObject *parent) : QObject(parent), d(new Impl)
{
    d->q = this;
}

LocalChannelServer::~LocalChannelServer()
{
    d->closeAll();
}

bool LocalChannelServer::isListening() const
{
    return d->fd >= 0;
}

bool LocalChannelServer::listen(const QString &name)
{
    close();
    const QByteArray path = socketPath(name);
    if (path.isEmpty()) {
        m_error = QStringLiteral("no folder of this user's own for the socket");
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = errnoText(errno);
        return false;
    }
    const sockaddr_un a = addressOf(path);
    // A socket nobody listens on was left by a program that was killed: it goes.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 && errno == EADDRINUSE) {
        LocalChannelClient probe;
        if (probe.connectTo(name) == LocalChannelClient::Reach::Nobody)
            ::unlink(path.constData());
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
            m_error = errnoText(errno);
            ::close(fd);
            return false;
        }
    }
    struct stat st = {};
    if (::listen(fd, kMaxConnections) != 0 || ::lstat(path.constData(), &st) != 0) {
        m_error = errnoText(errno);
        ::close(fd);
        return false;
    }
    d->fd = fd;
    d->path = path;
    d->device = st.st_dev;
    d->inode = st.st_ino;
    d->acceptor = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(d->acceptor, &QSocketNotifier::activated, this, [this] { d->accept(); });
    m_error.clear();
    return true;
}

void LocalChannelServer::close()
{
    d->closeAll();
}

// -- client ----------------------------------------------------------------------------------

struct LocalChannelClient::Impl
{
    int fd = -1;
};

LocalChannelClient::LocalChannelClient() : d(new Impl) { }

LocalChannelClient::~LocalChannelClient()
{
    if (d->fd >= 0)
        ::close(d->fd);
}

LocalChannelClient::Reach LocalChannelClient::connectTo(const QString &name)
{
    if (d->fd >= 0) {
        ::close(d->fd);
        d->fd = -1;
    }
    const QByteArray path = socketPath(name);
    if (path.isEmpty())
        return Reach::Nobody;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Reach::Nobody;
    const sockaddr_un a = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        const int e = errno;
        ::close(fd);
        // A full queue: a program listens there but serves others first.
        return e == EAGAIN ? Reach::Busy : Reach::Nobody;
    }
    d->fd = fd;
    return Reach::Connected;
}

std::optional<QByteArray> LocalChannelClient::readLine(int waitMs)
{
    if (d->fd < 0)
        return std::nullopt;
    LineBuffer line;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        pollfd p = {d->fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(deadline.remainingTime()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return std::nullopt;
        char buf[128];
        const ssize_t n = ::recv(d->fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return std::nullopt;
        switch (line.append(buf, n)) {
        case LineBuffer::State::Whole:
            return line.line();
        case LineBuffer::State::TooLong:
            return std::nullopt;
        case LineBuffer::State::Partial:
            break;
        }
    }
}

bool LocalChannelClient::write(const QByteArray &bytes)
{
    if (d->fd < 0)
        return false;
    // A line into a fresh socket's buffer: sent at once, or the server is gone.
    return ::send(d->fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// X11 and Wayland leave that to the window manager's focus rules.
void LocalChannelClient::allowServerToComeForward() { }

} // namespace platform
