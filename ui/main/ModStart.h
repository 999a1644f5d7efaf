#pragma once

// Start-up: create and load the main window, apply the settings file (or place the window by the
// fixed rule), fill the list from the data file, select the first entry, show the window and run
// its first layout.

#include "storage/KaoFile.h"
#include "storage/ProgramFiles.h"

#include <QtGlobal>
#include <future>
#include <limits>
#include <memory>

class frmMain;
namespace platform {
class Services;
}

namespace ModStart {

// `early`: kao.txt as read on another thread since the top of main (none: read here).
// `storeSlots`: as for frmMain.
std::unique_ptr<frmMain> Main(platform::Services &services, const ProgramFiles &files,
                              std::future<KaoFile::Read> early = {},
                              qint32 storeSlots = std::numeric_limits<qint32>::max());

// Applies mofunekao.ini line by line; stops at the first line that fails, keeping what the lines
// before it set. Bunkatsu gets line 5 once it has been read and tested. True only when all seven
// lines were applied.
bool fncReadIni(frmMain &window, qint32 &Bunkatsu);

} // namespace ModStart
