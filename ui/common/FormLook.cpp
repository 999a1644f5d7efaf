#include "ui/common/FormLook.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace ui {

void setBackColor(QWidget *w, QRgb rgb)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(rgb));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace ui
