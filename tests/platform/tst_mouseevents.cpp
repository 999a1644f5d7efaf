// Mouse events of any control in the forms' codes: buttons, button state, shift state, twips,
// and the mouse held by the control from press to release.

#include "platform/MouseEvents.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using platform::MouseEvents;

namespace {

// A shown window with one control in it and spies on that control's three mouse signals. The
// constructor hands ownership of the control to `top`, and makes a plain QWidget when given null.
// Tests send their events to the window rather than to the control, so Qt itself picks the
// receiving widget.
struct MouseWindow
{
    QWidget top;
    // Declared ahead of the spies because members are built in declaration order and each spy's
    // initializer calls MouseEvents::of(control).
    QWidget *control;
    QSignalSpy downs, moves, ups;
    explicit MouseWindow(QWidget *c = nullptr)
        : control(c ? c : new QWidget),
          downs(MouseEvents::of(control), &MouseEvents::MouseDown),
          moves(MouseEvents::of(control), &MouseEvents::MouseMove),
          ups(MouseEvents::of(control), &MouseEvents::MouseUp)
    {
        control->setParent(&top);
        top.resize(300, 300);
        control->setGeometry(50, 100, 200, 6); // a thin bar, like a splitter
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
    }
    QWindow *window() const { return top.windowHandle(); }
    // Takes a point in the control's own pixels to window pixels; it may lie outside the control.
    // With the default geometry at(10, 2) is (60, 102).
    QPoint at(int x, int y) const { return control->mapTo(&top, QPoint(x, y)); }
};

// One emission as a spy records it: button code or state, shift state, then x and y in twips, 15
// to the pixel.
QList<QVariant> args(int a, int b, float x, float y)
{
    return {a, b, x, y};
}

} // namespace

class tst_MouseEvents final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movesWithoutButtons();
    void buttonCodes_data();
    void buttonCodes();
    void buttonStateIsTheSum();
    void shiftState_data();
    void shiftState();
    void keepsTheMouseUntilRelease();
    void doubleClickSecondPress();
    void scrollAreaReportsItsViewport();
    void childEventsAreNotTheControls();
};

void tst_MouseEvents::movesWithoutButtons()
{
    MouseWindow w;
    // Asking twice must give the same object, or the spies would listen to a different one from
    // later callers.
    QCOMPARE(MouseEvents::of(w.control), MouseEvents::of(w.control));
    QTest::mouseMove(w.window(), w.at(10, 2));
    QCOMPARE(w.moves.size(), 1);
    QCOMPARE(w.moves.first(), args(0, 0, 150.f, 30.f));
}

void tst_MouseEvents::buttonCodes_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("code");
    // The codes are separate bits, so several held buttons can be reported as one sum.
    QTest::newRow("left") << Qt::LeftButton << 1;
    QTest::newRow("right") << Qt::RightButton << 2;
    QTest::newRow("middle") << Qt::MiddleButton << 4;
}

void tst_MouseEvents::buttonCodes()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, code);
    MouseWindow w;
    QTest::mousePress(w.window(), button, {}, w.at(4, 3));
    QTest::mouseMove(w.window(), w.at(5, 3));
    QTest::mouseRelease(w.window(), button, {}, w.at(5, 3));
    QCOMPARE(w.downs, QList<QList<QVariant>>{args(code, 0, 60.f, 45.f)});
    // Only the last move is compared, so a move delivered ahead of the press does not matter. One
    // pixel to the right takes x from 4 * 15 = 60 to 75.
    QCOMPARE(w.moves.last(), args(code, 0, 75.f, 45.f));
    // A release names the button let go, although it is no longer held.
    QCOMPARE(w.ups, QList<QList<QVariant>>{args(code, 0, 75.f, 45.f)});
}

void tst_MouseEvents::buttonStateIsTheSum()
{
    MouseWindow w;
    QTest::mousePress(w.window(), Qt::LeftButton, {}, w.at(4, 3));
    QTest::mousePress(w.window(), Qt::RightButton, {}, w.at(4, 3));
    QTest::mouseMove(w.window(), w.at(6, 3));
    QTest::mouseRelease(w.window(), Qt::RightButton, {}, w.at(6, 3));
    QTest::mouseMove(w.window(), w.at(7, 3));
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, w.at(7, 3));
    QCOMPARE(w.downs.size(), 2);
    QCOMPARE(w.downs.at(1).at(0).toInt(), 2); // the one button pressed, not the state
    QList<int> states;
    for (const auto &m : std::as_const(w.moves))
        states.append(m.at(0).toInt());
    // The last two moves: left and right held give 1 + 2 = 3, and after the right button's release
    // only the left one's 1 remains.
    QCOMPARE(states.mid(states.size() - 2), (QList<int>{3, 1}));
    QCOMPARE(w.ups.at(0).at(0).toInt(), 2);
    QCOMPARE(w.ups.at(1).at(0).toInt(), 1);
}

void tst_MouseEvents::shiftState_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("shift");
    QTest::newRow("none") << Qt::KeyboardModifiers() << 0;
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
    QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier) << 4;
    QTest::newRow("Shift+Ctrl+Alt")
            << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)
            << 7;
    QTest::newRow("Meta is not a shift key") << Qt::KeyboardModifiers(Qt::MetaModifier) << 0;
}

void tst_MouseEvents::shiftState()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, shift);
    MouseWindow w;
    QTest::mouseClick(w.window(), Qt::LeftButton, modifiers, w.at(4, 3));
    QCOMPARE(w.downs.first().at(1).toInt(), shift);
    QCOMPARE(w.ups.first().at(1).toInt(), shift);
}

void tst_MouseEvents::keepsTheMouseUntilRelease()
{
    MouseWindow w;
    QTest::mousePress(w.window(), Qt::LeftButton, {}, w.at(10, 3));
    // Forgets moves delivered up to the press, so that the list below can be compared whole.
    w.moves.clear();
    QTest::mouseMove(w.window(), w.at(10, -40)); // far above the bar
    QTest::mouseMove(w.window(), w.at(230, 60)); // right of and below it
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, w.at(230, 60));
    // Positions stay relative to the control and are not clipped to it: -40 * 15 = -600 above its
    // top edge, and 230 * 15 = 3450 although it is only 200 pixels wide.
    QCOMPARE(w.moves,
             (QList<QList<QVariant>>{args(1, 0, 150.f, -600.f), args(1, 0, 3450.f, 900.f)}));
    QCOMPARE(w.ups, QList<QList<QVariant>>{args(1, 0, 3450.f, 900.f)});
    // Released: moves outside are the window's again.
    QTest::mouseMove(w.window(), w.at(10, -41));
    QCOMPARE(w.moves.size(), 2);
}

void tst_MouseEvents::doubleClickSecondPress()
{
    MouseWindow bar;
    // Sends two presses and two releases, the second press arriving as a double-click event.
    QTest::mouseDClick(bar.window(), Qt::LeftButton, {}, bar.at(4, 3));
    QCOMPARE(bar.downs.size(), 1); // the second press stands for the DblClick
    QCOMPARE(bar.ups.size(), 2);

    // Lets the double-click interval run out, so that the first press on the button is not paired
    // with the clicks on the bar.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    MouseWindow button(new QPushButton);
    QSignalSpy clicked(static_cast<QPushButton *>(button.control), &QPushButton::clicked);
    QTest::mouseDClick(button.window(), Qt::LeftButton, {}, button.at(4, 3));
    QCOMPARE(button.downs.size(), 2); // a button takes it as a second press
    QCOMPARE(button.ups.size(), 2);
    // The button's own click handling must still work while its mouse events are being reported.
    QCOMPARE(clicked.size(), 2);
}

void tst_MouseEvents::scrollAreaReportsItsViewport()
{
    auto *edit = new QPlainTextEdit;
    MouseWindow w(edit);
    // Replaces the thin bar's geometry, which would leave no room for a point 30 pixels down.
    edit->setGeometry(50, 100, 200, 150);
    QVERIFY(edit->viewport()->hasMouseTracking());
    const QPoint inViewport(20, 30);
    const QPoint inControl = edit->viewport()->mapTo(edit, inViewport);
    QVERIFY(inControl != inViewport); // the frame lies between
    QTest::mouseMove(w.window(), edit->viewport()->mapTo(&w.top, inViewport));
    QCOMPARE(w.moves.size(), 1);
    // The viewport receives the event, but the position is reported from the control's corner:
    // with a frame of 1 pixel, (20, 30) becomes (21, 31), hence 315 and 465 twips.
    QCOMPARE(w.moves.first(), args(0, 0, inControl.x() * 15.f, inControl.y() * 15.f));
}

void tst_MouseEvents::childEventsAreNotTheControls()
{
    auto *panel = new QWidget;
    MouseWindow w(panel);
    panel->setGeometry(50, 100, 200, 150);
    auto *child = new QWidget(panel); // no mouse tracking: its free moves bubble up
    child->setGeometry(10, 10, 50, 50);
    // A child added to a parent that is already visible stays hidden until shown, and a hidden one
    // would let the move through to the panel.
    child->show();
    QTest::mouseMove(w.window(), w.at(20, 20));
    QCOMPARE(w.moves.size(), 0);
    // Outside the child's 10 to 59 pixel square, so this move is the panel's own.
    QTest::mouseMove(w.window(), w.at(100, 100));
    QCOMPARE(w.moves.size(), 1);
}

QTEST_MAIN(tst_MouseEvents)
#include "tst_mouseevents.moc"
