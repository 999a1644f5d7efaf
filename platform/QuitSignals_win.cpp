#include "platform/QuitSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <atomic>
#include <functional>

namespace platform {

namespace {

std::function<void()> g_request; // the current object's onSignal

// The end of the Windows session reaches every top-level window. WM_QUERYENDSESSION is answered
// yes without closing, since another program may still cancel the end; WM_ENDSESSION with
// wParam TRUE is the request, carried out before the message returns, since the process may end
// any time after. Answering both here keeps Qt's session manager from closing the window at the
// query already.
// https://learn.microsoft.com/windows/win32/shutdown/wm-endsession
class SessionEndFilter final : public QObject, public QAbstractNativeEventFilter
{
public:
    SessionEndFilter(QObject *parent, std::function<void()> request)
        : QObject(parent),
          m_request(std::move(request))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SessionEndFilter() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        switch (msg->message) {
        case WM_QUERYENDSESSION:
            *result = TRUE;
            return true;
        case WM_ENDSESSION:
            if (msg->wParam && !m_ended) {
                m_ended = true; // the message comes once per top-level window
                m_request();
            }
            *result = 0;
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> m_request;
    bool m_ended = false;
};

// Console control events (Ctrl+C, Ctrl+Break, the console closing, logoff and shut-down for a
// program started from a console) arrive on a thread of their own. The request is posted to the
// event loop and waited for: after a close, logoff or shut-down event the system ends the process
// as soon as the handler returns, and gives it about five seconds.
std::atomic<bool> g_installed{false};
std::atomic<bool> g_earlyRequest{false}; // before a QuitSignals object existed
HANDLE g_done = nullptr;

BOOL WINAPI onConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    QuitSignals *current = QuitSignals::current();
    if (!current) {
        g_earlyRequest = true;
        return TRUE;
    }
    ResetEvent(g_done);
    QMetaObject::invokeMethod(
            current,
            [] {
                g_request();
                SetEvent(g_done);
            },
            Qt::QueuedConnection);
    WaitForSingleObject(g_done, 4000);
    return TRUE;
}

} // namespace

void QuitSignals::install()
{
    if (g_installed.exchange(true))
        return;
    g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    install();
    g_request = [this] { onSignal(); };
    m_listener = new SessionEndFilter(this, g_request);
    m_pending = g_earlyRequest.exchange(false);
    s_current = this;
}

QuitSignals::~QuitSignals()
{
    if (s_current == this)
        s_current = nullptr;
}

void QuitSignals::onSignal()
{
    deliver();
}

} // namespace platform
