/*
 * Turns Qt's mouse and key events into the forms' codes and twips. A MouseEvents object lives as a
 * named child of its control, where of() and manual() find it again. Events reach report() through
 * the event filter or directly from the control, and report() converts them and raises the
 * signals. The filter only watches: the control still handles each event itself.
 */
#include "platform/MouseEvents.h"

#include "platform/Twips.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {

// The object name by which of() and manual() recognise an existing MouseEvents child.
const QString &childName()
{
    static const QString name = QStringLiteral("vbmouse");
    return name;
}

} // namespace

int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    // Buttons without a code give 0, which report() takes as nothing to raise.
    default:
        return 0;
    }
}

// The codes are separate bits: left and middle held together give 1 | 4 = 5.
int buttonCodes(Qt::MouseButtons bs)
{
    return (bs & Qt::LeftButton ? vbLeftButton : 0) | (bs & Qt::RightButton ? vbRightButton : 0)
            | (bs & Qt::MiddleButton ? vbMiddleButton : 0);
}

// Bits again: Shift with Alt gives 1 | 4 = 5.
int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
            | (m & Qt::AltModifier ? 4 : 0);
}

int keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and shiftCode() tells the
    // Shift.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    // Qt numbers the function keys without gaps, so F1 gives 112 and F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // the same codes as ASCII
    return 0;
}

MouseEvents *MouseEvents::of(QWidget *w)
{
    // Only direct children count, or the object of a control nested inside w could be returned.
    // One made by manual() is returned as it is, without a filter: the first call for a widget
    // decides.
    if (auto *m = w->findChild<MouseEvents *>(childName(), Qt::FindDirectChildrenOnly))
        return m;
    return new MouseEvents(w, true);
}

MouseEvents *MouseEvents::manual(QWidget *w)
{
    if (auto *m = w->findChild<MouseEvents *>(childName(), Qt::FindDirectChildrenOnly))
        return m;
    return new MouseEvents(w, false);
}

// The control is the parent, so this object is destroyed with it and m_control stays valid.
MouseEvents::MouseEvents(QWidget *w, bool filter) : QObject(w), m_control(w)
{
    setObjectName(childName());
    w->setMouseTracking(true);
    QWidget *target = w;
    // In a scroll area the viewport receives the mouse events, so it needs tracking and the filter
    // as well.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
        area->viewport()->setMouseTracking(true);
        target = area->viewport();
    }
    if (filter)
        target->installEventFilter(this);
}

void MouseEvents::report(const QMouseEvent *e, const QWidget *source)
{
    QPoint p = e->position().toPoint();
    // Viewport positions are moved into the control: with the viewport at (2, 2), a press at (10,
    // 5) becomes (12, 7). At 15 twips per pixel that is reported as (180, 105).
    if (source != m_control)
        p = source->mapTo(m_control, p);
    const double tpp = twipsPerPixel();
    const float x = float(p.x() * tpp);
    const float y = float(p.y() * tpp);
    const int shift = shiftCode(e->modifiers());
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (const int b = buttonCode(e->button()))
            Q_EMIT MouseDown(b, shift, x, y);
        break;
    case QEvent::MouseButtonDblClick:
        // Qt sends press, release, double-click, release. A button thus reports two MouseDown and
        // two MouseUp, other controls one MouseDown and two MouseUp.
        if (qobject_cast<QAbstractButton *>(m_control))
            if (const int b = buttonCode(e->button()))
                Q_EMIT MouseDown(b, shift, x, y);
        break;
    case QEvent::MouseButtonRelease:
        if (const int b = buttonCode(e->button()))
            Q_EMIT MouseUp(b, shift, x, y);
        break;
    case QEvent::MouseMove:
        // A move has no button of its own, so the held ones are reported, 0 when there are none.
        Q_EMIT MouseMove(buttonCodes(e->buttons()), shift, x, y);
        break;
    default:
        break;
    }
}

bool MouseEvents::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Makes the cast to QWidget below valid.
        if (watched->isWidgetType()) {
            auto *e = static_cast<QMouseEvent *>(event);
            auto *w = static_cast<QWidget *>(watched);
            // A child's event that bubbled up because the child ignored it is not the control's.
            // (During a press the control holds the mouse, so the check is for free moves only.)
            if (e->buttons() == Qt::NoButton && e->type() == QEvent::MouseMove
                && w->childAt(e->position().toPoint()))
                break;
            report(e, w);
        }
        break;
    default:
        break;
    }
    // False lets the event go on to the control, also after it was reported.
    return false;
}

} // namespace platform
