#pragma once

// The system's polite requests to end (on Unix SIGTERM, SIGINT and SIGHUP: logout, `kill`, Ctrl+C
// in a terminal) close the main window like its close box, so that the shut-down saves both
// files. The close runs on the event loop, never inside the system's handler. One implementation
// file per system is chosen by CMake.

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace platform {

class QuitSignals final : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QWidget *window);
    ~QuitSignals() override;

private:
    void onSignal();

    QWidget *m_window;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
