#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace platform::windowsystem {

namespace {

// The native window of `w` when it is a Win32 window (not on the offscreen platform of tests).
HWND nativeWindow(QWidget *w)
{
    QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!handle || QGuiApplication::platformName() != u"windows")
        return nullptr;
    return reinterpret_cast<HWND>(handle->winId());
}

} // namespace

// SetWindowPos changes the z-order alone: the window is neither hidden, moved nor activated.
// Qt's copies of the flag are kept in step first, so that Qt, when it applies the window's flags
// again, keeps the window where it is.
bool setTopmost(QWidget *w, bool on)
{
    if (!w)
        return false;
    QWindow *handle = w->windowHandle();
    if (!handle) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on); // no native window yet
        return true;
    }
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
    w->overrideWindowFlags(handle->flags());
    if (HWND hwnd = nativeWindow(w))
        SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return true;
}

void setEmptyTitle(QWidget *w)
{
    // Qt writes the program's name in place of an empty title.
    if (HWND hwnd = nativeWindow(w))
        SetWindowTextW(hwnd, L"");
}

bool frameMargins(QWidget *w, QMargins *margins)
{
    QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return false;
    *margins = handle->frameMargins();
    return true;
}

bool estimateFrameMargins(Qt::WindowFlags, bool, QMargins *)
{
    return false; // known once the window is shown
}

void requestFrameEstimate(Qt::WindowFlags, bool) { }

// The system draws the frame itself: it is known as soon as the window is shown.
bool frameArrivesAfterShow()
{
    return false;
}

void waitForFrame(QWidget *) { }

void choosePlatform() { } // Qt's windows platform is the only one

bool windowPositionsKnown()
{
    return true;
}

} // namespace platform::windowsystem
