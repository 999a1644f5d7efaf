#pragma once

// The artwork the main window shows from its start, as pixels compiled into the program. Read
// from a PNG, each would cost more than it shows: Qt's image reader opens every image format
// plugin installed to ask whether it reads PNG before it takes its own reader.

#include <QImage>

namespace resources {

QImage programIcon(); // icons/mofunekao-32.png
QImage pictureButton(); // images/mofune.png
QImage dragCursor(); // cursors/drag-32.png

} // namespace resources
