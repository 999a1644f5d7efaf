// Opening a document through the desktop's opener: its exit status decides whether the program
// hears of a failure. A stand-in opener on PATH answers as xdg-open does.

#include "platform/Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_ShellQt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failureOfTheOpenerIsReported_data();
    void failureOfTheOpenerIsReported();
};

void tst_ShellQt::failureOfTheOpenerIsReported_data()
{
    QTest::addColumn<QByteArray>("opener"); // the script, or empty for none on PATH
    QTest::addColumn<bool>("reported");
    QTest::newRow("opened") << QByteArray("exit 0\n") << false;
    QTest::newRow("no method available")
            << QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n")
            << true;
    QTest::newRow("the action failed") << QByteArray("exit 4\n") << true;
    QTest::newRow("ended by a signal") << QByteArray("kill -9 $$\n") << true;
}

void tst_ShellQt::failureOfTheOpenerIsReported()
{
    QFETCH(QByteArray, opener);
    QFETCH(bool, reported);
    QTemporaryDir bin;
    const QString ran = bin.filePath(u"ran"_s);
    QFile script(bin.filePath(u"xdg-open"_s));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$1\" > '" + QFile::encodeName(ran) + "'\n" + opener);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    int failures = 0;
    const QString page = bin.filePath(u"readme page.html"_s);
    platform::shell::openDocument(nullptr, page, [&] { ++failures; });
    qputenv("PATH", oldPath);
    QTRY_VERIFY(QFile::exists(ran));
    if (reported) {
        QTRY_COMPARE(failures, 1);
    } else {
        QTest::qWait(500); // time for the opener's end to arrive
        QCOMPARE(failures, 0);
    }
    // The path reached the opener as one argument.
    QFile seen(ran);
    QVERIFY(seen.open(QIODevice::ReadOnly));
    QCOMPARE(seen.readAll(), QFile::encodeName(page) + "\n");
}

QTEST_GUILESS_MAIN(tst_ShellQt)
#include "tst_shell_qt.moc"
