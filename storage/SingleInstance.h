#pragma once

// One running program per program directory: two would each write their own list at close, and
// the later close would overwrite the other's entries. The first start holds a lock file in the
// directory and answers on a local channel named after the directory; a later start asks it to
// bring its window forward and ends without touching either file. A program that has begun to
// close answers that it is closing: a later start waits until the lock is given up and then
// runs on the files just written. A lock that nobody answers for is stale, whatever it says
// (empty, from another computer, naming a process id that is now another program's): it is
// taken over. Where no lock file can be made (a read-only directory), every start runs.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

namespace platform {
class LocalChannelServer;
}

class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Start {
        Run, // this program runs on the directory
        HandedOver, // another one runs and has been asked to come forward
        Refused, // another one holds the lock but cannot be reached: this one must not run
    };

    // How long the steps of a start wait; tests shorten them.
    struct Timing
    {
        int answerMs = 1000; // for a program to answer
        int staleAfterMs = 1000; // with the lock held and nobody listening: stale
        int refuseAfterMs = 5000; // further, for a stale lock that cannot be removed
        int silentLimitMs = 30000; // for a program that listens but never answers
        int pauseMs = 50; // between two tries
    };

    // `lockPath`: the lock file in the program directory.
    SingleInstance(const QString &programDir, const QString &lockPath);
    ~SingleInstance() override;

    void setTiming(const Timing &timing) { m_timing = timing; }

    Start claim();
    // True when claim() waited for another program's close: the files on disk are now the ones
    // it wrote, not what was read before.
    bool waitedForClose() const { return m_waitedForClose; }
    // What a later start asks for: this program's window brought forward.
    void setBringForward(std::function<void()> bringForward)
    {
        m_bringForward = std::move(bringForward);
    }
    // The close of `window` begins the shut-down: from its first close request on, later starts
    // wait for this program to end.
    void closesWith(QObject *window);
    void setClosing() { m_closing = true; }
    // Gives the lock up now (the program ends without its destructors).
    void release();

    // The local channel's name for a program directory.
    static QString serverName(const QString &programDir);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listen();
    bool takeOver();
    QByteArray answer(const QByteArray &request);

    QString m_dir;
    QString m_lockPath;
    QLockFile m_lock;
    Timing m_timing;
    platform::LocalChannelServer *m_server = nullptr;
    std::function<void()> m_bringForward;
    bool m_closing = false;
    bool m_waitedForClose = false;
};
