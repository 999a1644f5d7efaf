#pragma once

// What the user does with the entries: show the selected one in the sub-window, copy it to the
// clipboard, take a new one from the clipboard, delete, overwrite with the sub-window's text, and
// add a text at the selected position. Each does nothing while nothing is selected.

#include <QString>

class KaoCatalogue;
struct MainControls;
namespace platform {
class Form;
class Services;
} // namespace platform

class EntryCommands final
{
public:
    EntryCommands(platform::Services &services, MainControls &controls, KaoCatalogue &catalogue,
                  platform::Form &window)
        : m_services(services),
          m_controls(controls),
          m_catalogue(catalogue),
          m_window(window)
    { }

    void show();
    void copy();
    void take();
    void remove();
    void overwrite();
    // *add at selection*: a new entry at the selected position (0 when none), then selected.
    void addAtSelection(const QString &text);

private:
    platform::Services &m_services;
    MainControls &m_controls;
    KaoCatalogue &m_catalogue;
    platform::Form &m_window;
};

// The first 100 characters of a text, as the caption after a copy shows them.
QString captionOf(const QString &text);
