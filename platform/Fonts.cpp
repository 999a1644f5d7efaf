/*
 * Builds a QFont from family, size and weight.
 */
#include "platform/Fonts.h"

namespace platform {

QFont formFont(const QString &family, double pointSize, bool bold)
{
    QFont f(family);
    // Takes fractional points; Qt ignores a size of zero or less.
    f.setPointSizeF(pointSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

} // namespace platform
