#include "storage/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr int kAskForMs = 5000;
constexpr int kConnectMs = 500;
constexpr int kPauseMs = 100;
const QByteArray kRaise = QByteArrayLiteral("raise\n");
} // namespace

SingleInstance::SingleInstance(const QString &programDir, const QString &lockPath)
    : m_dir(programDir),
      m_lock(lockPath)
{
    // A running program holds the lock however long it runs; only a dead holder loses it.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::serverName(const QString &programDir)
{
    const QString canonical = QFileInfo(programDir).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(
            (canonical.isEmpty() ? programDir : canonical).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("mofunekao-") + QString::fromLatin1(hash.toHex().left(24));
}

bool SingleInstance::claim()
{
    const QDeadlineTimer deadline(kAskForMs);
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return true;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            return true; // no lock file possible here: run as before
        QLocalSocket socket;
        socket.connectToServer(serverName(m_dir));
        if (socket.waitForConnected(kConnectMs)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(kConnectMs);
            socket.disconnectFromServer();
            return false;
        }
        // The other one may still be starting, or ending: ask again, or take the lock.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPauseMs);
    }
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock.isLocked())
        m_lock.unlock();
}

void SingleInstance::listen()
{
    const QString name = serverName(m_dir);
    // The lock is ours, so a socket of that name was left by a program that was killed.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    m_server->listen(name);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains('\n') && m_bringForward)
                m_bringForward();
        });
    }
}
