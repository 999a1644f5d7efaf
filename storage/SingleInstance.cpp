#include "storage/SingleInstance.h"

#include "platform/LocalChannel.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace {
// A later start sends kRaise; the program answers kRaised, or kClosing once its close began.
const QByteArray kRaise = QByteArrayLiteral("raise");
const QByteArray kRaised = QByteArrayLiteral("raised");
const QByteArray kClosing = QByteArrayLiteral("closing");

// Time since the first call after a reset; the clock starts at the first call.
qint64 elapsedSinceFirst(QElapsedTimer &t)
{
    if (!t.isValid())
        t.start();
    return t.elapsed();
}
} // namespace

SingleInstance::SingleInstance(const QString &programDir, const QString &lockPath)
    : m_dir(programDir),
      m_lockPath(lockPath),
      m_lock(lockPath)
{
    // A running program holds the lock however long it runs. Whether a lock is stale is told
    // by the channel, not by the file's age.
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

SingleInstance::Start SingleInstance::claim()
{
    QElapsedTimer nobodySince; // the lock held and nobody listening
    QElapsedTimer silentSince; // somebody listening who does not answer
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Start::Run;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            return Start::Run; // no lock file possible here: run as before

        platform::LocalChannelClient channel;
        const auto reach = channel.connectTo(serverName(m_dir));
        if (reach == platform::LocalChannelClient::Reach::Nobody) {
            silentSince.invalidate();
            // The holder makes its channel right after taking the lock; a lock nobody answers
            // for after that time is left over from a program that is gone.
            const qint64 nobody = elapsedSinceFirst(nobodySince);
            if (nobody >= m_timing.staleAfterMs) {
                if (takeOver())
                    continue;
                // Held by a live program that has no channel: this start must not run.
                if (nobody >= m_timing.staleAfterMs + m_timing.refuseAfterMs)
                    return Start::Refused;
            }
        } else {
            nobodySince.invalidate();
            std::optional<QByteArray> answer;
            if (reach == platform::LocalChannelClient::Reach::Connected) {
                // Before asking: the running program's window may come to the front only by
                // this start's leave.
                channel.allowServerToComeForward();
                if (channel.write(kRaise + '\n'))
                    answer = channel.readLine(m_timing.answerMs);
            }
            if (answer == kRaised)
                return Start::HandedOver;
            if (answer == kClosing) {
                // However long the close takes (a long list, a box waiting for the user).
                m_waitedForClose = true;
                silentSince.invalidate();
            } else if (elapsedSinceFirst(silentSince) >= m_timing.silentLimitMs) {
                return Start::Refused;
            }
        }
        QThread::msleep(m_timing.pauseMs);
    }
}

bool SingleInstance::takeOver()
{
    // QLockFile removes a stale lock only under this second lock, and only when no live program
    // holds the file (the system's lock on it on Unix, its open handle on Windows): of two
    // starts that take the same stale lock over, one removes it and the other finds the
    // winner's new lock held.
    QLockFile removal(m_lockPath + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return false;
    return m_lock.removeStaleLockFile();
}

void SingleInstance::release()
{
    // The channel first: a later start that finds the lock free finds no channel of ours.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock.isLocked())
        m_lock.unlock();
}

void SingleInstance::closesWith(QObject *window)
{
    window->installEventFilter(this);
}

bool SingleInstance::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close)
        m_closing = true;
    return QObject::eventFilter(watched, event);
}

QByteArray SingleInstance::answer(const QByteArray &request)
{
    if (m_closing)
        return kClosing;
    if (request == kRaise && m_bringForward)
        m_bringForward();
    return kRaised;
}

void SingleInstance::listen()
{
    m_server = new platform::LocalChannelServer(this);
    m_server->setResponder([this](const QByteArray &request) { return answer(request); });
    // Without its channel the program still runs; a later start then finds the lock held by a
    // program it cannot reach and says so.
    if (!m_server->listen(serverName(m_dir)))
        std::fprintf(stderr, "mofunekao: no channel for later starts (%s): %s\n",
                     qPrintable(platform::localChannelAddress(serverName(m_dir))),
                     qPrintable(m_server->errorString()));
}
