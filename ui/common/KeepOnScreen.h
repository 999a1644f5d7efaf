#pragma once

// A window that does not lie wholly on the screens goes onto the nearest one: its size kept, shrunk
// only to that screen's, and moved no further than it takes.

#include <QList>
#include <QRectF>

namespace platform {
class Form;
}

namespace ui {

// `window` and `screens` in twips. The nearest screen is the one the window covers most, or, when
// it covers none, the one closest to it.
QRectF onNearestScreen(const QRectF &window, const QList<QRectF> &screens);

// Moves the form (outer geometry) there when it is not there already.
void keepOnScreens(platform::Form &form, const QList<QRectF> &screens);

} // namespace ui
