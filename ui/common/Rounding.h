#pragma once

// The layouts' rounding to whole twips: halves go to the even neighbour, as the forms' CInt does.

#include "platform/Twips.h"

namespace ui {

inline double wholeTwips(double v)
{
    return platform::roundHalfEven(v);
}

} // namespace ui
