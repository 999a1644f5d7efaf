#pragma once

// Keeps the three bands of the main window in step with its size (buttons, the panel with list,
// splitter and sub-window, the bottom row), lets the splitter share the panel's height between
// the list and the sub-window, and hides or shows the sub-window with the splitter. Everything is
// in twips, which the controls read back on the pixel grid.

#include <QtGlobal>

struct MainControls;
namespace platform {
class Form;
}

class PanelLayout final
{
public:
    PanelLayout(MainControls &controls, platform::Form &window)
        : m_controls(controls),
          m_window(window)
    { }

    // Resize of the window: fit the panel and the bottom row to the client area.
    void windowResize();
    // Resize of the panel: fit the widths of its contents, then subLayoutPanel.
    void panelResize();
    void subLayoutPanel();
    // The first layout with the stored sub-window height (below 600 hides the sub-window).
    void firstLayout(qint32 Bunkatsu);
    // The picture button: hide or show the sub-window and the splitter together.
    void toggleSubWindow();

    void splitterDown(int button);
    void splitterMove(int buttons, float y);
    void splitterUp(int button);

    bool isSubWindowShown() const;

private:
    MainControls &m_controls;
    platform::Form &m_window;
};
