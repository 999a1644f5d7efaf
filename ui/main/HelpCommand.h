#pragma once

#include <QString>

class QWidget;
namespace platform {
class Services;
}

// The ? button: the help file beside the program, else the readme page there, else a message.
// Tested on each press, in that order; a file the desktop cannot open is named in a message.
// `programDir`: where the program and its help lie.
void openHelp(platform::Services &s, QWidget *owner, const QString &programDir);
