#include "platform/WindowSystem.h"

#include <QWidget>
#include <QWindow>

namespace platform::windowsystem {

void choosePlatform() { }

bool frameMargins(QWidget *w, QMargins *margins)
{
    QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return false;
    *margins = handle->frameMargins();
    return true;
}

void setEmptyTitle(QWidget *) { }

void restackTopmost(QWidget *, bool) { } // Qt's flag is all there is

bool estimateFrameMargins(Qt::WindowFlags, bool, QMargins *)
{
    return false; // known once the window is shown
}

void requestFrameEstimate(Qt::WindowFlags, bool) { }

bool frameArrivesAfterShow()
{
    return false;
}

void waitForFrame(QWidget *) { }

} // namespace platform::windowsystem
