// A form's exact twip geometry, when it raises Resize, its window states, and closing it.

#include "platform/Form.h"

#include <QLabel>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;
using platform::Form;

namespace {

// A hidden form at top 1500, left 3000, with a client area of 4095 by 4350 twips. At 15 twips to
// the pixel that is place (200, 100) and size 273 by 290, and the tests below hold those results
// as literals, so a change here changes what they must expect.
std::unique_ptr<Form> newForm()
{
    auto f = std::make_unique<Form>(u"frmMain"_s);
    f->setTop(1500);
    f->setLeft(3000);
    f->setClientSize(4095, 4350);
    return f;
}

// Gathers the four getters into one value so that a single comparison covers them. The order is
// left, top, width, height, while newForm sets the top first.
QRectF twips(const Form &f)
{
    return QRectF(f.Left(), f.Top(), f.Width(), f.Height());
}

} // namespace

// Each test builds its own form through newForm, so no test depends on what another left behind.
// Spies are mostly connected after the form is exposed, which keeps the Resize of the first
// display out of their counts.
class tst_Form final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exactGeometryRoundTrip_data();
    void exactGeometryRoundTrip();
    void settersRaiseResizeOnClientChange_data();
    void settersRaiseResizeOnClientChange();
    void resizeOnceAtFirstDisplay();
    void realResizeReplacesTheTwips();
    void resizeToTheRoundedSizeKeepsTheTwips();
    void realMoveReplacesTopLeft();
    void minimiseAndRestore();
    void maximiseKeepsTheNormalGeometry();
    void closingRaisesQueryUnload();
    void captionIsShownAsItIs_data();
    void captionIsShownAsItIs();
    void showModalReturnsAfterUnload();
    void mouseMoveOverTheBackgroundOnly();
};

// The rectangles are left, top, width, height in twips, and beside them the pixels they must give.
// The second row fixes the rounding as nearest, not down: 4810 / 15 = 320.67 gives 321, while 1507
// / 15 = 100.47 gives 100.
void tst_Form::exactGeometryRoundTrip_data()
{
    QTest::addColumn<QRectF>("geometry");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("whole pixels") << QRectF(1500, 3000, 4335, 4800) << QRect(100, 200, 289, 320);
    QTest::newRow("between pixels")
            << QRectF(1507, 2992.5f, 4096.25f, 4810) << QRect(100, 200, 273, 321);
    QTest::newRow("odd twips from a settings file")
            << QRectF(2565, 6465, 4365, 5340) << QRect(171, 431, 291, 356);
}

void tst_Form::exactGeometryRoundTrip()
{
    QFETCH(QRectF, geometry);
    QFETCH(QRect, pixels);
    auto f = newForm();
    // The setters take float. The fractions used in the rows, .5 and .25, are exact in a float, so
    // the values can be compared without a tolerance.
    f->setTop(float(geometry.top()));
    f->setLeft(float(geometry.left()));
    f->setHeight(float(geometry.height()));
    f->setWidth(float(geometry.width()));
    // Read before and after Show: displaying the form rounds it to whole pixels, and that rounding
    // must not find its way back into the twips.
    QCOMPARE(twips(*f), geometry);
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QCOMPARE(twips(*f), geometry);
    QCOMPARE(QRect(f->pos(), f->size()), pixels); // no frame on offscreen
    QCOMPARE(f->ScaleWidth(), float(geometry.width()));
    QCOMPARE(f->ScaleHeight(), float(geometry.height()));
}

// The last column is how many Resize events the one setter call must raise. A change of size
// raises one whether the form is shown or hidden; a move, or setting the value already held,
// raises none.
void tst_Form::settersRaiseResizeOnClientChange_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("raised");
    QTest::newRow("width, hidden") << u"width"_s << 5000.f << false << 1;
    QTest::newRow("width, shown") << u"width"_s << 5000.f << true << 1;
    QTest::newRow("height, hidden") << u"height"_s << 4351.f << false << 1;
    QTest::newRow("same width") << u"width"_s << 4095.f << true << 0;
    // 4096 / 15 = 273.07 still rounds to 273 pixels, so the window does not change, yet the event
    // is due because the twips did.
    QTest::newRow("width within the same pixel") << u"width"_s << 4096.f << true << 1;
    QTest::newRow("top") << u"top"_s << 99.f << true << 0;
    QTest::newRow("left") << u"left"_s << 99.f << false << 0;
    QTest::newRow("client size") << u"client"_s << 3000.f << false << 1;
    QTest::newRow("same client size") << u"client"_s << 4095.f << true << 0;
}

void tst_Form::settersRaiseResizeOnClientChange()
{
    QFETCH(QString, setter);
    QFETCH(float, value);
    QFETCH(bool, shown);
    QFETCH(int, raised);
    auto f = newForm();
    if (shown) {
        f->Show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    }
    // Connected after Show, so that the Resize of the first display is not counted. The handler
    // notes the client size it can read at that moment, which shows whether the event comes before
    // or after the new value is stored.
    QList<QSizeF> seen;
    connect(f.get(), &Form::Resize, f.get(),
            [&] { seen.append(QSizeF(f->ScaleWidth(), f->ScaleHeight())); });
    if (setter == u"width")
        f->setWidth(value);
    else if (setter == u"height")
        f->setHeight(value);
    else if (setter == u"top")
        f->setTop(value);
    else if (setter == u"left")
        f->setLeft(value);
    else
        f->setClientSize(value, 4350);
    QCOMPARE(seen.size(), raised);
    if (raised) // synchronously, the new size already in place
        QCOMPARE(seen.first(), QSizeF(f->ScaleWidth(), f->ScaleHeight()));
    QCoreApplication::processEvents(); // what the window system sends back raises nothing more
    QCOMPARE(seen.size(), raised);
}

// The spy is in place before Show here, because the first display is what is counted. Hiding and
// showing again must leave the count at one.
void tst_Form::resizeOnceAtFirstDisplay()
{
    auto f = newForm();
    QSignalSpy resizes(f.get(), &Form::Resize);
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QCoreApplication::processEvents();
    QCOMPARE(resizes.size(), 1);
    f->hide();
    f->Show();
    QCoreApplication::processEvents();
    QCOMPARE(resizes.size(), 1);
}

void tst_Form::realResizeReplacesTheTwips()
{
    auto f = newForm();
    f->setWidth(4096.5f);
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QSignalSpy resizes(f.get(), &Form::Resize);
    // The new size arrives in whole pixels, so the old fraction is lost: 300 * 15 = 4500 and 200 *
    // 15 = 3000 replace 4096.5 and 4350.
    f->resize(300, 200); // as the window manager would
    QCOMPARE(resizes.size(), 1);
    QCOMPARE(f->Width(), 4500.f);
    QCOMPARE(f->Height(), 3000.f);
    QCOMPARE(f->ScaleWidth(), 4500.f);
    QCOMPARE(f->Top(), 1500.f); // the place stays
}

void tst_Form::resizeToTheRoundedSizeKeepsTheTwips()
{
    auto f = newForm();
    f->setWidth(4096.5f); // 273.1 pixels
    f->setHeight(4357.f); // 290.5 pixels
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QCOMPARE(f->size(), QSize(273, 290));
    QSignalSpy resizes(f.get(), &Form::Resize);
    // QWidget::resize to the present size delivers no event, so one is sent by hand to reach the
    // form's handler as well. Neither way may turn 4096.5 into 273 * 15 = 4095.
    QResizeEvent same(QSize(273, 290), QSize(273, 290));
    QCoreApplication::sendEvent(f.get(), &same);
    f->resize(273, 290);
    QCOMPARE(resizes.size(), 0);
    QCOMPARE(f->Width(), 4096.5f);
    QCOMPARE(f->Height(), 4357.f);
}

void tst_Form::realMoveReplacesTopLeft()
{
    auto f = newForm();
    f->setLeft(3007.f); // 200.47 pixels
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QSignalSpy resizes(f.get(), &Form::Resize);
    f->move(200, 100); // where the twips already put it
    QCOMPARE(f->Left(), 3007.f);
    QCOMPARE(f->Top(), 1500.f);
    // A different pixel place does replace the twips: 210 * 15 = 3150 and 120 * 15 = 1800. The
    // size keeps its value and no Resize is raised.
    f->move(210, 120);
    QCOMPARE(f->Left(), 3150.f);
    QCOMPARE(f->Top(), 1800.f);
    QCOMPARE(f->Width(), 4095.f);
    QCOMPARE(resizes.size(), 0);
}

void tst_Form::minimiseAndRestore()
{
    auto f = newForm();
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QList<QSizeF> seen;
    connect(f.get(), &Form::Resize, f.get(),
            [&] { seen.append(QSizeF(f->ScaleWidth(), f->ScaleHeight())); });
    // Minimising raises one Resize, in which the client area reads as 0 by 0.
    f->setWindowState(Form::vbMinimized);
    QCoreApplication::processEvents();
    QCOMPARE(f->WindowState(), int(Form::vbMinimized));
    QCOMPARE(seen, QList<QSizeF>{QSizeF(0, 0)});
    // Set while minimised: kept for the restore.
    f->setTop(1800);
    // Width and top now belong to the geometry kept for the restore, so Top reads back at once
    // while ScaleWidth stays 0.
    f->setWidth(4200);
    QCOMPARE(f->Top(), 1800.f);
    QCOMPARE(f->ScaleWidth(), 0.f);
    f->setWindowState(Form::vbNormal);
    QCOMPARE(f->WindowState(), int(Form::vbNormal));
    // The restored geometry is readable directly after the call. The height was not set while
    // minimised and is still 4350; 4200 / 15 gives the 280 pixels checked at the end.
    QCOMPARE(twips(*f), QRectF(3000, 1800, 4200, 4350));
    QCoreApplication::processEvents();
    QCOMPARE(seen, (QList<QSizeF>{QSizeF(0, 0), QSizeF(4200, 4350)}));
    QCOMPARE(f->size(), QSize(280, 290));
}

void tst_Form::maximiseKeepsTheNormalGeometry()
{
    auto f = newForm();
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QSignalSpy resizes(f.get(), &Form::Resize);
    f->setWindowState(Form::vbMaximized);
    // The window system may answer later, so the size is polled. How many Resize events it causes
    // is left open; at least one is required.
    QTRY_VERIFY(f->size() != QSize(273, 290));
    QCOMPARE(f->WindowState(), int(Form::vbMaximized));
    QVERIFY(resizes.size() >= 1);
    QCOMPARE(f->ScaleWidth(), float(f->width() * 15));
    // While maximised the two kinds of getter part: ScaleWidth follows the real pixels, and Left,
    // Top, Width and Height still give the normal geometry.
    QCOMPARE(twips(*f), QRectF(3000, 1500, 4095, 4350));
    f->setWindowState(Form::vbNormal);
    // At once, before the window system has answered.
    QCOMPARE(twips(*f), QRectF(3000, 1500, 4095, 4350));
    QCOMPARE(f->ScaleWidth(), 4095.f);
    QTRY_COMPARE(f->size(), QSize(273, 290));
    QCOMPARE(twips(*f), QRectF(3000, 1500, 4095, 4350));
}

void tst_Form::closingRaisesQueryUnload()
{
    auto f = newForm();
    f->setCaption(u"もふね顔文字"_s);
    f->Show();
    QSignalSpy unloads(f.get(), &Form::QueryUnload);
    // Closing hides the form but must not delete it: the unique_ptr owns it, and Caption is read
    // afterwards.
    QVERIFY(f->close());
    QCOMPARE(unloads.size(), 1);
    QVERIFY(!f->isVisible());
    QCOMPARE(f->Caption(), u"もふね顔文字"_s); // still readable
}

// In a window title Qt takes "[*]" as the place of its modified mark and a doubled "[*][*]" as one
// literal "[*]". The rows cover a single mark, an even run, an odd run and a mark nested in
// brackets.
void tst_Form::captionIsShownAsItIs_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("Qt's modified mark") << u"(^[*]^)"_s;
    QTest::newRow("two marks in a row") << u"[*][*]"_s;
    QTest::newRow("three marks and a line break") << u"a[*][*][*]\r\nb"_s;
    QTest::newRow("brackets alone") << u"[*[*]*]"_s;
}

// The caption reaches the window system as it is, whatever Qt's title placeholder would do.
void tst_Form::captionIsShownAsItIs()
{
    QFETCH(QString, caption);
    auto f = newForm();
    f->setCaption(caption);
    f->Show();
    QCOMPARE(f->Caption(), caption);
    // Checked first because the next line dereferences it; a widget has no window handle until its
    // native window is made.
    QVERIFY(f->windowHandle());
    QCOMPARE(f->windowHandle()->title(), caption);
}

void tst_Form::showModalReturnsAfterUnload()
{
    auto owner = newForm();
    owner->Show();
    // Declared after its owner so that it is destroyed first. In the other order the owner would
    // delete its child, which lives on the stack.
    Form dialog(u"frmtor"_s, owner.get(), Qt::Dialog);
    dialog.setClientSize(3000, 2000);
    QSignalSpy unloads(&dialog, &Form::QueryUnload);
    bool wasModal = false;
    // The timer can fire only once an event loop runs, which here is the one inside ShowModal. It
    // notes the modal state and then unloads, which is what lets ShowModal return.
    QTimer::singleShot(0, &dialog, [&] {
        wasModal = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        dialog.Unload();
    });
    dialog.ShowModal();
    QVERIFY(wasModal);
    QCOMPARE(unloads.size(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.ScaleWidth(), 3000.f);
}

void tst_Form::mouseMoveOverTheBackgroundOnly()
{
    auto f = newForm();
    auto *label = new QLabel(u"sss"_s, f.get()); // ignores mouse moves: they reach the form
    label->setGeometry(80, 200, 100, 25);
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QSignalSpy moves(f.get(), &Form::MouseMove);
    // Sent to the window, so Qt picks the widget under the point. (90, 205) lies on the label,
    // which spans 80 to 180 across and 200 to 225 down, and the form must stay silent.
    QTest::mouseMove(f->windowHandle(), QPoint(90, 205));
    QCOMPARE(moves.size(), 0);
    QTest::mouseMove(f->windowHandle(), QPoint(10, 20));
    QCOMPARE(moves.size(), 1);
    // No button, no shift state, then the place in twips: 10 * 15 = 150 and 20 * 15 = 300.
    QCOMPARE(moves.first(), (QList<QVariant>{0, 0, 150.f, 300.f}));
}

QTEST_MAIN(tst_Form)
#include "tst_form.moc"
