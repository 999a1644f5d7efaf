// What the close keeps when kao.txt cannot simply be replaced: the file read with dropped text,
// an unreadable file, a file changed by another program, and the entries themselves when
// kao.txt cannot be written (a file the user picks, else a rescue file).

#include "core/DataFile.h"
#include "platform/FileSystem.h"
#include "platform/ListBox.h"
#include "storage/KaoFile.h"
#include "storage/RescueFile.h"
#include "storage/SafeSave.h"
#include "tests/main/MainTestSupport.h"
#include "tests/support/DataFileReference.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class tst_Safety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void failedBackupKeepsTheFileAndRescues_data();
    void failedBackupKeepsTheFileAndRescues();
    void unreadableFileStaysUntilTheNewOneIsComplete();
    void unreadableFileIsCopiedWhereLinksFail();
    void changedOnDiskIsKeptAside_data();
    void changedOnDiskIsKeptAside();
    void replacedWhileTheCloseWritesIsKeptAside();
    void rescueToldOnlyOnStderrIsToldAtTheNextStart();
    void failedSaveGoesToAChosenFile();
    void cp932FileMeetingANewCharacterStartsAgainAsUtf8();

private:
    QTemporaryDir m_state;
};

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList named(const MainRun &run, const char *pattern)
{
    return QDir(run.dir.path())
            .entryList({QLatin1String(pattern)}, QDir::AllEntries | QDir::System);
}

// The folder the rescue copies go under: XDG_STATE_HOME on Unix, LOCALAPPDATA on Windows.
void setStateHome(const QString &path)
{
    qputenv("XDG_STATE_HOME", path.toUtf8());
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(path).toUtf8());
}

class OneText final : public core::TextSequence
{
public:
    explicit OneText(QString text) : m_text(std::move(text)) { }
    qsizetype size() const override { return 1; }
    QStringView at(qsizetype) const override { return m_text; }

private:
    QString m_text;
};

} // namespace

void tst_Safety::init()
{
    setStateHome(m_state.path());
    for (const QString &f :
         QDir(m_state.path() + QStringLiteral("/mofunekao")).entryList(QDir::Files))
        QFile::remove(m_state.path() + QStringLiteral("/mofunekao/") + f);
}

void tst_Safety::failedBackupKeepsTheFileAndRescues_data()
{
    QTest::addColumn<bool>("stateDirUsable");
    QTest::newRow("rescued in the state directory") << true;
    QTest::newRow("rescued in the temporary directory") << false;
}

void tst_Safety::failedBackupKeepsTheFileAndRescues()
{
    QFETCH(bool, stateDirUsable);
    QTemporaryDir temp;
    // The temporary directory: TMPDIR on Unix, TMP on Windows.
    const QByteArray oldTmp = qgetenv("TMP");
    if (!stateDirUsable) {
        // A file where the state directory would be: no directory can be made under it.
        QFile blocker(m_state.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        setStateHome(blocker.fileName());
        qputenv("TMPDIR", temp.path().toUtf8());
        qputenv("TMP", QDir::toNativeSeparators(temp.path()).toUtf8());
    }
    MainRun run;
    const QByteArray original = crlfLines({"a", sepBytes(), "b"});
    run.write("kao.txt", original);
    run.start();
    // The backup's name is taken: the copy cannot be made.
    QVERIFY(QDir().mkdir(run.keptCopy("backup")));
    run.fake->msgBoxAnswers = {platform::vbRetry, platform::vbCancel};
    run.close();
    const QString dir = rescueDirectories().at(stateDirUsable ? 0 : 1);
    qunsetenv("TMPDIR");
    if (oldTmp.isNull())
        qunsetenv("TMP");
    else
        qputenv("TMP", oldTmp);

    QCOMPARE(run.read("kao.txt"), original);
    // Start-up's note, two failures, the rescue's note; then the settings file is written.
    QCOMPARE(run.fake->msgBoxes.size(), 4);
    QVERIFY(run.fake->msgBoxes[1].offeredElsewhere);
    QVERIFY(run.fake->msgBoxes[1].prompt.contains(QFileInfo(run.keptCopy("backup")).fileName()));
    QVERIFY(dir.startsWith(stateDirUsable ? m_state.path() : temp.path()));
    const QStringList rescued = QDir(dir).entryList({QStringLiteral("kao.rescue-*.txt")});
    QCOMPARE(rescued.size(), 1);
    QCOMPARE(readFile(dir + QLatin1Char('/') + rescued.first()), crlfLines({"a", sepBytes()}));
    QVERIFY(run.fake->msgBoxes[3].prompt.contains(QDir::toNativeSeparators(dir)));
    QVERIFY(run.exists("mofunekao.ini"));
}

void tst_Safety::unreadableFileIsCopiedWhereLinksFail()
{
#ifdef Q_OS_WIN
    QSKIP("through Wine each name takes long: test_windows.py makes them from outside");
#endif
    MainRun run;
    const QByteArray old("old\r\n");
    run.write("kao.txt", old);
    // A file with as many names as the file system allows takes no further hard link, as any
    // file on FAT, exFAT or many network shares.
    const QString names = run.dir.filePath(QStringLiteral("names"));
    QVERIFY(QDir().mkdir(names));
    int links = 0;
    while (links < 70000
           && platform::addName(run.path("kao.txt"), names + u'/' + QString::number(links)))
        ++links;
    if (links == 70000)
        QSKIP("this file system takes any number of hard links");
    // Unreadable at start-up (larger than the memory, without taking the disk), readable again
    // by the close.
    QFile file(run.path("kao.txt"));
    QVERIFY(file.resize(qint64(1) << 40));
    frmMain &w = run.start();
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QVERIFY(file.resize(old.size()));
    run.fake->clipboard = QStringLiteral("new");
    w.commands().take();
    run.close();
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QCOMPARE(run.read("kao.txt"), newKaoBytes({QStringLiteral("new")}));
    QCOMPARE(readFile(run.keptCopy("unreadable")), old);
    QCOMPARE(named(run, "kao.new-*"), QStringList());
}

void tst_Safety::unreadableFileStaysUntilTheNewOneIsComplete()
{
    MainRun run;
    // A folder in kao.txt's place, with what it holds.
    QVERIFY(QDir(run.dir.path()).mkpath(QStringLiteral("kao.txt/inside")));
    frmMain &w = run.start();
    const QString aside = run.keptCopy("unreadable");
    run.fake->clipboard = QStringLiteral("new");
    w.commands().take();
    bool folderDuringWrite = false;
    bool asideDuringWrite = true;
    run.fake->onDoEvents = [&] {
        folderDuringWrite = QFileInfo(run.path("kao.txt")).isDir();
        asideDuringWrite = QFileInfo::exists(aside);
    };
    run.close();
    QVERIFY(folderDuringWrite);
    QVERIFY(!asideDuringWrite);
    QCOMPARE(run.read("kao.txt"), newKaoBytes({QStringLiteral("new")}));
    QVERIFY(QFileInfo(aside + QStringLiteral("/inside")).isDir());
    QCOMPARE(named(run, "kao.new-*"), QStringList());
}

void tst_Safety::changedOnDiskIsKeptAside_data()
{
    QTest::addColumn<bool>("existedAtStart");
    QTest::newRow("rewritten by another program") << true;
    QTest::newRow("created by another program") << false;
}

void tst_Safety::replacedWhileTheCloseWritesIsKeptAside()
{
    MainRun run;
    run.write("kao.txt", kaoBytes({QStringLiteral("a")}));
    run.start();
    const QByteArray outside = kaoBytes({QStringLiteral("from elsewhere")});
    // Another program puts its own file in place while the new one is being written.
    run.fake->onDoEvents = [&] {
        run.write("kao.other", outside);
        QVERIFY(platform::replaceName(run.path("kao.other"), run.path("kao.txt"), nullptr));
    };
    run.close();
    QCOMPARE(run.read("kao.txt"), kaoBytes({QStringLiteral("a")}));
    const QStringList changed = named(run, "kao.changed-*.txt");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(readFile(run.dir.filePath(changed.first())), outside);
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QVERIFY(run.fake->msgBoxes[0].prompt.contains(changed.first()));
}

void tst_Safety::rescueToldOnlyOnStderrIsToldAtTheNextStart()
{
    QTemporaryDir dir;
    const QString aside = dir.filePath(QStringLiteral("aside"));
    KaoFile file(dir.filePath(QStringLiteral("kao.txt")),
                 [&aside](const QString &, const QString &) { return aside; });
    // A directory in kao.txt's place, and its aside name taken by a full one: the close cannot
    // write kao.txt, and the program is ending.
    QVERIFY(QDir().mkdir(file.path()));
    file.load(*makeConsoleSaveUi());
    QVERIFY(QDir().mkpath(aside + QStringLiteral("/full")));
    QVERIFY(!file.save(*makeConsoleSaveUi(), OneText(QStringLiteral("kept")), {}));
    const QStringList rescued =
            QDir(rescueDirectories().first()).entryList({QStringLiteral("kao.rescue-*.txt")});
    QCOMPARE(rescued.size(), 1);

    MainRun next;
    next.start();
    QCOMPARE(next.fake->msgBoxes.size(), 1);
    QVERIFY(next.fake->msgBoxes[0].prompt.contains(rescued.first()));
    MainRun after;
    after.start();
    QCOMPARE(after.fake->msgBoxes.size(), 0); // told once
}

void tst_Safety::changedOnDiskIsKeptAside()
{
    QFETCH(bool, existedAtStart);
    MainRun run;
    if (existedAtStart)
        run.write("kao.txt", kaoBytes({QStringLiteral("a")}));
    frmMain &w = run.start();
    const QByteArray outside = kaoBytes({QStringLiteral("from elsewhere"), QStringLiteral("b")});
    run.write("kao.txt", outside);
    run.close();
    QCOMPARE(run.read("kao.txt"),
             kaoBytes(existedAtStart ? QStringList{QStringLiteral("a")} : QStringList{}));
    const QStringList changed = named(run, "kao.changed-*.txt");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(readFile(run.dir.filePath(changed.first())), outside);
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QVERIFY(run.fake->msgBoxes[0].prompt.contains(changed.first()));
    Q_UNUSED(w);
}

void tst_Safety::failedSaveGoesToAChosenFile()
{
    MainRun run;
    QVERIFY(QDir(run.dir.path()).mkpath(QStringLiteral("kao.txt/inside")));
    frmMain &w = run.start();
    run.fake->clipboard = QStringLiteral("keep me");
    w.commands().take();
    // The unreadable folder's second name is taken: kao.txt cannot be replaced.
    QVERIFY(QDir().mkpath(run.keptCopy("unreadable") + QStringLiteral("/taken")));
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("mine.txt"));
    run.fake->msgBoxAnswers = {platform::saveElsewhereAnswer};
    run.fake->saveFileAnswers = {chosen};
    run.close();
    QCOMPARE(readFile(chosen), newKaoBytes({QStringLiteral("keep me")}));
    QVERIFY(QFileInfo(run.path("kao.txt") + QStringLiteral("/inside")).isDir());
    QCOMPARE(QDir(m_state.path() + QStringLiteral("/mofunekao")).entryList(QDir::Files),
             QStringList());
}

void tst_Safety::cp932FileMeetingANewCharacterStartsAgainAsUtf8()
{
    // Enough entries for the writer to have handed the first parts of the CP932 file to kao.txt
    // before it meets the entry CP932 has no code for, near the end.
    QStringList entries;
    for (int i = 0; i < 40000; ++i)
        entries.append(QStringLiteral("顔%1").arg(i));
    MainRun run;
    run.write("kao.txt",
              core::encodeText(core::dataFileText(entries), core::TextEncoding::Cp932).bytes);
    frmMain &w = run.start();
    w.controls().lstmain->setListIndex(39990);
    run.fake->clipboard = QStringLiteral("😀");
    w.commands().take();
    entries.insert(w.controls().lstmain->NewIndex(), QStringLiteral("😀"));
    run.close();
    QCOMPARE(run.read("kao.txt"),
             core::encodeText(core::dataFileText(entries), core::TextEncoding::Utf8).bytes);
}

QTEST_MAIN(tst_Safety)
#include "tst_safety.moc"
