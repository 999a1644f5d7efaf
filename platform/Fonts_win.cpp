#include "platform/Fonts.h"

namespace platform {

// The forms' fonts are Windows' own: a Japanese Windows has them, and elsewhere Windows' font
// mapper picks a Japanese font of its own.
void installJapaneseFontSubstitutes() { }

} // namespace platform
