#include "resources/BuiltInImages.h"

namespace {
#include "BuiltInImages.inc"

QImage wrap(const quint32 *pixels, int width, int height)
{
    // The pixels stay where they are; a QImage made over constant data copies on a change.
    return QImage(reinterpret_cast<const uchar *>(pixels), width, height, width * 4,
                  QImage::Format_ARGB32);
}

} // namespace

namespace resources {

QImage programIcon()
{
    return wrap(kProgramIconPixels, kProgramIconWidth, kProgramIconHeight);
}

QImage pictureButton()
{
    return wrap(kPictureButtonPixels, kPictureButtonWidth, kPictureButtonHeight);
}

QImage dragCursor()
{
    return wrap(kDragCursorPixels, kDragCursorWidth, kDragCursorHeight);
}

} // namespace resources
