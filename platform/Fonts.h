#pragma once

#include <QFont>

namespace platform {

// Maps the Windows Japanese font names the forms ask for ("ＭＳ ゴシック", fixed-width;
// "ＭＳ Ｐゴシック", proportional) to installed Japanese fonts of the same kind; on Windows the
// names are used as they are. Call once at start-up, before any font is used.
void installJapaneseFontSubstitutes();

// A font of the forms: family name as the forms give it, size in points, bold.
QFont formFont(const QString &family, double pointSize, bool bold = false);

} // namespace platform
