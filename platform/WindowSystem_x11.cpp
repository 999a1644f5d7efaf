#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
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
int cardinals(xcb_connection_t *c, xcb_window_t win, xcb_atom_t prop, xcb_atom_t type, quint32 *out,
              int count)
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

void choosePlatform()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")
        || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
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
                  XCB_ATOM_CARDINAL, ext, 4)
        == 4) {
        *margins = QMargins(int(ext[0]), int(ext[2]), int(ext[1]), int(ext[3]));
        return true;
    }
    if (!windowManagerRuns(c, rootOf(c))) {
        *margins = QMargins();
        return true;
    }
    return false;
}

// Qt's flag already asks the window manager for _NET_WM_STATE_ABOVE.
void restackTopmost(QWidget *, bool) { }

void setEmptyTitle(QWidget *w)
{
    xcb_connection_t *c = connection();
    QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!c || !handle)
        return;
    const auto win = xcb_window_t(handle->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_NAME"),
                        atom(c, "UTF8_STRING"), 8, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
}

// EWMH lets a client ask for the frame of a window it has not mapped yet
// (_NET_REQUEST_FRAME_EXTENTS), so that a form's outer size is right before its first display.
// A small unmapped window of our own is asked, so the form's native window is left alone.
// https://specifications.freedesktop.org/wm-spec/latest/ar01s04.html
bool frameArrivesAfterShow()
{
    return connection() != nullptr; // on xcb; the same build also runs on offscreen
}

void waitForFrame(QWidget *w)
{
    QElapsedTimer timer;
    timer.start();
    QMargins px;
    while (timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QWindow *handle = w->windowHandle();
        if (handle && handle->isExposed() && frameMargins(w, &px))
            break;
        QThread::msleep(2);
    }
    // Let the manager's configure events for the map arrive before the geometry is set again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

namespace {

// What is known of the frame of one kind of window (normal or dialog, resizable or fixed): the
// answer, or the probe window whose answer is still on its way.
struct FrameEstimate
{
    bool known = false;
    QMargins margins;
    xcb_window_t probe = XCB_NONE;
};

FrameEstimate &estimateFor(Qt::WindowFlags flags, bool fixedSize)
{
    static FrameEstimate estimates[4];
    const bool dialog = (flags & Qt::WindowType_Mask) == Qt::Dialog;
    return estimates[int(dialog) * 2 + int(fixedSize)];
}

} // namespace

void requestFrameEstimate(Qt::WindowFlags flags, bool fixedSize)
{
    xcb_connection_t *c = connection();
    FrameEstimate &e = estimateFor(flags, fixedSize);
    if (!c || e.known || e.probe != XCB_NONE)
        return;
    const xcb_window_t root = rootOf(c);
    if (!windowManagerRuns(c, root))
        return;
    const bool dialog = (flags & Qt::WindowType_Mask) == Qt::Dialog;
    const xcb_window_t win = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t type =
            atom(c, dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    if (fixedSize) {
        // WM_SIZE_HINTS with PMinSize | PMaxSize, both 100 × 100.
        quint32 hints[18] = {0x10 | 0x20, 0, 0, 0, 0, 100, 100, 100, 100};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    }
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = win;
    request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(c);
    e.probe = win;
}

bool estimateFrameMargins(Qt::WindowFlags flags, bool fixedSize, QMargins *margins)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    FrameEstimate &e = estimateFor(flags, fixedSize);
    if (!e.known && e.probe == XCB_NONE) {
        if (!windowManagerRuns(c, rootOf(c))) {
            *margins = QMargins();
            return true; // nothing will frame it
        }
        requestFrameEstimate(flags, fixedSize);
    }
    if (e.probe != XCB_NONE) {
        const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
        quint32 ext[4] = {0, 0, 0, 0};
        bool got = false;
        for (int i = 0; i < 100 && !got; ++i) { // at most about 200 ms
            got = cardinals(c, e.probe, extents, XCB_ATOM_CARDINAL, ext, 4) == 4;
            if (!got)
                QThread::msleep(2);
        }
        xcb_destroy_window(c, e.probe);
        xcb_flush(c);
        e.probe = XCB_NONE;
        if (!got)
            return false; // asked again next time
        e.margins = QMargins(int(ext[0]), int(ext[2]), int(ext[1]), int(ext[3]));
        e.known = true;
    }
    *margins = e.margins;
    return e.known;
}

} // namespace platform::windowsystem
