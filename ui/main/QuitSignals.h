#pragma once

// SIGTERM, SIGINT and SIGHUP are a polite request to end (logout, `kill`, Ctrl+C in a terminal):
// they close the main window like its close box, so that the shut-down saves both files. The
// signal handler only writes a byte to a pipe; the close runs on the event loop.

#include <QObject>

class QSocketNotifier;
class QWidget;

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
