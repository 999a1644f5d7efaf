/*
 * Runs writeFileOnce against real files in a temporary directory and judges each attempt from
 * outside, by the bytes at the path, the directory listing and the reason text. init gives every
 * case an empty directory and cleanup removes it, so no case sees what another left. Failures and
 * outside changes are brought in through the callbacks that writeFileOnce takes: one writes the
 * contents, one has the last say before the replace, and one is told of a displaced file.
 */
#include "platform/SystemErrors.h"
#include "storage/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_WIN
#    include <windows.h>
#else
#    include <unistd.h>
#endif

using namespace platform;

// One write of a file: the new bytes replace the old file whole or not at all, and nothing of
// the attempt is left beside it.
class tst_SafeSave final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

    QByteArray contents() const
    {
        // The marker keeps a missing or unreadable file apart from an empty one, which would
        // compare equal to an empty QByteArray.
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList names() const
    {
        // Hidden and system entries are asked for because entryList leaves them out otherwise, and
        // a leftover temporary file with a leading dot would go unseen.
        return QDir(m_dir->path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    void put(const QByteArray &bytes) const
    {
        // QVERIFY returns from this helper alone: a failed write marks the test as failed, but the
        // calling case runs on. The file is closed when f goes out of scope, so the bytes are in
        // place before the caller's next step.
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("kao.txt"));
    }
    void cleanup()
    {
        // Must come before the directory goes: one case leaves the file read-only, and Windows
        // refuses to delete such a file. Where no file was made the call merely returns false.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_dir.reset();
    }

    void newAndExistingFilesAreReplacedWhole()
    {
        QString reason;
        QVERIFY2(writeFileOnce(m_path, QByteArray("first\r\n"), {}, reason), qPrintable(reason));
        QCOMPARE(contents(), QByteArray("first\r\n"));
        bool before = false;
        QVERIFY2(writeFileOnce(
                         m_path, QByteArray("second\r\n"), [&] { before = true; }, reason),
                 qPrintable(reason));
        // The flag shows that the callback ran during the second save; the first save passes an
        // empty one, which has to be accepted too.
        QVERIFY(before);
        QCOMPARE(contents(), QByteArray("second\r\n"));
        QCOMPARE(names(), QStringList{QStringLiteral("kao.txt")});
    }

    void aFileSwappedInAfterTheLastLookIsHandedBack()
    {
        // Another program's file takes the name between the last look and the replace: the
        // swap hands it back under the new file's old name instead of deleting it.
        put("old\r\n");
        const QString outside = m_dir->filePath(QStringLiteral("outside.txt"));
        // Plays the other program from inside the last check. The file is closed before it is
        // moved, and the old file is removed first because QFile::rename does not overwrite. The
        // comma expression turns the void close() into true to keep the chain going; 9 is the
        // length of "outside" plus CR LF. Returning true lets the save proceed.
        const auto swapIn = [&](QString &) {
            QFile f(outside);
            return f.open(QIODevice::WriteOnly) && f.write("outside\r\n") == 9 && (f.close(), true)
                    && QFile::remove(m_path) && QFile::rename(outside, m_path);
        };
        QString handedBack;
        QString reason;
        QVERIFY2(writeFileOnce(
                         m_path, [](QFileDevice &f) { return f.write("new\r\n") == 5; }, {}, reason,
                         swapIn, [&](const QString &displaced) { handedBack = displaced; }),
                 qPrintable(reason));
        QCOMPARE(contents(), QByteArray("new\r\n"));
#ifdef Q_OS_LINUX
        // On Linux the callback must have named a file that still exists and holds the other
        // program's bytes.
        QVERIFY(!handedBack.isEmpty());
        QFile back(handedBack);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("outside\r\n"));
#else
        QVERIFY(handedBack.isEmpty()); // no swap here: replaced as before
#endif
    }

    void aFailedAttemptLeavesTheOldFileAlone_data()
    {
        QTest::addColumn<bool>("writeFails");
        QTest::newRow("the write fails") << true;
        QTest::newRow("the last check refuses") << false;
    }
    void aFailedAttemptLeavesTheOldFileAlone()
    {
        QFETCH(bool, writeFails);
        put("old\r\n");
        QString reason;
        // Both rows write the same four bytes, and the result alone differs. With false the
        // attempt ends at the write; with true "half" counts as the complete contents, so the
        // attempt gets as far as the last check and is refused there.
        const FileContents write = [&](QFileDevice &file) {
            file.write("half");
            return !writeFails;
        };
        const LastCheck refuse = [](QString &why) {
            why = QStringLiteral("changed");
            return false;
        };
        QVERIFY(!writeFileOnce(m_path, write, {}, reason, refuse));
        // The text is compared just where this test supplied it; for a failed write the row asks
        // for no particular reason.
        if (!writeFails)
            QCOMPARE(reason, QStringLiteral("changed"));
        QCOMPARE(contents(), QByteArray("old\r\n"));
        QCOMPARE(names(), QStringList{QStringLiteral("kao.txt")});
    }

    // The user's read-only mark is the user's: the save is refused with that reason, the file
    // and its mark stay.
    void aReadOnlyFileIsKeptAndTold()
    {
#ifndef Q_OS_WIN
        if (::geteuid() == 0)
            QSKIP("root writes any file");
#endif
        put("old\r\n");
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadUser));
        QString reason;
        QVERIFY(!writeFileOnce(m_path, QByteArray("new\r\n"), {}, reason));
        QCOMPARE(reason, failureText(FileFailure::ReadOnlyFile));
        QCOMPARE(contents(), QByteArray("old\r\n"));
        QVERIFY(!QFileInfo(m_path).isWritable());
        QCOMPARE(names(), QStringList{QStringLiteral("kao.txt")});
    }

    // What the user gave the old file stays with the name: its attributes on Windows, its
    // permissions on Unix.
    void theOldFilesMarksStay()
    {
        put("old\r\n");
#ifdef Q_OS_WIN
        const std::wstring name = QDir::toNativeSeparators(m_path).toStdWString();
        QVERIFY(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN));
        if (!(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN))
            QSKIP("this file system keeps no hidden attribute");
#else
        // QFile::permissions reports the current user's rights beside the owner's, so the User
        // flags are needed for the comparison at the end to hold. On disk this is 0640, which
        // differs from the 0644 a new file gets under a umask of 022, so a mode that was not
        // carried over shows.
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(m_path, mode));
#endif
        QString reason;
        QVERIFY2(writeFileOnce(m_path, QByteArray("new\r\n"), {}, reason), qPrintable(reason));
        QCOMPARE(contents(), QByteArray("new\r\n"));
#ifdef Q_OS_WIN
        QVERIFY(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN);
#else
        QCOMPARE(QFile::permissions(m_path), mode);
#endif
    }
};

QTEST_GUILESS_MAIN(tst_SafeSave)
#include "tst_safesave.moc"
