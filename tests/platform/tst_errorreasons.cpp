#include "platform/FileSystem.h"
#include "platform/QtTranslations.h"
#include "platform/SystemErrors.h"
#include "storage/SafeSave.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

// A failed read and a failed save of the same cause give one reason, in our wording, with Qt's
// Japanese texts loaded as the program loads them (Qt words some errors itself).
class tst_ErrorReasons final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A file that even root may not read: a write-only attribute of sysfs. Only ever opened for
    // reading here; the save goes to a new name in /sys, which sysfs refuses to create.
    static QString unreadableByRoot()
    {
        for (const char *path :
             {"/sys/fs/xfs/stats/stats_clear", "/sys/bus/cpu/uevent", "/sys/bus/platform/uevent"}) {
            const int fd = ::open(path, O_RDONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            else if (errno == EACCES)
                return QString::fromLatin1(path);
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(installQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
    }

    void readAndSaveGiveOneReason_data()
    {
        QTest::addColumn<QString>("readPath");
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<FileFailure>("failure");

        QFile plain(m_dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        const QString missing = m_dir.filePath(QStringLiteral("missing/kao.txt"));
        const QString throughFile = m_dir.filePath(QStringLiteral("plain/kao.txt"));
        QTest::newRow("permission") << unreadableByRoot() << QStringLiteral("/sys/kao.txt")
                                    << FileFailure::NoPermission;
        QTest::newRow("not found") << missing << missing << FileFailure::NotFound;
        QTest::newRow("not a directory") << throughFile << throughFile << FileFailure::NotDirectory;
    }

    void readAndSaveGiveOneReason()
    {
        QFETCH(QString, readPath);
        QFETCH(QString, savePath);
        QFETCH(FileFailure, failure);
        if (readPath.isEmpty())
            QSKIP("no file here that root may not read");

        const FileRead read = readRegularFile(readPath);
        QVERIFY(!read.ok);
        QString saveReason;
        QVERIFY(!writeFileOnce(savePath, QByteArray("a\r\n"), {}, saveReason));
        QCOMPARE(read.error, failureText(failure));
        QCOMPARE(saveReason, failureText(failure));
    }

    // What is found without a failing call of the system is told as itself, never as a stale
    // error.
    void aDirectoryNameIsToldAsOne()
    {
        errno = ENOSPC;
        QString reason;
        QVERIFY(!writeFileOnce(m_dir.path(), QByteArray("a"), {}, reason));
        QCOMPARE(reason, failureText(FileFailure::IsDirectory));
    }
};

QTEST_GUILESS_MAIN(tst_ErrorReasons)
#include "tst_errorreasons.moc"
