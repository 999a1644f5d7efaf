#pragma once

// The system's polite requests to end (on Unix SIGTERM, SIGINT and SIGHUP: logout, `kill`, Ctrl+C
// in a terminal; on Windows the end of the session and the console's control events) close the
// main window like its close box, so that the shut-down saves both files. The close runs on the
// event loop, never inside the system's handler. Requests are caught from the first line of main;
// one that arrives before the window exists closes it as soon as it is handed over (a form still
// being set up defers that close until it is ready). A request while a message box is open also
// ends the box with its cancel answer. One implementation file per system is chosen by CMake.

#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

class QuitSignals final : public QObject
{
    Q_OBJECT
public:
    // Catches the requests from now on; they wait until a QuitSignals object exists.
    static void install();
    // Delivers the requests on the event loop (needs the application object).
    explicit QuitSignals(QObject *parent = nullptr);
    // The program ends: requests from now on are ignored, so that it ends with its own status.
    ~QuitSignals() override;

    // The window that requests close; a request already received closes it now.
    void setWindow(QWidget *window);

    // The object delivering requests, if any.
    static QuitSignals *current();
    // A request has arrived: the program is ending, and nothing waits for the user any more.
    static bool isEnding();

Q_SIGNALS:
    // A request arrived (raised before the window is closed).
    void requested();

private:
    void onSignal();
    // The part of a request that is the same on every system: tell, then close the window.
    void deliver();

    static QuitSignals *s_current;

    QPointer<QWidget> m_window;
    QObject *m_listener = nullptr; // what hears the system's requests
    bool m_pending = false;
};

// While it lives, the system knows that the program is saving: at a Windows logoff or shut-down
// the end waits for the save and shows why (ShutdownBlockReasonCreate). Elsewhere it does nothing.
class SaveInProgress final
{
public:
    explicit SaveInProgress(QWidget *window);
    ~SaveInProgress();
    SaveInProgress(const SaveInProgress &) = delete;
    SaveInProgress &operator=(const SaveInProgress &) = delete;

private:
    QWidget *m_window;
    bool m_declared = false;
};

} // namespace platform
