#include "WindowSystem.h"

#include <QWidget>
#include <QWindow>

namespace platform::windowsystem {

// Changing the flags of a shown widget recreates its native window (it hides, loses focus and
// moves); setting the flag on the QWindow only changes the window's state.
// https://doc.qt.io/qt-6/qwidget.html#windowFlags-prop
bool setTopmost(QWidget *w, bool on)
{
    if (!w)
        return false;
    QWindow *handle = w->windowHandle();
    if (!handle) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on); // not created yet: nothing to recreate
        return true;
    }
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
    w->overrideWindowFlags(handle->flags());
    return true;
}

bool frameMargins(QWidget *w, QMargins *margins)
{
    QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return false;
    *margins = handle->frameMargins();
    return true;
}

bool estimateFrameMargins(Qt::WindowFlags, QMargins *)
{
    return false; // known once the window is shown
}

} // namespace platform::windowsystem
