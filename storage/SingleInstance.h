#pragma once

// One running program per program directory: two would each write their own list at close, and
// the later close would overwrite the other's entries. The first start holds a lock file in the
// directory (a lock left by a killed program is taken over) and listens on a local socket named
// after the directory; a later start asks that one to bring its window forward and ends without
// touching either file. Where no lock file can be made (a read-only directory), every start runs.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // `lockPath`: the lock file in the program directory.
    SingleInstance(const QString &programDir, const QString &lockPath);
    ~SingleInstance() override;

    // True when this start is to run: it holds the lock, or no lock could be made. False when
    // another program runs on the directory; it has been asked to come forward.
    bool claim();
    // What a later start asks for: this program's window brought forward.
    void setBringForward(std::function<void()> bringForward)
    {
        m_bringForward = std::move(bringForward);
    }
    // Gives the lock up now (the program ends without its destructors).
    void release();

    // The local socket's name for a program directory.
    static QString serverName(const QString &programDir);

private:
    void listen();
    void onConnection();

    QString m_dir;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_bringForward;
};
