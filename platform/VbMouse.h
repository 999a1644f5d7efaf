#pragma once

// Mouse events of any control in the forms' terms: MouseDown/MouseUp carry the one button
// pressed or released (1 left, 2 right, 4 middle), MouseMove the sum of the buttons held; the
// shift state is 1 Shift, 2 Ctrl, 4 Alt; x and y are twips in the control's own coordinates.
// Moves are reported also while no button is held (mouse tracking is switched on).

#include <QObject>

class QWidget;

namespace platform {

enum MouseButtonCode : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

class VbMouse final : public QObject
{
    Q_OBJECT
public:
    // The mouse events of `w`, installed on first use. For a scroll area (list, text box) the
    // events of its viewport are reported, in the control's coordinates.
    static VbMouse *of(QWidget *w);

Q_SIGNALS:
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int buttons, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit VbMouse(QWidget *w);
    QWidget *m_control;
};

} // namespace platform
