// Start-up, the settings file and the shut-down, run in-process on the offscreen platform (no
// window frame there: outer geometry equals the client area).

#include "tests/main/MainTestSupport.h"

#include "core/Cp932.h"
#include "core/DataFileRules.h"
#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

using platform::Twips;

namespace {

// What the list holds at the main window's first Show and at the list's first paint: a window
// that maps with an empty list and fills it later would show the user an empty list first.
class FirstSight final : public QObject
{
public:
    // -1 means not seen yet, so a list that is empty at that moment is recorded as 0 and can be
    // told from an event that never came.
    int rowsAtShow = -1;
    int rowsAtPaint = -1;
    // Filled in the same branch as rowsAtShow, so both describe one moment; it stays empty if no
    // frmMain is shown.
    QString subWindowAtShow;

protected:
    // Installed on the application object, so it sees the events of all widgets. It returns false
    // throughout, which lets each event go on to its receiver: the test watches and changes
    // nothing.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && rowsAtShow < 0) {
            if (const auto *w = qobject_cast<frmMain *>(o)) {
                rowsAtShow = w->controls().lstmain->ListCount();
                subWindowAtShow = w->controls().txtSub->Text();
            }
        }
        if (e->type() == QEvent::Paint && rowsAtPaint < 0) {
            // The paint event is delivered to a child widget inside the ListBox, so the cast is
            // tried on the receiver's parent. The null check guards the parent() call, and
            // qobject_cast gives null for a null or unrelated object.
            if (const auto *list = qobject_cast<platform::ListBox *>(o ? o->parent() : nullptr))
                rowsAtPaint = list->ListCount();
        }
        return false;
    }
};

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name, which then runs once for each row. The slots share no member: each builds its own
// MainRun, so files and windows do not carry over from one row to the next.
class tst_Startup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartWithNeitherFile();
    void settingsFile_data();
    void settingsFile();
    void windowGoesOntoTheNearestScreen_data();
    void windowGoesOntoTheNearestScreen();
    void stayOnTopReappliedAtStart();
    void closingMinimisedOrMaximised_data();
    void closingMinimisedOrMaximised();
    void dataFileRoundTrip_data();
    void dataFileRoundTrip();
    void newDataFileIsInTheSystemsCodePage_data();
    void newDataFileIsInTheSystemsCodePage();
    void readEntriesBindToTheList();
    void trailingTextIsKeptAside();
    void unreadableDataFileIsMovedAside_data();
    void unreadableDataFileIsMovedAside();
    void bytesOfNeitherEncodingAreKept();
    void failedSaveOffersRetry();
    void secondCloseDuringTheYield();
    void closeBeforeTheFirstLayoutWaitsForIt();
    void outOfMemoryEndsWithoutWriting();
    void hundredThousandEntries();
};

void tst_Startup::firstStartWithNeitherFile()
{
    MainRun run;
    frmMain &w = run.start();
    QCOMPARE(w.Caption(), QStringLiteral("もふね顔文字 ver1.47"));
    QCOMPARE(w.controls().lblHelp->text(), QString());
    QCOMPARE(w.Top(), 7680.0f);
    QCOMPARE(w.Left(), 9600.0f - 4095.0f / 2);
    QCOMPARE(w.ScaleWidth(), 4095.0f);
    QCOMPARE(w.ScaleHeight(), 4350.0f);
    QCOMPARE(w.controls().lstmain->ListCount(), 0);
    QCOMPARE(w.controls().lstmain->ListIndex(), -1);
    QVERIFY(w.controls().dLine->isHidden());
    QVERIFY(w.controls().txtSub->isHidden());
    QVERIFY(!w.controls().cmdWindow->isBold());
    QVERIFY(run.fake->setWindowPosCalls.isEmpty());
    QVERIFY(run.fake->msgBoxes.isEmpty());

    run.close();
    QCOMPARE(run.read("kao.txt"), QByteArray());
    // The order of the lines is top, left, height, width, sub-window height, sub-window shown,
    // stay on top. The height 600 is written even though the sub-window is hidden.
    QCOMPARE(run.read("mofunekao.ini"),
             crlfLines({"7680", "7552.5", "4350", "4095", "600", "False", "False"}));
}

void tst_Startup::settingsFile_data()
{
    // "written" is what the close leaves after a start with "ini" and no user action in between,
    // so a row shows the reading rule and the writing rule together.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("setWindowPosCalls");

    // With a client area of 5000 × 6000 the panel is 5175 high (the picture button's 350 reads
    // back as 345 on the pixel grid); a shown sub-window of a height on the grid keeps it
    // through the first layout.
    const QByteArray full = crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False"});
    QTest::newRow("all seven lines") << full << full << 0;
    QTest::newRow("top below zero gives 0")
            << crlfLines({"-15", "2000", "6000", "5000", "1500", "True", "False"})
            << crlfLines({"0", "2000", "6000", "5000", "1500", "True", "False"}) << 0;
    // Each line is accepted by itself; the window is then moved wholly onto the screen, its
    // size kept, and the close writes where it stood.
    QTest::newRow("top equal to the screen height: moved up and left onto the screen")
            << crlfLines({"15360", "19200", "6000", "5000", "1500", "True", "False"})
            << crlfLines({"9360", "14200", "6000", "5000", "1500", "True", "False"}) << 0;
    // 12000 + 6000 = 18000 passes the screen's 15360, so top becomes 15360 - 6000 = 9360. 2000 +
    // 5000 lies within 19200, so left is untouched.
    QTest::newRow("bottom edge past the screen: moved up only")
            << crlfLines({"12000", "2000", "6000", "5000", "1500", "True", "False"})
            << crlfLines({"9360", "2000", "6000", "5000", "1500", "True", "False"}) << 0;
    // A window exactly as large as the screen fits at 0, 0 only; its size is accepted as it
    // stands.
    QTest::newRow("as large as the screen from the middle: moved to the corner")
            << crlfLines({"7680", "9600", "15360", "19200", "1500", "True", "False"})
            << crlfLines({"0", "0", "15360", "19200", "1500", "True", "False"}) << 0;
    // 9360 + 6000 = 15360 and 14200 + 5000 = 19200: an edge that touches the screen's edge counts
    // as inside.
    QTest::newRow("wholly on the screen, touching its edges: stays")
            << crlfLines({"9360", "14200", "6000", "5000", "1500", "True", "False"})
            << crlfLines({"9360", "14200", "6000", "5000", "1500", "True", "False"}) << 0;
    // The limit itself is allowed: the 19200 above was accepted and then moved to 14200, while
    // 19201 is refused and replaced by 0.
    QTest::newRow("left beyond the screen gives 0")
            << crlfLines({"1000", "19201", "6000", "5000", "1500", "True", "False"})
            << crlfLines({"1000", "0", "6000", "5000", "1500", "True", "False"}) << 0;
    // A refused size is replaced by 4000, not brought to the nearest limit. 100, in the next row,
    // is the smallest height these rows show as accepted.
    QTest::newRow("height 99 gives 4000")
            << crlfLines({"1000", "2000", "99", "5000", "1500", "True", "False"})
            << crlfLines({"1000", "2000", "4000", "5000", "1500", "True", "False"}) << 0;
    QTest::newRow("height 100 is accepted")
            << crlfLines({"1000", "2000", "100", "5000", "1500", "True", "False"})
            << crlfLines({"1000", "2000", "100", "5000", "1500", "True", "False"}) << 0;
    // 19200, the full width, was accepted above; 19201 is one too many and gives 4000, not 19200.
    QTest::newRow("width one twip wider than the screen gives 4000")
            << crlfLines({"1000", "2000", "6000", "19201", "1500", "True", "False"})
            << crlfLines({"1000", "2000", "6000", "4000", "1500", "True", "False"}) << 0;
    QTest::newRow("sub-window higher than the panel gives 600")
            << crlfLines({"1000", "2000", "6000", "5000", "5176", "True", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "600", "True", "False"}) << 0;
    // Accepted, then the first layout keeps 300 for the list: 5175 - 375 is left.
    QTest::newRow("sub-window as high as the panel is accepted")
            << crlfLines({"1000", "2000", "6000", "5000", "5175", "True", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "4800", "True", "False"}) << 0;
    QTest::newRow("sub-window 0 hides it")
            << crlfLines({"1000", "2000", "6000", "5000", "0", "True", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "600", "False", "False"}) << 0;
    QTest::newRow("negative sub-window height hides it")
            << crlfLines({"1000", "2000", "6000", "5000", "-700", "True", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "600", "False", "False"}) << 0;
    QTest::newRow("line 6 False hides")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "False", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "False", "False"}) << 0;
    QTest::newRow("line 6 0 hides")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "0", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "False", "False"}) << 0;
    // Numbers are read as truth values, 0 as False and both -1 and 1 as True, but the close writes
    // the words.
    QTest::newRow("line 6 -1 shows")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "-1", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False"}) << 0;
    QTest::newRow("line 6 1 shows")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "1", "False"})
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False"}) << 0;
    // 2.5 goes down to 2 and 3.5 goes up to 4; rounding halves upwards would give 3 for the first.
    QTest::newRow("halves round to even")
            << crlfLines({"2.5", "3.5", "6000", "5000", "1500", "True", "False"})
            << crlfLines({"2", "4", "6000", "5000", "1500", "True", "False"}) << 0;
    QTest::newRow("stay-on-top True")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "True"})
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "True"}) << 2;
    // Height and width were read and are kept, but the position is not: top is 7680 and left is
    // 9600 - 5000 / 2 = 7100. The missing lines give 600, False and False.
    QTest::newRow("four lines: placed by the fixed rule with the stored width")
            << crlfLines({"1000", "2000", "6000", "5000"})
            << crlfLines({"7680", "7100", "6000", "5000", "600", "False", "False"}) << 0;
    QTest::newRow("line 3 not a number: design size, fixed placement")
            << crlfLines({"1000", "2000", "abc", "5000", "1500", "True", "True"})
            << crlfLines({"7680", "7552.5", "4350", "4095", "600", "False", "False"}) << 0;
    // Size and sub-window come from the lines before the bad one, but top and left are those of
    // the fixed rule, as after any incomplete read in these rows.
    QTest::newRow("line 7 not a truth value: lines 1 to 6 stay")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "abc"})
            << crlfLines({"7680", "7100", "6000", "5000", "1500", "True", "False"}) << 0;
    QTest::newRow("number beyond 32 bits")
            << crlfLines({"1000", "2000", "6000", "5000", "2147483648", "True", "True"})
            << crlfLines({"7680", "7100", "6000", "5000", "600", "False", "False"}) << 0;
    QTest::newRow("eight lines: the extra line is ignored")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False", "junk"})
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False"}) << 0;
    // The last line has no line end and is still read. The close writes CR LF whatever the file
    // had before.
    QTest::newRow("lone CR line ends")
            << QByteArray("1000\r2000\r6000\r5000\r1500\rTrue\rFalse")
            << crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False"}) << 0;
    // Gives the same result as having no settings file at all.
    QTest::newRow("empty file") << QByteArray()
                                << crlfLines({"7680", "7552.5", "4350", "4095", "600", "False",
                                              "False"})
                                << 0;
}

void tst_Startup::settingsFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, written);
    QFETCH(int, setWindowPosCalls);
    MainRun run;
    run.write("mofunekao.ini", ini);
    run.start();
    // Counted before the close, so only the calls made during start-up are compared.
    QCOMPARE(run.fake->setWindowPosCalls.size(), setWindowPosCalls);
    run.close();
    QCOMPARE(run.read("mofunekao.ini"), written);
    QCOMPARE(run.read("kao.txt"), QByteArray());
}

void tst_Startup::windowGoesOntoTheNearestScreen_data()
{
    QTest::addColumn<QList<QRectF>>("screens");
    // A QRectF takes left before top, the reverse of the settings file; the test puts the values
    // into the file's order.
    QTest::addColumn<QRectF>("stored"); // left, top, width, height
    QTest::addColumn<QRectF>("written");
    const QRectF first(0, 0, 19200, 15360), second(19200, 0, 19200, 15360);
    QTest::newRow("wholly on the second screen: stays")
            << QList<QRectF>{first, second} << QRectF(25000, 3000, 5000, 6000)
            << QRectF(25000, 3000, 5000, 6000);
    // The window spans 17000 to 22000: 2200 of its width lie on the first screen and 2800 on the
    // second, so it moves right to 19200.
    QTest::newRow("across both: onto the one it covers most")
            << QList<QRectF>{first, second} << QRectF(17000, 3000, 5000, 6000)
            << QRectF(19200, 3000, 5000, 6000);
    // The height 9000 is cut to the screen's 7680, which leaves 0 as the only top. The width 5000
    // fits, so left becomes 9600 - 5000 = 4600.
    QTest::newRow("screen now smaller (scaled up): moved and shrunk to it")
            << QList<QRectF>{QRectF(0, 0, 9600, 7680)} << QRectF(6000, 12000, 5000, 9000)
            << QRectF(4600, 0, 5000, 7680);
    QTest::newRow("above the area a top panel leaves: moved down onto it")
            << QList<QRectF>{QRectF(0, 600, 19200, 14760)} << QRectF(1000, 0, 5000, 6000)
            << QRectF(1000, 600, 5000, 6000);
}

void tst_Startup::windowGoesOntoTheNearestScreen()
{
    QFETCH(QList<QRectF>, screens);
    QFETCH(QRectF, stored);
    QFETCH(QRectF, written);
    MainRun run;
    // At the width of 19200 the other tests use, a left of 25000 would be refused and become 0
    // before the screens were looked at.
    run.fake->m_screen = QSizeF(38400, 15360); // the lines are tested against the whole desktop
    run.fake->m_screens = screens;
    // The table holds whole numbers only, so the cast loses nothing and the text has no decimal
    // point.
    const auto n = [](double v) { return QByteArray::number(qint64(v)); };
    // The sub-window height of 0 hides the sub-window in every row, which is why each expected
    // file ends in 600, False, False.
    run.write("mofunekao.ini",
              crlfLines({n(stored.top()), n(stored.left()), n(stored.height()), n(stored.width()),
                         "0", "False", "False"}));
    run.start();
    run.close();
    QCOMPARE(run.read("mofunekao.ini"),
             crlfLines({n(written.top()), n(written.left()), n(written.height()),
                        n(written.width()), "600", "False", "False"}));
}

void tst_Startup::stayOnTopReappliedAtStart()
{
    MainRun run;
    run.write("mofunekao.ini", crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "True"}));
    frmMain &w = run.start();
    QVERIFY(w.controls().cmdWindow->isBold());
    const auto &calls = run.fake->setWindowPosCalls;
    QCOMPARE(calls.size(), 2);
    // Two calls in a fixed order: -2 takes the window out of the topmost group, then -1 puts it
    // in. The last call decides, so reversing them would leave the window not on top.
    QCOMPARE(calls[0].insertAfter, -2);
    QCOMPARE(calls[1].insertAfter, -1);
}

void tst_Startup::closingMinimisedOrMaximised_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("minimised") << int(platform::Form::vbMinimized);
    QTest::newRow("maximised") << int(platform::Form::vbMaximized);
}

void tst_Startup::closingMinimisedOrMaximised()
{
    QFETCH(int, state);
    MainRun run;
    // Position and size are multiples of 15, the twips in one pixel here, so they survive the way
    // to pixels and back: 1005 is 67 pixels. A value off that grid could come back changed after
    // the window state has changed.
    const QByteArray ini = crlfLines({"1005", "2010", "6000", "5010", "0", "False", "False"});
    run.write("mofunekao.ini", ini);
    frmMain &w = run.start();
    w.setWindowState(state);
    // The state may change only once events have been processed, so the test waits for it before
    // closing.
    QTRY_COMPARE(w.WindowState(), state);
    run.close();
    // The close puts the window back to normal, and the file then holds the normal position and
    // size, not those of the minimised or maximised window.
    QCOMPARE(w.WindowState(), int(platform::Form::vbNormal));
    QCOMPARE(run.read("mofunekao.ini"),
             crlfLines({"1005", "2010", "6000", "5010", "600", "False", "False"}));
}

void tst_Startup::dataFileRoundTrip_data()
{
    QTest::addColumn<QByteArray>("kao");
    QTest::addColumn<QByteArray>("written");
    const QByteArray sep = sepBytes();

    // Two separators in a row hold an empty entry between them. It is written as an empty line and
    // a separator, which reads back as the same empty entry because empty lines before an entry
    // are dropped.
    QTest::newRow("three entries, the last empty") << crlfLines({"a", sep, "b", "c", sep, sep})
                                                   << crlfLines({"a", sep, "b", "c", sep, "", sep});
    QTest::newRow("empty lines before an entry are dropped")
            << crlfLines({"", "", "x", sep}) << crlfLines({"x", sep});
    QTest::newRow("an empty line at an entry's end stays")
            << crlfLines({"x", "", sep}) << crlfLines({"x", "", sep});
    // Only a line equal to the separator in full ends an entry, so this is one entry of three
    // lines.
    QTest::newRow("a separator with a trailing blank is text")
            << crlfLines({"a", sep + " ", "b", sep}) << crlfLines({"a", sep + " ", "b", sep});
    QTest::newRow("a lone CR ends a line")
            << QByteArray("a\rb\r" + sep + "\r") << crlfLines({"a", "b", sep});
    // LF alone is an ordinary character here: "a\nb" is one line, and writing it as CR LF would
    // change the entry.
    QTest::newRow("a lone LF stays in the text")
            << crlfLines({"a\nb", sep}) << crlfLines({"a\nb", sep});
    // The separator still closes the entry without a line end after it. Otherwise "a" would count
    // as dropped text and bring up a message, which the test refuses.
    QTest::newRow("the last line needs no line end")
            << QByteArray("a\r\n" + sep) << crlfLines({"a", sep});
    QTest::newRow("an empty file stays empty") << QByteArray() << QByteArray();
    QTest::newRow("only separators give empty entries")
            << crlfLines({sep, sep}) << crlfLines({"", sep, "", sep});
    // Checks characters outside the Basic Multilingual Plane, and that "e" with a combining accent
    // is not joined into one character.
    QTest::newRow("utf-8 beyond CP932")
            << crlfLines({"ʕ•ᴥ•ʔ 😀 e\u0301", sep}) << crlfLines({"ʕ•ᴥ•ʔ 😀 e\u0301", sep});

    // The mark is no part of the first entry, but it is remembered and written again.
    QTest::newRow("UTF-8 with a byte-order mark keeps it")
            << QByteArray("\xEF\xBB\xBF" + crlfLines({"顔", sep}))
            << QByteArray("\xEF\xBB\xBF" + crlfLines({"顔", sep}));
    // Only the first three bytes are the mark; the next three are a U+FEFF belonging to the entry.
    // Stripping both would lose a character.
    QTest::newRow("a first entry beginning with U+FEFF keeps it")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\r\n" + sep + "\r\n")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\r\n" + sep + "\r\n");

    // A file from a Japanese Windows system: CP932 bytes, written back in CP932.
    const QByteArray sepCp932 =
            "-----asdfghj\x83\x66\x81\x5B\x83\x5E\x8B\xE6\x90\xD8\x82\xE8\x82\xC5\x82\xB7\x81\x42"
            "\x95\xD2\x8F\x57\x82\xB5\x82\xC8\x82\xA2\x82\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
            "qweert-----\r\n";
    QByteArray cp932;
    cp932 += "\x81\x5F(^o^)\x81\x5E\r\n"; // ＼(^o^)／ full width
    cp932 += "\\(^o^)/ \x81\x60\x82\xA0\r\n"; // backslash stays 0x5C; 〜 and あ
    cp932 += sepCp932;
    // The first byte, 0x81, cannot begin a UTF-8 character, so the file cannot be read as UTF-8.
    // Comparing bytes shows that it is not converted on the way out.
    QTest::newRow("CP932 round trip") << cp932 << cp932;
    // Single bytes Windows reads (as U+0080 and U+F8F0-U+F8F3) and writes back as they were.
    QTest::newRow("CP932 single bytes 0x80, 0xA0, 0xFD-0xFF")
            << ("\x82\xA0\x80\xA0\xFD\xFE\xFF\r\n" + sepCp932)
            << ("\x82\xA0\x80\xA0\xFD\xFE\xFF\r\n" + sepCp932);
    // Characters with two codes are written with the one Windows writes: U+2252 read from NEC's
    // 0x8790 as 0x81E0, U+7E8A read from the NEC-selected IBM 0xED40 as IBM's 0xFA5C.
    QTest::newRow("CP932 duplicates written with Windows' codes")
            << ("\x87\x90\xED\x40\r\n" + sepCp932) << ("\x81\xE0\xFA\x5C\r\n" + sepCp932);
}

void tst_Startup::dataFileRoundTrip()
{
    QFETCH(QByteArray, kao);
    QFETCH(QByteArray, written);
    MainRun run;
    run.write("kao.txt", kao);
    run.start();
    // None of the rows loses text, so no message may appear. value(0) is used because the
    // description may be evaluated even when the list is empty, where an index would be out of
    // range.
    QVERIFY2(run.fake->msgBoxes.isEmpty(), qPrintable(run.fake->msgBoxes.value(0).prompt));
    run.close();
    QCOMPARE(run.read("kao.txt"), written);
}

void tst_Startup::newDataFileIsInTheSystemsCodePage_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("kao");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QByteArray>("written");

    // The expected bytes depend on the system the test runs on, so the same function that picks
    // the encoding of a new file picks them here.
    const bool cp932 = core::newFileEncoding() == core::TextEncoding::Cp932;
    const QByteArray face = cp932 ? QByteArray("\x8A\xE7") : QStringLiteral("顔").toUtf8();
    // replace() changes every "x" in the bytes. That touches the entry alone, since the separator
    // line contains none.
    const QByteArray newFile = newKaoBytes({QStringLiteral("x")}).replace('x', face);
    const QString emoji = QStringLiteral("😀");
    QTest::newRow("none") << false << QByteArray() << QStringLiteral("顔") << newFile;
    QTest::newRow("empty") << true << QByteArray() << QStringLiteral("顔") << newFile;
    // Blank lines hold no entry and no sign of an encoding, so this file is treated like a missing
    // or empty one.
    QTest::newRow("blank lines") << true << QByteArray("\r\n\r\n") << QStringLiteral("顔")
                                 << newFile;
    // One character without a code in the system's code page makes the whole new file UTF-8.
    QTest::newRow("none, a character the code page lacks")
            << false << QByteArray() << emoji << kaoBytes({emoji});
    // The entry is ASCII but the separator is not, so the file already shows its encoding and
    // keeps it. The taken text goes in before the existing entry.
    QTest::newRow("UTF-8 of ASCII entries stays UTF-8")
            << true << kaoBytes({QStringLiteral("a")}) << QStringLiteral("顔")
            << kaoBytes({QStringLiteral("顔"), QStringLiteral("a")});
}

void tst_Startup::newDataFileIsInTheSystemsCodePage()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, kao);
    QFETCH(QString, taken);
    QFETCH(QByteArray, written);
    MainRun run;
    // A missing file and an empty one are separate cases, so nothing is written for the first.
    if (exists)
        run.write("kao.txt", kao);
    frmMain &w = run.start();
    run.fake->clipboard = taken;
    w.commands().take();
    run.close();
    QCOMPARE(run.read("kao.txt"), written);
}

void tst_Startup::readEntriesBindToTheList()
{
    MainRun run;
    const QByteArray sep = sepBytes();
    // Longer than the 100 characters a row of the list holds, so the list and the store can be
    // told apart further down.
    const QByteArray longText = QStringLiteral("顔").repeated(150).toUtf8();
    run.write("kao.txt", crlfLines({"a", sep, "b", "c", sep, sep, longText, sep}));
    FirstSight sight;
    // Must be in place before start(), since the window's first Show happens in there.
    qApp->installEventFilter(&sight);
    frmMain &w = run.start();
    // The first paint may come only after start() has returned, so the event loop is run until it
    // arrives.
    QTRY_VERIFY(sight.rowsAtPaint >= 0);
    qApp->removeEventFilter(&sight);
    // The window is shown, and its list first drawn, with the entries and the first one shown.
    QCOMPARE(sight.rowsAtShow, 4);
    QCOMPARE(sight.rowsAtPaint, 4);
    QCOMPARE(sight.subWindowAtShow, QStringLiteral("a"));
    platform::ListBox *list = w.controls().lstmain;
    QCOMPARE(list->ListCount(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(list->ItemData(i), i);
    QCOMPARE(list->List(1), QStringLiteral("b\r\nc"));
    QCOMPARE(list->List(2), QString());
    // The row shows the first 100 characters; the full 150 are in the store, so an entry must be
    // read from there and not from the list.
    QCOMPARE(list->List(3), QStringLiteral("顔").repeated(100));
    QCOMPARE(w.store().text(3), QStringLiteral("顔").repeated(150));
    QCOMPARE(list->ListIndex(), 0);
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("a"));
}

void tst_Startup::trailingTextIsKeptAside()
{
    MainRun run;
    // "b" has no separator after it, so it is not an entry and will be missing from the rewritten
    // file.
    const QByteArray original = crlfLines({"a", sepBytes(), "b"});
    run.write("kao.txt", original);
    run.start();
    // Said once at start-up, naming the copy the close will keep.
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QVERIFY(run.fake->msgBoxes[0].prompt.contains(QFileInfo(run.keptCopy("backup")).fileName()));
    run.close();
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    // The rewritten file holds the complete entry only; the copy compared below holds every byte
    // of the original, "b" included.
    QCOMPARE(run.read("kao.txt"), crlfLines({"a", sepBytes()}));
    const QStringList kept = QDir(run.dir.path()).entryList({QStringLiteral("kao.backup-*.txt")});
    QCOMPARE(kept.size(), 1);
    QFile f(run.dir.filePath(kept.first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), original);
}

void tst_Startup::unreadableDataFileIsMovedAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a directory") << QStringLiteral("directory");
    QTest::newRow("a broken link") << QStringLiteral("brokenlink");
}

void tst_Startup::unreadableDataFileIsMovedAside()
{
    QFETCH(QString, kind);
    MainRun run;
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir(run.dir.path()).mkdir(QStringLiteral("kao.txt")));
    else {
#ifdef Q_OS_WIN
        QSKIP("a link made by QFile::link on Windows is a shortcut file, not a link");
#endif
        QVERIFY(QFile::link(run.dir.filePath(QStringLiteral("nowhere")), run.path("kao.txt")));
    }

    frmMain &w = run.start();
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    const QString aside = QFileInfo(run.keptCopy("unreadable")).fileName();
    QVERIFY(run.fake->msgBoxes[0].prompt.contains(aside));
    QCOMPARE(w.controls().lstmain->ListCount(), 0);

    run.close();
    QCOMPARE(run.read("kao.txt"), QByteArray());
    const QFileInfo moved(run.dir.filePath(aside));
    // exists() follows a link and is false for a broken one, so isSymLink() is needed to find that
    // the link itself was moved.
    QVERIFY(moved.exists() || moved.isSymLink());
}

void tst_Startup::bytesOfNeitherEncodingAreKept()
{
    MainRun run;
    // 0x8540 has no character; the trail byte 0x40 is '@'.
    const QByteArray sepCp932 = *core::cp932::encode(core::separatorLine());
    // Three entries: a valid one, one with the code 0x8540, and a lone lead byte 0x82 before the
    // line end. The CR is not taken as the second half of a character, so the third entry still
    // ends there.
    const QByteArray original = "\x82\xA0\r\n" + sepCp932 + "\r\nx\x85\x40\r\n" + sepCp932
            + "\r\n\x82\r\n" + sepCp932 + "\r\n";
    run.write("kao.txt", original);
    frmMain &w = run.start();
    // Said once, naming the entries and the copy the close keeps.
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    const QString prompt = run.fake->msgBoxes[0].prompt;
    const QString backup = QFileInfo(run.keptCopy("backup")).fileName();
    QVERIFY2(prompt.contains(backup), qPrintable(prompt));
    // Entries are counted from 1 in the message but from 0 in the store: entry 2 here is text(1)
    // below.
    QVERIFY2(prompt.contains(QStringLiteral("2 番目「x\uFFFD@」、3 番目「\uFFFD」")),
             qPrintable(prompt));
    platform::ListBox *list = w.controls().lstmain;
    QCOMPARE(list->ListCount(), 3);
    // The unreadable byte is held as the lone surrogate 0xDC00 + 0x85 = 0xDC85. Valid text has no
    // such unit, so the close can turn it back into the byte 0x85; storing U+FFFD instead would
    // lose which byte it was.
    QCOMPARE(w.store().text(1), QStringLiteral("x") + QChar(0xDC85) + u'@');

    // Copied, the byte is U+FFFD; the caption shows the same.
    list->setListIndex(1);
    w.commands().copy();
    QCOMPARE(run.fake->clipboard, QStringLiteral("x\uFFFD@"));

    run.close();
    QCOMPARE(run.read("kao.txt"), original);
    QFile kept(run.dir.filePath(backup));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), original);
}

void tst_Startup::failedSaveOffersRetry()
{
    MainRun run;
    // A directory where the settings file should go: its save can only fail.
    QVERIFY(QDir(run.dir.path()).mkdir(QStringLiteral("mofunekao.ini")));
    run.start();
    // The first answer makes the close try again and the second gives up: two attempts, two
    // messages.
    run.fake->msgBoxAnswers = {platform::vbRetry, platform::vbCancel};
    run.close();
    // The data file is written although the settings file cannot be.
    QCOMPARE(run.read("kao.txt"), QByteArray());
    QCOMPARE(run.fake->msgBoxes.size(), 2);
    for (const auto &box : run.fake->msgBoxes) {
        QVERIFY(box.prompt.contains(QStringLiteral("mofunekao.ini")));
        QCOMPARE(box.buttons, platform::vbRetryCancel | platform::vbExclamation);
    }
    QVERIFY(QFileInfo(run.path("mofunekao.ini")).isDir());
}

void tst_Startup::secondCloseDuringTheYield()
{
    MainRun run;
    run.write("kao.txt", kaoBytes({QStringLiteral("a")}));
    frmMain &w = run.start();
    int nested = 0;
    run.fake->onDoEvents = [&] {
        // Another close request arrives while the data file is still open.
        ++nested;
        // Must not begin a second shut-down. If it did, the data file would be written again and
        // DoEvents called again, and the counts below would not be 1.
        w.close();
        run.fake->clipboard = QStringLiteral("late");
        // The list changes while the file is being written; "late" must not get into it.
        w.commands().take();
    };
    run.close();
    QCOMPARE(nested, 1);
    QCOMPARE(run.fake->doEventsCalls, 1);
    // The first shut-down's file: what the list held when it was written.
    QCOMPARE(run.read("kao.txt"), kaoBytes({QStringLiteral("a")}));
    QCOMPARE(run.read("mofunekao.ini"),
             crlfLines({"7680", "7552.5", "4350", "4095", "600", "False", "False"}));
}

void tst_Startup::closeBeforeTheFirstLayoutWaitsForIt()
{
    MainRun run;
    const QByteArray ini = crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False"});
    run.write("mofunekao.ini", ini);
    // The start-up steps are made one by one instead of through start(), so that the close can be
    // placed between Show and FormFirst.
    run.window = std::make_unique<frmMain>(run.recording, run.files());
    frmMain &w = *run.window;
    qint32 Bunkatsu = 0;
    // Has to run before Show, as it sets up the window from the file. It also fills Bunkatsu,
    // which FormFirst needs afterwards.
    QVERIFY(ModStart::fncReadIni(w, Bunkatsu));
    w.Show();
    // The window manager's close arrives while start-up still waits for the window to settle.
    run.close();
    QVERIFY(!run.exists("kao.txt"));
    QCOMPARE(run.read("mofunekao.ini"), ini);
    // Finishes the first layout, then carries out the close that was waiting; both files are
    // written before it returns.
    w.FormFirst(Bunkatsu);
    QCOMPARE(run.read("mofunekao.ini"),
             crlfLines({"1000", "2000", "6000", "5000", "1500", "True", "False"}));
    QCOMPARE(run.read("kao.txt"), QByteArray());
}

void tst_Startup::outOfMemoryEndsWithoutWriting()
{
    MainRun run;
    run.storeSlots = 0; // no room for the text taken
    frmMain &w = run.start();
    run.fake->clipboard = QStringLiteral("x");
    bool ended = false;
    // The end of the program is an exception here, so the test can go on and look at what was left
    // behind.
    try {
        w.commands().take();
    } catch (const platform::ProgramEnded &) {
        ended = true;
    }
    QVERIFY(ended);
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QCOMPARE(run.fake->msgBoxes[0].prompt, QStringLiteral("7:メモリが不足しています。"));
    QCOMPARE(run.fake->msgBoxes[0].buttons, 16);
    QCOMPARE(run.fake->msgBoxes[0].title, QStringLiteral("System Error"));
    // release() takes the window away from MainRun, so MainRun no longer destroys it;
    // deleteLater() leaves that to the event loop.
    run.window.release()->deleteLater(); // the program is gone: no shut-down runs
    QVERIFY(!run.exists("kao.txt"));
    QVERIFY(!run.exists("mofunekao.ini"));
}

void tst_Startup::hundredThousandEntries()
{
    MainRun run;
    QByteArray kao;
    for (int i = 0; i < 100000; ++i)
        kao += "顔" + QByteArray::number(i) + "\r\n" + sepBytes() + "\r\n";
    run.write("kao.txt", kao);
    frmMain &w = run.start();
    QCOMPARE(w.controls().lstmain->ListCount(), 100000);
    // The last index is above 65535, so an index kept in 16 bits would show up as a wrong number
    // here.
    QCOMPARE(w.controls().lstmain->ItemData(99999), 99999);
    run.close();
    QCOMPARE(run.read("kao.txt"), kao);
}

// The class is declared in a source file, so the code moc makes for Q_OBJECT is included below,
// where the class is already complete.
QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
