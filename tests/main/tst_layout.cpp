// The panel layout and the splitter, in exact twips.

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
    const QPointF local(5, y);
    QMouseEvent e(type, local, bar->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
}

QRgb colorOf(QWidget *w)
{
    return w->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
}

} // namespace

class tst_Layout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshStart();
    void showingTheSubWindow();
    void eachLayoutRunGivesTheListOneTwipLess();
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
    QCOMPARE(Twips::of(c.picMain)->height(), 3520.0f);
    QCOMPARE(Twips::of(c.lstmain)->height(), 3520.0f);
    QCOMPARE(Twips::of(c.lstmain)->width(), 4095.0f);
    QVERIFY(c.txtSub->isHidden() && c.dLine->isHidden());
    QCOMPARE(Twips::of(c.imgMofune)->top(), 4010.0f);
    QCOMPARE(Twips::of(c.lblHelp)->top(), 4010.0f);
    QCOMPARE(Twips::of(c.lblHelp)->width(), 2880.0f);
    QCOMPARE(Twips::of(c.txtSub)->height(), 600.0f);
}

void tst_Layout::showingTheSubWindow()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    QVERIFY(!c.txtSub->isHidden() && !c.dLine->isHidden());
    QCOMPARE(geo(c.lstmain).height, 2839.0f);
    QCOMPARE(geo(c.dLine).top, 2839.0f);
    QCOMPARE(geo(c.txtSub).top, 2919.0f);
    QCOMPARE(geo(c.txtSub).height, 601.0f);
    QCOMPARE(Twips::of(c.txtSub)->width(), 4095.0f);

    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    QVERIFY(c.txtSub->isHidden() && c.dLine->isHidden());
    QCOMPARE(geo(c.lstmain).height, 3520.0f);
    QCOMPARE(geo(c.txtSub).height, 601.0f); // kept for the next showing
    run.close();
    QVERIFY(run.read("mofunekao.ini").endsWith("\r\n601\r\nFalse\r\nFalse\r\n"));
}

void tst_Layout::eachLayoutRunGivesTheListOneTwipLess()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    w.layout().subLayoutPanel();
    QCOMPARE(geo(c.lstmain).height, 2838.0f);
    QCOMPARE(geo(c.txtSub).height, 602.0f);
}

void tst_Layout::shrinkingAndGrowing()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton); // list 2839, sub-window 601
    // Panel 1500: the list yields first, down to 300... then the sub-window, down to 600.
    w.setHeight(1500 + 830);
    QCOMPARE(Twips::of(c.picMain)->height(), 1500.0f);
    QCOMPARE(geo(c.lstmain).height, 1500.0f - 601 - 80 - 1);
    QCOMPARE(geo(c.txtSub).height, 602.0f);
    w.setHeight(900 + 830);
    QCOMPARE(geo(c.lstmain).height, 300.0f);
    QCOMPARE(geo(c.txtSub).top, 380.0f);
    QCOMPARE(geo(c.txtSub).height, 600.0f); // cut off at the panel's lower edge
    // Growing gives all new room to the list.
    w.setHeight(4000 + 830);
    QCOMPARE(geo(c.txtSub).height, 601.0f);
    QCOMPARE(geo(c.lstmain).height, 4000.0f - 600 - 80 - 1); // one run per size change
}

void tst_Layout::narrowClientLeavesTheStatusLine_data()
{
    QTest::addColumn<float>("clientWidth");
    QTest::addColumn<float>("statusWidth");
    QTest::newRow("wide") << 3000.0f << 1785.0f;
    QTest::newRow("1200: left edge not inside") << 1200.0f << 2880.0f;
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
    QTest::mouseClick(c.imgMofune, Qt::LeftButton); // splitter at 2839 in a panel of 3520
    splitterMouse(c.dLine, QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(colorOf(c.dLine), 0x000000u);
    // Up by 100 pixels: the bar's top follows the pointer's offset from it.
    splitterMouse(c.dLine, QEvent::MouseMove, -100, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(geo(c.dLine).top, 2839.0f - 1500);
    QCOMPARE(geo(c.lstmain).height, 2839.0f); // nothing else moves during the drag
    QCOMPARE(c.lblHelp->text(), QStringLiteral("ドラッグにてサイズ変更可能"));
    splitterMouse(c.dLine, QEvent::MouseButtonRelease, 0, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(colorOf(c.dLine), 0xF5F5F5u);
    QCOMPARE(geo(c.lstmain).height, 1339.0f);
    QCOMPARE(geo(c.txtSub).top, 1419.0f);
    QCOMPARE(geo(c.txtSub).height, 3520.0f - 1339 - 80);
    run.close();
    QVERIFY(run.read("mofunekao.ini").endsWith("\r\n2101\r\nTrue\r\nFalse\r\n"));
}

void tst_Layout::splitterBounds_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<float>("top");
    // Panel 3520, bar 80: accepted strictly between 300 and 3520 - 80 - 600 = 2840.
    QTest::newRow("no move keeps 2839") << 0 << 2839.0f;
    QTest::newRow("to 304 is accepted") << -169 << 2839.0f - 169 * 15;
    QTest::newRow("to 289 is refused") << -170 << 2839.0f;
    QTest::newRow("below the panel's lower room is refused") << 1 << 2839.0f;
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

void tst_Layout::splitterIgnoresOtherButtons()
{
    MainRun run;
    frmMain &w = run.start();
    const MainControls &c = w.controls();
    QTest::mouseClick(c.imgMofune, Qt::LeftButton);
    splitterMouse(c.dLine, QEvent::MouseButtonPress, 0, Qt::RightButton, Qt::RightButton);
    QCOMPARE(colorOf(c.dLine), 0xF5F5F5u);
    splitterMouse(c.dLine, QEvent::MouseMove, -50, Qt::NoButton, Qt::RightButton);
    splitterMouse(c.dLine, QEvent::MouseMove, -50, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(geo(c.dLine).top, 2839.0f);
    splitterMouse(c.dLine, QEvent::MouseButtonRelease, 0, Qt::RightButton, Qt::NoButton);
    QCOMPARE(geo(c.lstmain).height, 2839.0f);
    QCOMPARE(colorOf(c.dLine), 0xF5F5F5u);
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
