#include "platform/QuitSignals.h"

#include <QWidget>

namespace platform {

QuitSignals *QuitSignals::s_current = nullptr;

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
    Q_EMIT requested();
    if (m_window)
        m_window->close();
    else
        m_pending = true;
}

} // namespace platform
