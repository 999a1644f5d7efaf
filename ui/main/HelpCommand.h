#pragma once

class QWidget;

// The ? button: the help file beside the program, else the readme page there, else a message.
// Tested on each press, in that order.
void openHelp(QWidget *owner);
