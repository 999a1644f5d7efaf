#pragma once

// The status line tells what the control under the pointer does: each control with a hint sets
// it on every move over it; a move over the window's own background empties it.

struct MainControls;
namespace platform {
class Form;
}

// Connect before the drag handlers of the list and the splitter, so the hint comes first.
void installStatusHints(const MainControls &controls, platform::Form &window);
