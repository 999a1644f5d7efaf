// The instance rules without a window: which locks are stale, what a later start does with a
// running, a closing and an unreachable program, and two starts racing for one stale lock. The
// program that holds the lock runs on a thread of its own with its own event loop, as a second
// process would.

#include "platform/LocalChannel.h"
#include "storage/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSemaphore>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SingleInstance::Timing quick()
{
    SingleInstance::Timing t;
    t.answerMs = 500;
    t.staleAfterMs = 300;
    t.refuseAfterMs = 500;
    t.silentLimitMs = 1000;
    t.pauseMs = 20;
    return t;
}

// A program on its own thread: claims the directory and serves later starts until stopped.
class Holder final
{
public:
    Holder(const QString &dir, bool closing = false)
    {
        m_thread.start();
        QMetaObject::invokeMethod(m_context, [this, dir, closing] {
            m_instance = new SingleInstance(dir, dir + QStringLiteral("/mofunekao.lock"));
            m_instance->setTiming(quick());
            m_start = m_instance->claim();
            m_instance->setBringForward([this] { ++m_raised; });
            if (closing)
                m_instance->setClosing();
            m_claimed.release();
        });
    }
    ~Holder()
    {
        start();
        stop();
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }
    // Ends the program as its close does: gives the lock up after `delayMs`.
    void stopAfter(int delayMs)
    {
        QMetaObject::invokeMethod(m_context, [this, delayMs] {
            QTimer::singleShot(delayMs, Qt::PreciseTimer, m_context, [this] { stopHere(); });
        });
    }
    void stop()
    {
        QMetaObject::invokeMethod(
                m_context, [this] { stopHere(); }, Qt::BlockingQueuedConnection);
    }
    // What its claim came to (waits for it).
    SingleInstance::Start start()
    {
        if (!m_known) {
            m_claimed.acquire();
            m_known = true;
        }
        return m_start;
    }
    int raised() const { return m_raised; }

private:
    void stopHere()
    {
        delete m_instance;
        m_instance = nullptr;
    }

    QThread m_thread;
    QObject *m_context = [this] {
        auto *o = new QObject;
        o->moveToThread(&m_thread);
        return o;
    }();
    SingleInstance *m_instance = nullptr;
    SingleInstance::Start m_start = SingleInstance::Start::Refused;
    QSemaphore m_claimed;
    bool m_known = false;
    std::atomic<int> m_raised{0};
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_SingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_runtime.isValid());
        // The channel lives in a runtime folder of the test's own.
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QFile::remove(lockPath());
    }

    void staleLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
        const QByteArray app = QCoreApplication::applicationName().toUtf8();
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        // A kill at the moment the file is made leaves it empty.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArrayLiteral("\x01\xff not a lock\n\n\n");
        // A program folder on a stick moved from another computer; the process id may be live.
        QTest::newRow("other host") << self + '\n' + app + "\nanother-pc\n0123456789abcdef\n";
        QTest::newRow("dead pid") << QByteArrayLiteral("2147483646\nmofunekao\n") + host + '\n';
        // The process id is now another program's, of the same name: this one (Wine gives a
        // restarted program the id of the one before).
        QTest::newRow("live pid of another program") << self + '\n' + app + '\n' + host + '\n';
    }
    void staleLockIsTakenOver()
    {
        QFETCH(QByteArray, content);
        writeLock(content);
        SingleInstance instance(m_dir.path(), lockPath());
        instance.setTiming(quick());
        QCOMPARE(instance.claim(), SingleInstance::Start::Run);
        QVERIFY(!instance.waitedForClose());
        // Now ours, and a later start finds it held and answered for.
        QVERIFY(readAll(lockPath())
                        .startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        instance.release();
        QVERIFY(!QFile::exists(lockPath()));
        QVERIFY(!QFile::exists(lockPath() + QStringLiteral(".rmlock")));
    }

    void runningProgramIsAskedToComeForward()
    {
        Holder first(m_dir.path());
        QCOMPARE(first.start(), SingleInstance::Start::Run);
        SingleInstance second(m_dir.path(), lockPath());
        second.setTiming(quick());
        QCOMPARE(second.claim(), SingleInstance::Start::HandedOver);
        QTRY_COMPARE(first.raised(), 1);
    }

    void closingProgramIsWaitedFor()
    {
        Holder first(m_dir.path(), true);
        QCOMPARE(first.start(), SingleInstance::Start::Run);
        // Longer than every limit of the quick timing: a close may take as long as it needs.
        const int closeMs = 2500;
        QElapsedTimer t;
        t.start();
        first.stopAfter(closeMs);
        SingleInstance second(m_dir.path(), lockPath());
        second.setTiming(quick());
        QCOMPARE(second.claim(), SingleInstance::Start::Run);
        QVERIFY2(t.elapsed() >= closeMs, qPrintable(QString::number(t.elapsed())));
        QVERIFY(second.waitedForClose());
        QCOMPARE(first.raised(), 0);
    }

    void heldLockWithoutChannelIsRefused()
    {
        // A live program holds the file (the system's lock on it) but cannot be reached.
        QLockFile other(lockPath());
        QVERIFY(other.tryLock(0));
        SingleInstance instance(m_dir.path(), lockPath());
        instance.setTiming(quick());
        QCOMPARE(instance.claim(), SingleInstance::Start::Refused);
        QVERIFY(other.isLocked());
        QVERIFY(QFile::exists(lockPath()));
    }

    void twoStartsTakeOverOneStaleLock()
    {
        for (int round = 0; round < 5; ++round) {
            writeLock(QByteArray());
            Holder a(m_dir.path());
            Holder b(m_dir.path());
            // Both started together; one runs, the other handed over to it.
            const int runs = int(a.start() == SingleInstance::Start::Run)
                    + int(b.start() == SingleInstance::Start::Run);
            QCOMPARE(runs, 1);
            QVERIFY(a.start() == SingleInstance::Start::HandedOver
                    || b.start() == SingleInstance::Start::HandedOver);
        }
    }

    void channelOnlyInAFolderOfTheUsersOwn_data()
    {
        QTest::addColumn<int>("runtimeMode"); // 0: no XDG_RUNTIME_DIR
        QTest::addColumn<int>("fallbackMode");
        QTest::addColumn<bool>("inRuntime");
        QTest::addColumn<bool>("listens");
        QTest::newRow("runtime folder") << 0700 << 0 << true << true;
        QTest::newRow("runtime folder open to others") << 0755 << 0 << false << true;
        QTest::newRow("no runtime folder") << 0 << 0 << false << true;
        QTest::newRow("temporary folder open to others") << 0 << 0777 << false << false;
    }
    void channelOnlyInAFolderOfTheUsersOwn()
    {
        QFETCH(int, runtimeMode);
        QFETCH(int, fallbackMode);
        QFETCH(bool, inRuntime);
        QFETCH(bool, listens);
        QTemporaryDir tmp;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTmp); });
        if (runtimeMode)
            ::chmod(QFile::encodeName(m_runtime.path()).constData(), mode_t(runtimeMode));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback =
                tmp.path() + QStringLiteral("/mofunekao-") + QString::number(::geteuid());
        if (fallbackMode) {
            QVERIFY(QDir().mkdir(fallback));
            ::chmod(QFile::encodeName(fallback).constData(), mode_t(fallbackMode));
        }
        const QString name = SingleInstance::serverName(m_dir.path());
        platform::LocalChannelServer server;
        QCOMPARE(server.listen(name), listens);
        QCOMPARE(server.isListening(), listens);
        if (!listens) {
            QVERIFY(!server.errorString().isEmpty());
            QCOMPARE(platform::localChannelAddress(name), QString());
            return;
        }
        const QString address = platform::localChannelAddress(name);
        QCOMPARE(QFileInfo(address).dir().path(), inRuntime ? m_runtime.path() : fallback);
        QVERIFY(QFileInfo(address).exists());
        QCOMPARE(QFileInfo(fallback).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        server.close();
        QVERIFY(!QFileInfo(address).exists());
    }

    void idleConnectionsDoNotStopTheChannel()
    {
        Holder first(m_dir.path());
        QCOMPARE(first.start(), SingleInstance::Start::Run);
        // Many connections that never send anything: they wait in the queue or are let go,
        // and the program still answers afterwards.
        std::vector<std::unique_ptr<platform::LocalChannelClient>> idle;
        const QString name = SingleInstance::serverName(m_dir.path());
        for (int i = 0; i < 40; ++i) {
            idle.push_back(std::make_unique<platform::LocalChannelClient>());
            idle.back()->connectTo(name);
        }
        idle.clear();
        SingleInstance second(m_dir.path(), lockPath());
        SingleInstance::Timing t = quick();
        t.silentLimitMs = 10000;
        second.setTiming(t);
        QCOMPARE(second.claim(), SingleInstance::Start::HandedOver);
        QTRY_COMPARE(first.raised(), 1);
    }

private:
    QString lockPath() const { return m_dir.filePath(QStringLiteral("mofunekao.lock")); }
    void writeLock(const QByteArray &content)
    {
        QFile f(lockPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
