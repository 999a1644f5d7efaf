#pragma once

// Line ends at the boundary to other programs (clipboard, drops). The entries hold CR LF; the
// programs of some systems use another convention. One implementation file per system is chosen
// by CMake.

#include <QString>

namespace platform::lineends {

// A text leaving the program (the clipboard), in the desktop's convention.
QString toDesktop(const QString &text);
// A text arriving from another program (the clipboard, a drop), in the entries' convention.
QString fromDesktop(const QString &text);

} // namespace platform::lineends
