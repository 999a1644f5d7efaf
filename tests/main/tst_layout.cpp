// The panel layout and the splitter, in twips read back on the pixel grid (15 twips a pixel
// offscreen): the picture button's 350 reads 345, the splitter's 80 reads 75.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using platform::Twips;

namespace {

// Vertical position and size of a widget in twips. The list, the splitter and the sub-window are
// stacked, so these two values are what most checks need.
struct Geometry
{
    float top, height;
};

Geometry geo(QWidget *w)
{
    return {Twips::of(w)->top(), Twips::of(w)->height()};
}

// A mouse event on the splitter with an explicit button state (pixel y in the bar).
void splitterMouse(QWidget *bar, QEvent::Type type, int y, Qt::MouseButton button,
                   Qt::MouseButtons held)
{
    // y counts from the bar's present top edge, and the bar moves during a drag, so the same y in
    // a later event can mean another place in the panel.
    const QPointF local(5, y);
    QMouseEvent e(type, local, bar->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
}

QRgb colorOf(QWidget *w)
{
    // rgb() also carries the alpha byte, which is 0xFF for an opaque colour. The mask removes it
    // so that the tests can compare with plain values such as 0xF5F5F5.
    return w->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
}

} // namespace

// Most tests start from the default window, whose panel is 3525 twips high, and click imgMofune to
// show the sub-window. That gives the list 2850, the splitter 75 and the sub-window 600, the base
// for the figures in the resize and drag tests. Expected values are multiples of 15, because a
// height is read back from whole pixels.
class tst_Layout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshStart();
    void showingTheSubWindow();
    void layoutNeverCreeps_data();
    void layoutNeverCreeps();
    void storedSubWindowHeightSurvivesRestarts_data();
    void storedSubWindowHeightSurvivesRestarts();
    void shrinkingAndGrowing();
    void narrowClientLeavesTheStatusLine_data();
    void narrowClientLeavesTheStatusLine();
    void splitterDrag();
    void splitterBounds_data();
    void splitterBounds();
    void splitterIgnoresOtherButtons();
};

void tst_Layout::freshStart()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QCOMPARE(Twips::of(c.picMain)->width(), 4095.0f);
    QCOMPARE(Twips::of(c.picMain)->height(), 3525.0f); // 4350 - 480 - 345
    QCOMPARE(Twips::of(c.lstmain)->height(), 3525.0f);
    QCOMPARE(Twips::of(c.lstmain)->width(), 4095.0f);
    // isHidden() asks whether the widget itself was hidden, whatever the state of its parents, so
    // it can't be confused by a window that isn't on screen yet.
    QVERIFY(c.txtSub->isHidden() && c.dLine->isHidden());
    // 4015 / 15 is 267.67, which rounds to 268 pixels and reads back as 4020.
    QCOMPARE(Twips::of(c.imgMofune)->top(), 4020.0f); // 4015 on the grid
    QCOMPARE(Twips::of(c.lblHelp)->top(), 4020.0f);
    QCOMPARE(Twips::of(c.lblHelp)->width(), 2880.0f);
    // The hidden sub-window already has its height, which the first showing then uses.
    QCOMPARE(Twips::of(c.txtSub)->height(), 600.0f);
}

void tst_Layout::showingTheSubWindow()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    QVERIFY(!c.txtSub->isHidden() && !c.dLine->isHidden());
    // 3525 - 600 - 75 - 1 = 2849 and 2849 + 75 = 2924 land on 2850 and 2925: the sub-window
    // keeps its 600 and ends at the panel's lower edge.
    QCOMPARE(geo(c.lstmain).height, 2850.0f);
    QCOMPARE(geo(c.dLine).top, 2850.0f);
    QCOMPARE(geo(c.txtSub).top, 2925.0f);
    QCOMPARE(geo(c.txtSub).height, 600.0f);
    QCOMPARE(Twips::of(c.txtSub)->width(), 4095.0f);

    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    QVERIFY(c.txtSub->isHidden() && c.dLine->isHidden());
    QCOMPARE(geo(c.lstmain).height, 3525.0f);
    QCOMPARE(geo(c.txtSub).height, 600.0f); // kept for the next showing
    run.close();
    // The last three lines are the sub-window's height, whether it is shown, and one more flag. It
    // was hidden again before closing, so the second is False, while the height 600 is saved all
    // the same.
    QVERIFY(run.read("mofunekao.ini").endsWith("\r\n600\r\nFalse\r\nFalse\r\n"));
}

void tst_Layout::layoutNeverCreeps_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("layout runs") << QStringLiteral("layout");
    QTest::newRow("window resizes") << QStringLiteral("resize");
    QTest::newRow("hide and show") << QStringLiteral("toggle");
}

// Each run used to give the list one twip less and the sub-window one twip more: 300 window
// resizes moved the splitter up by 18 pixels.
void tst_Layout::layoutNeverCreeps()
{
    // Repeats one action 300 times and expects the same layout as before. An error of a single
    // twip per run is lost in the pixel rounding at first and shows only when it adds up, which is
    // why one repetition wouldn't do.
    QFETCH(QString, how);
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    const float height = w.Height();
    const QRect listAt = c.lstmain->geometry(), lineAt = c.dLine->geometry(),
                subAt = c.txtSub->geometry();
    for (int i = 0; i < 300; ++i) {
        if (how == u"layout") {
            w.layout().subLayoutPanel();
        } else if (how == u"resize") {
            // 150 twips are exactly 10 pixels, so the window comes back to its starting height and
            // any difference left over is from the layout.
            w.setHeight(height + 150);
            w.setHeight(height);
        } else {
            // Two clicks per round, hide and show, so the sub-window is visible again when the
            // loop ends.
            QTest::mouseClick(c.imgMofune, Qt::LeftButton);
            QTest::mouseClick(c.imgMofune, Qt::LeftButton);
        }
    }
    QCOMPARE(geo(c.lstmain).height, 2850.0f);
    QCOMPARE(geo(c.dLine).top, 2850.0f);
    QCOMPARE(geo(c.txtSub).top, 2925.0f);
    QCOMPARE(geo(c.txtSub).height, 600.0f);
    // The rectangles also cover the left edge and the width, which geo() doesn't read.
    QCOMPARE(c.lstmain->geometry(), listAt);
    QCOMPARE(c.dLine->geometry(), lineAt);
    QCOMPARE(c.txtSub->geometry(), subAt);
}

void tst_Layout::storedSubWindowHeightSurvivesRestarts_data()
{
    // Byte arrays, since the values go into the ini file and are compared with it as text, with no
    // number conversion between.
    QTest::addColumn<QByteArray>("windowHeight");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("on the grid") << QByteArray("4500") << QByteArray("1200") << QByteArray("1200");
    // 2800 / 15 is 186.67, so the height lands on 187 pixels, which are 2805 twips. That value is
    // on the grid and must stay the same from then on.
    QTest::newRow("off the grid: its pixel's twips from the first close")
            << QByteArray("4500") << QByteArray("2800") << QByteArray("2805");
    // A window of 1700 leaves the panel roughly 870 twips. With 700 for the sub-window and 75 for
    // the bar, the list would get less than 100, so it is held at 300 and the sub-window drops to
    // 600.
    QTest::newRow("list at its least: the sub-window gets the rest")
            << QByteArray("1700") << QByteArray("700") << QByteArray("600");
}

// The file written at each close is the next start's: line 5 stays as the first close wrote it.
void tst_Layout::storedSubWindowHeightSurvivesRestarts()
{
    QFETCH(QByteArray, windowHeight);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, written);
    MainRun run;
    QByteArray ini = crlfLines({"1500", "3000", windowHeight, "4500", stored, "True", "False"});
    // The first round turns stored into written. The other four start from the file just saved and
    // must reproduce the value, which shows that it has settled.
    for (int i = 0; i < 5; ++i) {
        run.write("mofunekao.ini", ini);
        run.start();
        run.close();
        ini = run.read("mofunekao.ini");
        // Splitting CRLF text at '\r' leaves the '\n' at the front of each following piece, hence
        // the "\n" before the expected value. value(4) yields an empty array if the file has too
        // few lines, so the comparison fails without an index out of range.
        QCOMPARE(ini.split('\r').value(4), "\n" + written);
    }
}

void tst_Layout::shrinkingAndGrowing()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton); // list 2850, sub-window 600
    // Panel 1500: the list yields first, down to 300... then the sub-window, down to 600.
    w.setHeight(1500 + 825);
    QCOMPARE(Twips::of(c.picMain)->height(), 1500.0f);
    QCOMPARE(geo(c.lstmain).height, 825.0f); // 1500 - 600 - 75 - 1 on the grid
    QCOMPARE(geo(c.txtSub).height, 600.0f);
    w.setHeight(900 + 825);
    // 900 - 600 - 75 - 1 would leave the list 224, below its least height, so it stops at 300. The
    // bar follows at 300 and the sub-window at 375, whose 600 reach to 975, 75 beyond the panel.
    QCOMPARE(geo(c.lstmain).height, 300.0f);
    QCOMPARE(geo(c.txtSub).top, 375.0f);
    QCOMPARE(geo(c.txtSub).height, 600.0f); // cut off at the panel's lower edge
    // Growing gives all new room to the list.
    w.setHeight(4005 + 825);
    QCOMPARE(geo(c.txtSub).height, 600.0f);
    // 4005 - 676 is 3329, which lands on 3330. The sub-window stays at 600 although there is room
    // for more.
    QCOMPARE(geo(c.lstmain).height, 3330.0f); // 4005 - 600 - 75 - 1 on the grid
}

void tst_Layout::narrowClientLeavesTheStatusLine_data()
{
    // The status line's width is the client width less 1215: 4095 gives the 2880 of a fresh start
    // and 3000 gives 1785. Rows that expect 2880 are those where the width is left untouched.
    QTest::addColumn<float>("clientWidth");
    QTest::addColumn<float>("statusWidth");
    QTest::newRow("wide") << 3000.0f << 1785.0f;
    QTest::newRow("1200: left edge not inside") << 1200.0f << 2880.0f;
    // Just past the limit of 1200 the width is set again, but 1210 - 1215 is negative, so 0 is the
    // result.
    QTest::newRow("1210: clamped to 0, never below") << 1210.0f << 0.0f;
    QTest::newRow("15: nothing changes") << 15.0f << 2880.0f;
}

void tst_Layout::narrowClientLeavesTheStatusLine()
{
    QFETCH(float, clientWidth);
    QFETCH(float, statusWidth);
    MainRun run;
    frmMain &w = run.start();
    w.setWidth(clientWidth);
    QCOMPARE(Twips::of(w.controls().lblHelp)->width(), statusWidth);
    QVERIFY(w.controls().lblHelp->width() >= 0);
}

void tst_Layout::splitterDrag()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton); // splitter at 2850 in a panel of 3525
    // Pressed 2 pixels below the bar's top, to show in the next step that this offset plays no
    // part.
    splitterMouse(c.dLine, QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(colorOf(c.dLine), 0x000000u);
    // Up by 100 pixels: the bar's top follows the pointer's offset from it.
    splitterMouse(c.dLine, QEvent::MouseMove, -100, Qt::NoButton, Qt::LeftButton);
    // 100 pixels are 1500 twips. Had the grip offset of 2 pixels been subtracted, the bar would
    // have moved by 1530.
    QCOMPARE(geo(c.dLine).top, 2850.0f - 1500);
    QCOMPARE(geo(c.lstmain).height, 2850.0f); // nothing else moves during the drag
    QCOMPARE(c.lblHelp->text(), QStringLiteral("ドラッグにてサイズ変更可能"));
    // The release applies the new position: the list ends where the bar now is, and the sub-window
    // takes the rest, 3525 - 1350 - 75 = 2100. The bar gets its resting colour back.
    splitterMouse(c.dLine, QEvent::MouseButtonRelease, 0, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(colorOf(c.dLine), 0xF5F5F5u);
    QCOMPARE(geo(c.lstmain).height, 1350.0f);
    QCOMPARE(geo(c.txtSub).top, 1425.0f);
    QCOMPARE(geo(c.txtSub).height, 3525.0f - 1350 - 75);
    run.close();
    // The height set by dragging is saved as 2100. The True after it tells that the sub-window was
    // showing at the close.
    QVERIFY(run.read("mofunekao.ini").endsWith("\r\n2100\r\nTrue\r\nFalse\r\n"));
}

void tst_Layout::splitterBounds_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<float>("top");
    // Panel 3525, bar 75: accepted strictly between 300 and 3525 - 75 - 600 = 2850.
    QTest::newRow("no move keeps 2850") << 0 << 2850.0f;
    QTest::newRow("to 2835 is accepted") << -1 << 2835.0f;
    // 169 pixels are 2535 twips, so the top becomes 315, the last grid position above 300. The
    // expression starts with a float because the streamed type must match the column's.
    QTest::newRow("to 315 is accepted") << -169 << 2850.0f - 169 * 15;
    QTest::newRow("to 300 is refused") << -170 << 2850.0f;
    // One pixel down would be 2865, past the limit of 2850, so the bar stays.
    QTest::newRow("below the panel's lower room is refused") << 1 << 2850.0f;
}

void tst_Layout::splitterBounds()
{
    QFETCH(int, dy);
    QFETCH(float, top);
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    splitterMouse(c.dLine, QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
    splitterMouse(c.dLine, QEvent::MouseMove, dy, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(geo(c.dLine).top, top);
    // The last accepted position stays when the pointer goes past a bound.
    splitterMouse(c.dLine, QEvent::MouseMove, -1000, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(geo(c.dLine).top, top);
}

// The bar reacts to the left button alone. A press with the right one must not start a drag, which
// the unchanged colour shows, and its release must not apply a new layout.
void tst_Layout::splitterIgnoresOtherButtons()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    splitterMouse(c.dLine, QEvent::MouseButtonPress, 0, Qt::RightButton, Qt::RightButton);
    QCOMPARE(colorOf(c.dLine), 0xF5F5F5u);
    splitterMouse(c.dLine, QEvent::MouseMove, -50, Qt::NoButton, Qt::RightButton);
    // The left button is among those held here, yet the bar must stay, as the right one is down
    // too and no left press came first.
    splitterMouse(c.dLine, QEvent::MouseMove, -50, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(geo(c.dLine).top, 2850.0f);
    splitterMouse(c.dLine, QEvent::MouseButtonRelease, 0, Qt::RightButton, Qt::NoButton);
    QCOMPARE(geo(c.lstmain).height, 2850.0f);
    QCOMPARE(colorOf(c.dLine), 0xF5F5F5u);
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
