#include "ui/common/FormLook.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace ui {

void setBackColor(QWidget *w, QRgb rgb)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(rgb));
    // Text and background together: a dark theme's light text would vanish on the design's
    // light colours.
    p.setColor(QPalette::WindowText, QColor(kTextColor));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace ui
