#pragma once

// Stay-on-top of the main window. The flag has no variable of its own: it is the bold state of
// the W button's caption, so the button shows it. Every z-order change follows the flag's new
// value.

class QWidget;
namespace platform {
class CommandButton;
class Services;
} // namespace platform

class StayOnTop final
{
public:
    StayOnTop(platform::Services &services, platform::CommandButton &cmdWindow, QWidget &window)
        : m_services(services),
          m_button(cmdWindow),
          m_window(window)
    { }

    bool isOn() const;
    // The user's choice: on, or paused while a dialog is open (what the settings file keeps,
    // also when the program is ended with a dialog open).
    bool isChosen() const { return isOn() || m_paused; }
    // Flips the flag and brings the window's z-order in line with its new value.
    void toggle();
    // Switches stay-on-top off while a dialog is open; true when there was something to pause.
    bool fncPauseTopmost();
    // After the dialog: back on when it was paused.
    void resume(bool paused);
    // At start-up: a stored flag takes effect (two toggles: off, then on).
    void reapply();

private:
    platform::Services &m_services;
    platform::CommandButton &m_button;
    QWidget &m_window;
    bool m_paused = false;
};
