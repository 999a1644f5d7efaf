/*
 * Switches the window between topmost and normal, with the button's bold caption as the state that
 * toggle flips and then reads.
 */
#include "ui/main/StayOnTop.h"

#include "platform/CommandButton.h"
#include "platform/Services.h"

bool StayOnTop::isOn() const
{
    return m_button.isBold();
}

void StayOnTop::toggle()
{
    m_button.setBold(!m_button.isBold());
    const int insertAfter = m_button.isBold() ? platform::HWND_TOPMOST : platform::HWND_NOTOPMOST;
    m_services.setWindowPos(&m_window, insertAfter, 0, 0, 0, 0,
                            platform::SWP_SHOWWINDOW | platform::SWP_NOMOVE | platform::SWP_NOSIZE);
}

bool StayOnTop::fncPauseTopmost()
{
    if (!isOn())
        return false;
    toggle();
    m_paused = true;
    return true;
}

void StayOnTop::resume(bool paused)
{
    // Expects the result of fncPauseTopmost: with false nothing is toggled, so a flag that was off
    // stays off.
    if (paused) {
        m_paused = false;
        toggle();
    }
}

void StayOnTop::reapply()
{
    if (isOn()) {
        toggle();
        toggle();
    }
}
