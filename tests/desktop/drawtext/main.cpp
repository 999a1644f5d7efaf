// Draws a text alone, black on white, with the main list's font and wide margins, and writes the
// picture to standard output as a binary PPM: what a list row of that text should show.
// Usage: mofune_drawtext <text>   (run on the display under test, for the same fonts and DPI)

#include "platform/Fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: mofune_drawtext <text>\n", stderr);
        return 2;
    }
    const QString text = QString::fromLocal8Bit(argv[1]);
    platform::installJapaneseFontSubstitutes();
    const QFont font = platform::formFont(QStringLiteral("ＭＳ ゴシック"), 11.25);
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(text) + 40, fm.height() * 3, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(20, fm.height() + fm.ascent()), text);
    }
    std::printf("P6\n%d %d\n255\n", image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::fwrite(image.constScanLine(y), 1, size_t(image.width()) * 3, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
