#pragma once

// Qt reads "[*]" in a window title as the place of the window-modified mark and drops it; a
// doubled "[*][*]" shows as one "[*]". https://doc.qt.io/qt-6/qwidget.html#windowTitle-prop

#include <QString>

namespace platform {

// The title to hand to Qt so that the window system shows `text` as it is.
inline QString literalWindowTitle(QString text)
{
    return text.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

} // namespace platform
