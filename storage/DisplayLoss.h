#pragma once

// When the connection to the display breaks (the X server dies), the window system's plugin ends
// the program with exit(1) from inside the event loop: no close event, no shut-down. What runs
// then is the handlers registered with atexit; this one runs the program's last save, which
// writes both files from memory without any window, and says what happened on stderr.

#include <functional>

// From now until displayLossNotNeeded(), an exit() that ends the program runs `lastSave` first.
void saveOnDisplayLoss(std::function<void()> lastSave);
// The program ends normally: nothing is left to do at exit.
void displayLossNotNeeded();
