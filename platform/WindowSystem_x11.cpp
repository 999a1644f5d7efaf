#include "WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform::windowsystem {

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Reads up to `count` 32-bit values of a property; the number read.
int cardinals(xcb_connection_t *c, xcb_window_t win, xcb_atom_t prop, xcb_atom_t type,
              quint32 *out, int count)
{
    if (prop == XCB_ATOM_NONE)
        return 0;
    const auto cookie = xcb_get_property(c, 0, win, prop, type, 0, uint32_t(count));
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    int n = 0;
    if (reply && reply->type == type && reply->format == 32) {
        n = qMin(int(xcb_get_property_value_length(reply) / 4), count);
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply));
        for (int i = 0; i < n; ++i)
            out[i] = v[i];
    }
    std::free(reply);
    return n;
}

// An EWMH window manager announces itself on the root window.
bool windowManagerRuns(xcb_connection_t *c, xcb_window_t root)
{
    quint32 check = 0;
    return cardinals(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, &check, 1) == 1
        && check != 0;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : xcb_window_t(XCB_NONE);
}

} // namespace

// Changing the flags of a shown widget with QWidget::setWindowFlag recreates its X window (the
// window hides, loses focus and moves by its frame). Setting the flag on the QWindow only sends
// the _NET_WM_STATE_ABOVE request; the widget's copy of the flags is kept in step by hand.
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
    return true;
}

bool frameMargins(QWidget *w, QMargins *margins)
{
    QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return false;
    xcb_connection_t *c = connection();
    if (!c) { // not on xcb
        *margins = handle->frameMargins();
        return true;
    }
    quint32 ext[4] = {0, 0, 0, 0}; // left, right, top, bottom
    if (cardinals(c, xcb_window_t(handle->winId()), atom(c, "_NET_FRAME_EXTENTS"),
                  XCB_ATOM_CARDINAL, ext, 4) == 4) {
        *margins = QMargins(int(ext[0]), int(ext[2]), int(ext[1]), int(ext[3]));
        return true;
    }
    if (!windowManagerRuns(c, rootOf(c))) {
        *margins = QMargins();
        return true;
    }
    return false;
}

} // namespace platform::windowsystem
