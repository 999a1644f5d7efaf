/*
 * Computes a form's position from the screen size: widths 15000 and 5000 give left 5000.
 */
#include "ui/common/FixedPlacement.h"

#include "platform/Form.h"

namespace ui {

void placeByFixedRule(platform::Form &form, QSizeF screen)
{
    form.setTop(float(screen.height() / 2));
    form.setLeft(float(screen.width() / 2 - form.Width() / 2));
}

} // namespace ui
