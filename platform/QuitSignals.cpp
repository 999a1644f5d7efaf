#include "platform/QuitSignals.h"

#include <QWidget>

namespace platform {

QuitSignals *QuitSignals::s_current = nullptr;

namespace {
bool g_ending = false; // only ever set, on the event loop
} // namespace

bool QuitSignals::isEnding()
{
    return g_ending;
}

QuitSignals *QuitSignals::current()
{
    return s_current;
}

void QuitSignals::setWindow(QWidget *window)
{
    m_window = window;
    // Queued: a close before the event loop runs would end the window but not the program
    // (the quit that the last window's close asks for is lost before exec).
    if (m_pending && m_window)
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
}

void QuitSignals::deliver()
{
    // Before anything hears of it: a box that the close opens must not wait either.
    g_ending = true;
    Q_EMIT requested();
    if (m_window)
        m_window->close();
    else
        m_pending = true;
}

} // namespace platform
