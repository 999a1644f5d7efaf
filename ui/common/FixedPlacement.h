#pragma once

// Where a form goes when nothing says otherwise: its top edge at half the screen height, its left
// edge at half the screen width minus half its width (the form hangs below the middle).

#include <QSizeF>

namespace platform {
class Form;
}

namespace ui {

// `screen`: the screen size in twips.
void placeByFixedRule(platform::Form &form, QSizeF screen);

} // namespace ui
