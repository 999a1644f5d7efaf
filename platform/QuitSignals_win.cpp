#include "platform/QuitSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

namespace platform {

namespace {

std::function<void()> g_request; // the current object's onSignal

// The end of the Windows session reaches every top-level window. WM_QUERYENDSESSION already
// means "end now": the close runs before the query is answered, so that both files are written
// (or rescued) while the system still waits, and no box of ours can hold the logoff up; the
// answer is yes. WM_ENDSESSION with wParam TRUE does the same if no query came first. Should
// another program cancel the end after our yes, this program has closed all the same: the user
// loses nothing, the files are written. Answering both here keeps Qt's session manager from
// closing the window on its own.
// https://learn.microsoft.com/windows/win32/shutdown/wm-queryendsession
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
            endOnce();
            *result = TRUE;
            return true;
        case WM_ENDSESSION:
            if (msg->wParam)
                endOnce();
            *result = 0;
            return true;
        default:
            return false;
        }
    }

private:
    void endOnce()
    {
        if (m_ended)
            return; // the messages come once per top-level window
        m_ended = true;
        m_request();
    }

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

// Shown by the system at logoff and shut-down while the save runs; a window with a reason keeps
// the end waiting (up to the system's own limit) instead of being ended at once.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-shutdownblockreasoncreate
SaveInProgress::SaveInProgress(QWidget *window) : m_window(window)
{
    if (!m_window)
        return;
    const std::wstring reason =
            QStringLiteral("もふね顔文字の一覧と設定を保存しています。").toStdWString();
    m_declared =
            ShutdownBlockReasonCreate(reinterpret_cast<HWND>(m_window->winId()), reason.c_str());
}

SaveInProgress::~SaveInProgress()
{
    if (m_declared && m_window)
        ShutdownBlockReasonDestroy(reinterpret_cast<HWND>(m_window->winId()));
}

void QuitSignals::onSignal()
{
    deliver();
}

} // namespace platform
