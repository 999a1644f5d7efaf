#pragma once

// Twip geometry for child controls: each control keeps its place and size in twips (single
// precision) and its widget sits on the nearest pixels. Layout code reads and writes twips only.
// A control reads back the exact twips it was given, or, where a form asks for it, the twips of
// the pixels it stands on: then a layout that feeds its own results back in (the main window's
// panel gives the list one twip less than the room left, each run) cannot creep.

#include <QObject>

class QWidget;

namespace platform {

// Twips per pixel for a logical DPI (15 at 96 DPI).
double twipsPerPixel(double logicalDpi);
// Twips per pixel of the primary screen.
double twipsPerPixel();
// Pixels for a twip value on the primary screen, rounded to the nearest pixel.
int twipsToPixels(double twips);

// Rounds to the nearest whole number of twips, a half to the even neighbour.
double roundHalfEven(double v);
// The twips of the nearest pixel of the primary screen.
float onPixelGrid(double twips);

class Twips final : public QObject
{
    Q_OBJECT
public:
    // The twip geometry of `w`, created on first use from the widget's pixel geometry.
    static Twips *of(QWidget *w);

    float left() const { return m_left; }
    float top() const { return m_top; }
    float width() const { return m_width; }
    float height() const { return m_height; }

    // From now on every value set reads back as the twips of its nearest pixel, where the
    // widget is; the values held are put on the grid at once.
    void readBackOnPixelGrid();

    void setLeft(float v);
    void setTop(float v);
    // Raises resized() synchronously when the value (as read back) changes.
    void setWidth(float v);
    void setHeight(float v);
    void setGeometry(float left, float top, float width, float height);

Q_SIGNALS:
    // The control's twip width or height changed (a panel's Resize).
    void resized();

private:
    explicit Twips(QWidget *w);
    void apply();
    float readBack(float v) const;

    QWidget *m_widget;
    float m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_pixelGrid = false;
};

} // namespace platform
