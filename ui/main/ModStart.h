#pragma once

// Start-up: create and load the main window, apply the settings file (or place the window by the
// fixed rule), fill the list from the data file, select the first entry, show the window and run
// its first layout.

#include "ui/main/KaoFile.h"

#include <QtGlobal>
#include <future>
#include <memory>

class frmMain;

namespace ModStart {

// `early`: kao.txt as read on another thread since the top of main (none: read here).
std::unique_ptr<frmMain> Main(std::future<KaoFile::Read> early = {});

// Applies mofunekao.ini line by line; stops at the first line that fails, keeping what the lines
// before it set. Bunkatsu gets line 5 once it has been read and tested. True only when all seven
// lines were applied.
bool fncReadIni(frmMain &window, qint32 &Bunkatsu);

} // namespace ModStart
