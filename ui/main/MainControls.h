#pragma once

// The controls of the main window, created at their design places, sizes, captions, colours and
// fonts. The helpers of the main window (layout, commands, drops, hints) work on this set.

#include <QColor>

class QLabel;
class QWidget;

namespace platform {
class CommandButton;
class ListBox;
class TextBox;
class Form;
} // namespace platform

struct MainControls
{
    platform::CommandButton *cmdTou;
    platform::CommandButton *cmdSave;
    platform::CommandButton *cmdDel;
    platform::CommandButton *cmdGet;
    platform::CommandButton *cmdAbout;
    platform::CommandButton *cmdHelp;
    platform::CommandButton *cmdWindow;
    QWidget *picMain;
    platform::ListBox *lstmain;
    QWidget *dLine;
    platform::TextBox *txtSub;
    platform::CommandButton *imgMofune;
    QLabel *lblHelp;
};

// Builds every control of the main window's design layout inside `form`.
MainControls buildMainControls(platform::Form *form);
