#pragma once

// Where a form goes when nothing says otherwise: its top edge at half the screen height, its left
// edge at half the screen width minus half its width (the form hangs below the middle).

namespace platform {
class Form;
}

namespace ui {

void placeByFixedRule(platform::Form &form);

} // namespace ui
