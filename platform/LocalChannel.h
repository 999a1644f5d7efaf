#pragma once

// A channel between the programs of one user on this computer, found by a short name: a
// connection sends one line, the server answers it with one line and ends the connection. Only
// the user who runs the program can reach it: on Unix a socket in the user's own runtime folder
// (XDG_RUNTIME_DIR, or a 0700 folder of the user's in the temporary folder), on Windows a named
// pipe whose security allows the user alone. The system's own calls, so that the program needs
// no network library. One implementation file per system is chosen by CMake.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class LocalChannelServer final : public QObject
{
    Q_OBJECT
public:
    explicit LocalChannelServer(QObject *parent = nullptr);
    ~LocalChannelServer() override;

    // Listens on `name` from now on, on the event loop. False, with the reason in errorString(),
    // when that cannot be done (another program listens there, the folder is not the user's).
    bool listen(const QString &name);
    // Stops listening; a later program may take the name.
    void close();
    bool isListening() const;
    QString errorString() const { return m_error; }

    // What answers a line a connection sent (both without their line end).
    using Responder = std::function<QByteArray(const QByteArray &line)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    // At most this many connections are served at a time; the others wait in the system's
    // queue, and a connection that sends no line in time is let go.
    static constexpr int kMaxConnections = 4;

private:
    QByteArray answer(const QByteArray &line) const
    {
        return m_responder ? m_responder(line) : QByteArray();
    }

    struct Impl;
    std::unique_ptr<Impl> d;
    Responder m_responder;
    QString m_error;
};

// The other side: a connection to a server, with calls that wait at most a given time.
class LocalChannelClient final
{
public:
    enum class Reach {
        Connected, // a server listens and took the connection
        Busy, // a server listens but takes no more connections now
        Nobody, // nobody listens on the name
    };

    LocalChannelClient();
    ~LocalChannelClient();
    LocalChannelClient(const LocalChannelClient &) = delete;
    LocalChannelClient &operator=(const LocalChannelClient &) = delete;

    Reach connectTo(const QString &name);
    // The line the server sent, without its line end; nullopt when none came within `waitMs`
    // or the server ended the connection first.
    std::optional<QByteArray> readLine(int waitMs);
    bool write(const QByteArray &bytes);
    // Lets the program at the other end bring its window to the front: Windows lets a program
    // do that only when the program in front (this one, just started) allows it. Nothing where
    // the system has no such rule.
    void allowServerToComeForward();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Where `name` is found, for messages and tests (a socket's path, a pipe's name); empty when
// the user has no place for it.
QString localChannelAddress(const QString &name);

} // namespace platform
