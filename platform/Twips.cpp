/*
 * Holds a widget's geometry in twips and puts the widget on the nearest pixels. Twips::of finds or
 * creates the child object that keeps the values; the setters pass new ones through readBack,
 * store them and end in apply, which moves the widget. Width and height go through setGeometry, so
 * resized is emitted only once the widget has its new geometry.
 */
#include "platform/Twips.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

double roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode rounds halves to even
}

double twipsPerPixel(double logicalDpi)
{
    return logicalDpi > 0 ? 1440.0 / logicalDpi : 15.0;
}

double twipsPerPixel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return twipsPerPixel(screen ? screen->logicalDotsPerInch() : 96.0);
}

int twipsToPixels(double twips)
{
    return qRound(twips / twipsPerPixel());
}

float onPixelGrid(double twips)
{
    // At 15 twips per pixel, 100 twips is 6.67 pixels, rounds to 7 and gives 105.
    return float(twipsToPixels(twips) * twipsPerPixel());
}

Twips *Twips::of(QWidget *w)
{
    // Direct children only: a nested control's own object bears the same name.
    if (auto *t = w->findChild<Twips *>(QStringLiteral("twips"), Qt::FindDirectChildrenOnly))
        return t;
    return new Twips(w);
}

Twips::Twips(QWidget *w) : QObject(w), m_widget(w)
{
    setObjectName(QStringLiteral("twips"));
    const double tpp = twipsPerPixel();
    const QRect g = w->geometry();
    m_left = float(g.x() * tpp);
    m_top = float(g.y() * tpp);
    m_width = float(g.width() * tpp);
    m_height = float(g.height() * tpp);
}

void Twips::readBackOnPixelGrid()
{
    m_pixelGrid = true;
    setGeometry(m_left, m_top, m_width, m_height);
}

float Twips::readBack(float v) const
{
    return m_pixelGrid ? onPixelGrid(v) : v;
}

void Twips::setLeft(float v)
{
    m_left = readBack(v);
    apply();
}

void Twips::setTop(float v)
{
    m_top = readBack(v);
    apply();
}

void Twips::setWidth(float v)
{
    setGeometry(m_left, m_top, v, m_height);
}

void Twips::setHeight(float v)
{
    setGeometry(m_left, m_top, m_width, v);
}

void Twips::setGeometry(float left, float top, float width, float height)
{
    const float oldWidth = m_width, oldHeight = m_height;
    m_left = readBack(left);
    m_top = readBack(top);
    m_width = readBack(width);
    m_height = readBack(height);
    // Compared after readBack: on that grid, going from 100 to 104 stays 105 and raises nothing.
    const bool sizeChanged = m_width != oldWidth || m_height != oldHeight;
    apply();
    if (sizeChanged)
        Q_EMIT resized();
}

void Twips::apply()
{
    const double tpp = twipsPerPixel();
    const auto px = [tpp](float v) { return qRound(double(v) / tpp); };
    // A negative size is clamped for the widget only; the twips held keep it.
    m_widget->setGeometry(px(m_left), px(m_top), std::max(0, px(m_width)),
                          std::max(0, px(m_height)));
}

} // namespace platform
