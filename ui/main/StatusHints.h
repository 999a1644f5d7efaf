#pragma once

// The status line tells what the control under the pointer does: each control with a hint sets
// it on every move over it; a move over the window's own background empties it. Over the list,
// while a filter is active, it shows the filter instead.

class ListFilter;
struct MainControls;
namespace platform {
class Form;
}

// Connect before the drag handlers of the list and the splitter, so the hint comes first.
void installStatusHints(const MainControls &controls, platform::Form &window,
                        const ListFilter &filter);
