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
void restackTopmost(QWidget *w, bool on)
{
    if (HWND hwnd = nativeWindow(w))
        SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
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

} // namespace platform::windowsystem
