#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace platform::windowsystem {

bool windowPositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Changing the flags of a shown widget with QWidget::setWindowFlag recreates its native window
// (the window hides, loses focus and moves by its frame). Setting the flag on the QWindow only
// asks the window system to restack it; the widget's copy of the flags is kept in step by hand,
// so that Qt, when it applies the window's flags again, keeps the window where it is.
// https://doc.qt.io/qt-6/qwidget.html#windowFlags-prop
bool setTopmost(QWidget *w, bool on)
{
    if (!w)
        return false;
    QWindow *handle = w->windowHandle();
    if (!handle) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on); // no native window yet: nothing to recreate
        return true;
    }
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
    w->overrideWindowFlags(handle->flags());
    restackTopmost(w, on);
    return true;
}

} // namespace platform::windowsystem
