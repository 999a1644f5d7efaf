#pragma once

// The per-system part of the desktop services; one implementation file per system is chosen by
// CMake, beside WindowSystem.cpp, which all systems share.

#include <QMargins>
#include <Qt>

class QWidget;

namespace platform::windowsystem {

// Chooses the window system before the application object exists. In a Wayland session that
// also offers an X server (XWayland) the program runs on X: a Wayland client can neither place
// its window nor keep it above others. A platform the user asked for (QT_QPA_PLATFORM) stays.
void choosePlatform();

// Whether the window system tells a window where it stands on the screen. Wayland never does:
// there a window's position reads as the frame's offset from an unknown place.
bool windowPositionsKnown();

// Keeps `w` above other windows or not, without hiding, moving or refocusing it.
bool setTopmost(QWidget *w, bool on);
// The system's part of setTopmost, once Qt's copies of the flag are set on the native window
// `w`: where Qt's flag alone does not restack the window, puts it above others or back among
// them. Only setTopmost calls it.
void restackTopmost(QWidget *w, bool on);

// Gives the shown window `w` an empty title (Qt would put the program's name there).
void setEmptyTitle(QWidget *w);

// The frame the window manager put around the shown window `w`, in pixels. False while it is not
// known yet; a window no manager decorates reports zero margins.
bool frameMargins(QWidget *w, QMargins *margins);

// The frame the window manager will put around a new window with these flags (and a fixed size,
// which some managers frame without resize handles), asked before the window is shown; false
// when it cannot be told beforehand.
bool estimateFrameMargins(Qt::WindowFlags flags, bool fixedSize, QMargins *margins);
// Asks for that frame now without waiting for the answer, so that estimateFrameMargins finds it
// already there when the program has had other work to do meanwhile.
void requestFrameEstimate(Qt::WindowFlags flags, bool fixedSize);

// Whether a shown window's frame is known only later, once the window manager has framed it
// (X11). Where it is not, the frame is known as soon as the window is shown.
bool frameArrivesAfterShow();

// Waits, at most about a second, until the shown window `w` is exposed and its frame known. Only
// window-system events run meanwhile; the user's input waits.
void waitForFrame(QWidget *w);

} // namespace platform::windowsystem
