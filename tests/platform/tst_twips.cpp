// Twips per pixel, and the twip geometry of a control over its pixel placement: exact, or read
// back on the pixel grid.

#include "platform/Twips.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using platform::Twips;

// Checks the conversion between twips and pixels, then the Twips object that Twips::of() ties to a
// widget. That object holds its own left, top, width and height in twips and places the widget on
// the nearest pixels, so most tests set twips and then compare both sides. Two modes are covered:
// exact values by default, and values snapped to whole pixels after readBackOnPixelGrid(). The
// widget tests count on a screen of 96 dpi, where one pixel is 15 twips.
class tst_Twips final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twipsPerPixel_data();
    void twipsPerPixel();
    void primaryScreen();
    void twipsToPixels_data();
    void twipsToPixels();
    void startsFromPixelsOnce();
    void keepsExactValues();
    void readsBackOnThePixelGrid_data();
    void readsBackOnThePixelGrid();
    void resizedOnlyOnChange_data();
    void resizedOnlyOnChange();
    void negativeSizeIsClampedOnTheWidget();
};

void tst_Twips::twipsPerPixel_data()
{
    // The ratio is 1440 / dpi. At 192 dpi that is 7.5, so the result has to stay fractional.
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("tpp");
    QTest::newRow("96 dpi") << 96.0 << 15.0;
    QTest::newRow("120 dpi") << 120.0 << 12.0;
    QTest::newRow("144 dpi") << 144.0 << 10.0;
    QTest::newRow("192 dpi") << 192.0 << 7.5;
    QTest::newRow("72 dpi") << 72.0 << 20.0;
}

void tst_Twips::twipsPerPixel()
{
    QFETCH(double, dpi);
    QFETCH(double, tpp);
    QCOMPARE(platform::twipsPerPixel(dpi), tpp);
}

// The widget tests below have 15 twips per pixel worked into their numbers, so if this one fails,
// look here before looking at them.
void tst_Twips::primaryScreen()
{
    QCOMPARE(platform::twipsPerPixel(), 15.0); // the offscreen screen is 96 dpi
}

void tst_Twips::twipsToPixels_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("whole pixel") << 4095.0 << 273;
    // 7 / 15 = 0.47 goes to 0 and the next row's 8 / 15 = 0.53 goes to 1.
    QTest::newRow("just under half") << 7.0 << 0;
    QTest::newRow("just over half") << 8.0 << 1;
    QTest::newRow("half rounds away from zero") << 22.5 << 2;
    QTest::newRow("one twip") << 2839.0 << 189;
    // -8 / 15 = -0.53 goes to -1; cutting off the fraction would give 0.
    QTest::newRow("negative") << -8.0 << -1;
}

void tst_Twips::twipsToPixels()
{
    QFETCH(double, twips);
    QFETCH(int, pixels);
    QCOMPARE(platform::twipsToPixels(twips), pixels);
}

void tst_Twips::startsFromPixelsOnce()
{
    QWidget parent;
    auto *w = new QWidget(&parent);
    w->setGeometry(2, 3, 40, 50);
    // The first call reads the widget's pixels, so the geometry has to be set before it: 2, 3, 40
    // and 50 pixels become 30, 45, 600 and 750 twips. Later calls give back the same object.
    Twips *t = Twips::of(w);
    QCOMPARE(t->objectName(), QStringLiteral("twips"));
    QCOMPARE(Twips::of(w), t);
    QCOMPARE(t->left(), 30.f);
    QCOMPARE(t->top(), 45.f);
    QCOMPARE(t->width(), 600.f);
    QCOMPARE(t->height(), 750.f);
    // Later pixel changes do not feed back into the twips.
    w->resize(41, 51);
    // Reading the widget again would give 41 * 15 = 615.
    QCOMPARE(Twips::of(w)->width(), 600.f);
}

void tst_Twips::keepsExactValues()
{
    QWidget parent;
    auto *w = new QWidget(&parent);
    Twips *t = Twips::of(w);
    t->setGeometry(0, 2839, 4095, 601);
    QCOMPARE(t->top(), 2839.f);
    QCOMPARE(t->height(), 601.f);
    QCOMPARE(w->geometry(), QRect(0, 189, 273, 40)); // 2839 / 15 = 189.27, 601 / 15 = 40.07
    t->setHeight(600.5f);
    QCOMPARE(t->height(), 600.5f);
    // 22.5 / 15 = 1.5 puts the widget at pixel 2, which is 30 twips, yet left() still gives the
    // 22.5 that was set.
    t->setLeft(22.5f);
    QCOMPARE(t->left(), 22.5f);
    QCOMPARE(w->x(), 2);
}

void tst_Twips::readsBackOnThePixelGrid_data()
{
    QTest::addColumn<float>("set");
    QTest::addColumn<float>("read");
    QTest::addColumn<int>("pixels");
    QTest::newRow("on the grid") << 600.f << 600.f << 40;
    QTest::newRow("one twip over") << 601.f << 600.f << 40;
    // 2849 / 15 = 189.93 rounds to pixel 190, and 190 * 15 = 2850, so a value can read back larger
    // than it was set.
    QTest::newRow("one twip under") << 2849.f << 2850.f << 190;
    QTest::newRow("half a twip") << 600.5f << 600.f << 40;
    QTest::newRow("half a pixel rounds away from zero") << 22.5f << 30.f << 2;
    QTest::newRow("under half a pixel") << 7.f << 0.f << 0;
    // 80 / 15 = 5.33 rounds to 5 pixels, which read back as 75.
    QTest::newRow("splitter height") << 80.f << 75.f << 5;
}

// Each of the four values reads back as the twips of the pixel the widget is placed on, and
// what is read sets the same place again.
void tst_Twips::readsBackOnThePixelGrid()
{
    QFETCH(float, set);
    QFETCH(float, read);
    QFETCH(int, pixels);
    QWidget parent;
    auto *w = new QWidget(&parent);
    Twips *t = Twips::of(w);
    t->readBackOnPixelGrid();
    // Reads the four values anew at each call, so one lambda serves all three comparisons.
    const auto all = [t] { return QRectF(t->left(), t->top(), t->width(), t->height()); };
    t->setGeometry(set, set, set, set);
    QCOMPARE(all(), QRectF(read, read, read, read));
    QCOMPARE(w->geometry(), QRect(pixels, pixels, pixels, pixels));
    // Back to zero first, so that what the single setters leave cannot be a remainder of the
    // setGeometry() call above.
    t->setGeometry(0, 0, 0, 0);
    t->setLeft(set);
    t->setTop(set);
    t->setWidth(set);
    t->setHeight(set);
    QCOMPARE(all(), QRectF(read, read, read, read));
    t->setGeometry(t->left(), t->top(), t->width(), t->height());
    QCOMPARE(all(), QRectF(read, read, read, read));
    QCOMPARE(w->geometry(), QRect(pixels, pixels, pixels, pixels));
}

void tst_Twips::resizedOnlyOnChange_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<float>("value");
    // How many times resized is expected, not whether it is.
    QTest::addColumn<int>("raised");
    QTest::addColumn<bool>("grid");
    QTest::newRow("same width") << QStringLiteral("width") << 1500.f << 0 << false;
    QTest::newRow("new width") << QStringLiteral("width") << 1501.f << 1 << false;
    QTest::newRow("same height") << QStringLiteral("height") << 900.f << 0 << false;
    // 901 / 15 = 60.07 is still 60 pixels, but without the grid the twips themselves count as the
    // size.
    QTest::newRow("new height, same pixels") << QStringLiteral("height") << 901.f << 1 << false;
    QTest::newRow("left") << QStringLiteral("left") << 15.f << 0 << false;
    QTest::newRow("top") << QStringLiteral("top") << 15.f << 0 << false;
    // For "move" the value is the new left and top; for "both" it is added to the width and the
    // height.
    QTest::newRow("geometry, place only") << QStringLiteral("move") << 30.f << 0 << false;
    // Width and height change in one call, which raises the signal once, not once for each.
    QTest::newRow("geometry, both sizes") << QStringLiteral("both") << 300.f << 1 << false;
    // 908 / 15 = 60.53 rounds to 61 pixels, so the height read back goes from 900 to 915.
    QTest::newRow("grid: new pixel") << QStringLiteral("height") << 908.f << 1 << true;
    QTest::newRow("grid: same pixel") << QStringLiteral("height") << 901.f << 0 << true;
    // 1507 / 15 = 100.47 and 907 / 15 = 60.47 stay at 100 and 60 pixels, so what is read back does
    // not change.
    QTest::newRow("grid: both, same pixels") << QStringLiteral("both") << 7.f << 0 << true;
}

void tst_Twips::resizedOnlyOnChange()
{
    QFETCH(QString, op);
    QFETCH(float, value);
    QFETCH(int, raised);
    QFETCH(bool, grid);
    QWidget parent;
    auto *w = new QWidget(&parent);
    Twips *t = Twips::of(w);
    if (grid)
        t->readBackOnPixelGrid();
    // Set before the connection below, so that this first size is not counted. It is 100 by 60
    // pixels exactly, the same in both modes.
    t->setGeometry(0, 0, 1500, 900);
    QList<QSizeF> seen;
    // The size is read inside the slot, so the list holds what a handler sees at the moment of the
    // signal.
    connect(t, &Twips::resized, t, [&] { seen.append(QSizeF(t->width(), t->height())); });
    if (op == u"width")
        t->setWidth(value);
    else if (op == u"height")
        t->setHeight(value);
    else if (op == u"left")
        t->setLeft(value);
    else if (op == u"top")
        t->setTop(value);
    else if (op == u"move")
        t->setGeometry(value, value, 1500, 900);
    else
        t->setGeometry(0, 0, 1500 + value, 900 + value);
    QCOMPARE(seen.size(), raised);
    if (raised) // raised synchronously, with the new size in place
        QCOMPARE(seen.first(), QSizeF(t->width(), t->height()));
}

void tst_Twips::negativeSizeIsClampedOnTheWidget()
{
    QWidget parent;
    auto *w = new QWidget(&parent);
    Twips *t = Twips::of(w);
    // -210 twips would be -14 pixels. A widget has no negative height and gets 0, while the twip
    // value is kept as it was set.
    t->setGeometry(15, 15, 300, -210);
    QCOMPARE(t->height(), -210.f);
    QCOMPARE(w->geometry(), QRect(1, 1, 20, 0));
}

QTEST_MAIN(tst_Twips)
#include "tst_twips.moc"
