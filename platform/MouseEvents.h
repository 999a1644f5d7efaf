#pragma once

// Mouse events of any control in the forms' terms: MouseDown/MouseUp carry the one button
// pressed or released (1 left, 2 right, 4 middle), MouseMove the sum of the buttons held; the
// shift state is 1 Shift, 2 Ctrl, 4 Alt; x and y are twips in the control's own coordinates.
// Moves are reported also while no button is held (mouse tracking is switched on). After a press
// the control keeps the mouse until the release, so moves outside it are reported too. The second
// press of a double-click reports no MouseDown (the control's DblClick stands for it), except on
// buttons, which take it as a press of their own.

#include <QObject>

class QMouseEvent;
class QWidget;

namespace platform {

enum MouseButtonCode : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

// The forms' code of one button (0 for others), of the buttons held, of the shift keys.
int buttonCode(Qt::MouseButton b);
int buttonCodes(Qt::MouseButtons bs);
int shiftCode(Qt::KeyboardModifiers m);
// The forms' key code for a Qt key (13 Enter for Return and Enter, 46 Delete, ...), 0 for a key
// without one.
int keyCode(int qtKey);

class MouseEvents final : public QObject
{
    Q_OBJECT
public:
    // The mouse events of `w`, installed on first use. For a scroll area (list, text box) the
    // events of its viewport are reported, in the control's coordinates.
    static MouseEvents *of(QWidget *w);
    // For a control that reports its own mouse events through report() at the right moment
    // (the list reports MouseDown after its selection moved); installs no event filter.
    static MouseEvents *manual(QWidget *w);
    // Reports `e` of `source` (the control or its viewport) as MouseDown/Move/Up.
    void report(const QMouseEvent *e, const QWidget *source);

Q_SIGNALS:
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int buttons, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MouseEvents(QWidget *w, bool filter);
    QWidget *m_control;
};

} // namespace platform
