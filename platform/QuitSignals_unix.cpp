#include "platform/QuitSignals.h"

#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
// The handler only writes a byte to this pipe; the notifier reads it on the event loop.
int g_fds[2] = {-1, -1};

void onUnixSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &b, 1);
}
} // namespace

void QuitSignals::install()
{
    if (g_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    struct sigaction sa = {};
    sa.sa_handler = onUnixSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    install();
    if (g_fds[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    m_listener = notifier;
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::onSignal);
    s_current = this;
}

QuitSignals::~QuitSignals()
{
    if (s_current == this)
        s_current = nullptr;
    // The program is ending, its files written: a request that comes now (a burst of them
    // during the close) is absorbed, so that the end keeps its own status.
    struct sigaction sa = {};
    sa.sa_handler = SIG_IGN;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    for (int &fd : g_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

SaveInProgress::SaveInProgress(QWidget *window) : m_window(window) { }

SaveInProgress::~SaveInProgress() = default;

void QuitSignals::onSignal()
{
    char buf[16];
    [[maybe_unused]] const ssize_t n = ::read(g_fds[1], buf, sizeof buf);
    deliver();
}

} // namespace platform
