#pragma once

// When the connection to the display breaks (the X server dies), the window system's plugin ends
// the program with exit(1) from inside the event loop: no close event, no shut-down. What runs
// then is the handlers registered with atexit; this one writes both files from memory through the
// same safe save, without any window, and says what happened on stderr.

class frmMain;
class SingleInstance;

// From now until displayLossNotNeeded(), an exit() that ends the program writes the window's
// files first and gives up the instance lock.
void saveOnDisplayLoss(frmMain *window, SingleInstance *instance);
// The program ends normally: nothing is left to do at exit.
void displayLossNotNeeded();
