#pragma once

// Twip geometry for child controls: each control keeps its place and size as exact twips
// (single precision) and its widget sits on the nearest pixels. Layout code reads and writes
// twips only, so its results are exact and testable; the pixel grid never feeds back.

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

    void setLeft(float v);
    void setTop(float v);
    // Raises resized() synchronously when the value changes.
    void setWidth(float v);
    void setHeight(float v);
    void setGeometry(float left, float top, float width, float height);

Q_SIGNALS:
    // The control's twip width or height changed (a panel's Resize).
    void resized();

private:
    explicit Twips(QWidget *w);
    void apply();

    QWidget *m_widget;
    float m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

} // namespace platform
