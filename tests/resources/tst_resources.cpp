// The artwork other code loads by resource path, the help page and the desktop entry: their sizes,
// transparency and texts, which nothing else checks until a user sees them.

#include "resources/BuiltInImages.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

// Loads the images by resource path and checks their size, transparency and colours, and compares
// the compiled-in images with the PNG files they have to match. The help page and the desktop
// entry are not resources: they are read from disk, from paths the build passes in as macros.
// Tests with a _data function run once for each row, so the help page is read and checked as a
// whole again for each text. Tests that need an SVG plugin or a validator program are skipped
// where it is absent.
class tst_resources final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void images_data();
    void images();
    void builtInImages_data();
    void builtInImages();
    void scalableIcon();
    void dragCursors_data();
    void dragCursors();
    void helpPage_data();
    void helpPage();
    void desktopEntry();
};

void tst_resources::images_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // Chooses what the corner pixels must be: fully transparent if true, fully opaque if false.
    QTest::addColumn<bool>("transparentBack");

    // One number gives the row's name, the path and the expected size, so a new icon size needs
    // only an entry in this list.
    for (int n : {16, 32, 48, 64, 128, 256})
        QTest::addRow("app icon %d", n)
                << u":/icons/mofunekao-%1.png"_s.arg(n) << QSize(n, n) << true;
    QTest::newRow("picture button") << u":/images/mofune.png"_s << QSize(71, 20) << false;
    QTest::newRow("drag cursor 32") << u":/cursors/drag-32.png"_s << QSize(32, 32) << true;
    QTest::newRow("drag cursor 16") << u":/cursors/drag-16.png"_s << QSize(16, 16) << true;
}

void tst_resources::images()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, transparentBack);

    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);

    // The corners stand for the whole background. The last pixel is at size - 1, (70, 19) for the
    // 71 by 20 picture; the size check above keeps these points inside the image.
    const QPoint corners[] = {{0, 0},
                              {size.width() - 1, 0},
                              {0, size.height() - 1},
                              {size.width() - 1, size.height() - 1}};
    for (const QPoint &p : corners) {
        const int alpha = qAlpha(image.pixel(p));
        if (transparentBack)
            QCOMPARE(alpha, 0); // the About dialog's grey and the window's back colour show through
        else
            QCOMPARE(alpha, 255);
    }
}

void tst_resources::builtInImages_data()
{
    QTest::addColumn<QImage>("builtIn");
    QTest::addColumn<QString>("png");

    QTest::newRow("program icon") << resources::programIcon() << u":/icons/mofunekao-32.png"_s;
    QTest::newRow("picture button") << resources::pictureButton() << u":/images/mofune.png"_s;
    QTest::newRow("drag cursor") << resources::dragCursor() << u":/cursors/drag-32.png"_s;
}

void tst_resources::builtInImages()
{
    QFETCH(QImage, builtIn);
    QFETCH(QString, png);

    // The compiled-in pixels are the PNG's, pixel for pixel, alpha included.
    const QImage expected = QImage(png).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    // Both images have to be in this format, where the colour is not multiplied by alpha, for the
    // pixel values to be comparable.
    QCOMPARE(builtIn.format(), QImage::Format_ARGB32);
    // Has to come before the loops, which use the PNG's bounds to read both images.
    QCOMPARE(builtIn.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            QVERIFY2(builtIn.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(u"pixel %1, %2"_s.arg(x).arg(y)));
}

void tst_resources::scalableIcon()
{
    // Qt reads SVG through a plugin that may not be installed, and that is no fault of the icon.
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("no SVG image format plugin");
    const QImage image(u":/icons/mofunekao.svg"_s);
    QVERIFY(!image.isNull());
    // No size is asked for, so this is the size the SVG itself gives.
    QCOMPARE(image.size(), QSize(256, 256));
}

void tst_resources::dragCursors_data()
{
    QTest::addColumn<QString>("path");
    // Counted in pixels from the image's top left corner.
    QTest::addColumn<QPoint>("hotspot");

    QTest::newRow("32 x 32") << u":/cursors/drag-32.png"_s << QPoint(14, 15);
    QTest::newRow("16 x 16") << u":/cursors/drag-16.png"_s << QPoint(4, 8);
}

void tst_resources::dragCursors()
{
    QFETCH(QString, path);
    QFETCH(QPoint, hotspot);

    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());

    // Flat 16-colour style: every pixel fully opaque or fully transparent, few colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            QVERIFY2(qAlpha(px) == 0 || qAlpha(px) == 255,
                     qPrintable(u"semi-transparent pixel at %1, %2"_s.arg(x).arg(y)));
            // Transparent pixels can still carry colour values; only visible ones count towards
            // the limit.
            if (qAlpha(px) == 255)
                colours.insert(px);
        }
    }
    QVERIFY(colours.size() <= 16);

    // The hotspot is the arrow's tip: a single black pixel, the arrow widening below it into a
    // black outline around white.
    const auto at = [&](int dx, int dy) { return image.pixel(hotspot + QPoint(dx, dy)); };
    const QRgb black = qRgba(0, 0, 0, 255);
    const QRgb white = qRgba(255, 255, 255, 255);
    // Offsets are right and down from the hotspot. In the 32 pixel cursor the tip is (14, 15), the
    // row below is black at 14 and 15, and the next is black, white, black at 14 to 16.
    QCOMPARE(at(0, 0), black);
    QVERIFY(at(1, 0) != black);
    QCOMPARE(at(0, 1), black);
    QCOMPARE(at(1, 1), black);
    QCOMPARE(at(0, 2), black);
    QCOMPARE(at(1, 2), white);
    QCOMPARE(at(2, 2), black);
}

void tst_resources::helpPage_data()
{
    QTest::addColumn<QString>("text");

    // The program's own texts, which a user compares with what the program shows.
    QTest::newRow("separator line")
            << u"-----asdfghjデータ区切りです。編集しないでくださいqweert-----"_s;
    QTest::newRow("no help file") << u"helpファイルがありません"_s;
    QTest::newRow("clipboard without text")
            << u"ClipBoardの中身がテキスト形式でないので取得できませんでした。"_s;
    QTest::newRow("drop failed") << u"エラー　：文字列取得失敗しました"_s;
    QTest::newRow("list hint") << u"●クリック＝選択、サブウィンドウ表示　●ダブルクリック＝コピー"_s;
    QTest::newRow("registration caption") << u"もふね顔文字 -登録-"_s;
    // The line break is part of the text, so the page's source has to break at the same place.
    QTest::newRow("registration prompt")
            << u"登録したい文字を入力して\n登録ボタンでリストに追加できます。"_s;
    QTest::newRow("window caption") << u"もふね顔文字 ver1.47"_s;
    QTest::newRow("data file") << u"kao.txt"_s;
    QTest::newRow("settings file") << u"mofunekao.ini"_s;
}

void tst_resources::helpPage()
{
    QFETCH(QString, text);

    // The copy beside the built program is the one the ? button opens.
    QFile file(QStringLiteral(MOFUNE_BUILT_README));
    // Opened without the Text flag, so the bytes are checked as they are, line ends included.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();

    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError() means something only after
    // it.
    const QString page = utf8(bytes);
    QVERIFY(!utf8.hasError());
    // Looked for in the raw bytes, because the decoder drops a leading byte order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(page.contains(u"<meta charset=\"utf-8\">"_s));

    // Works offline: no scripts, nothing fetched from elsewhere.
    static const QRegularExpression external(
            u"<script|<link|<img|<iframe|src\\s*=|url\\s*\\(|@import|https?:"_s,
            QRegularExpression::CaseInsensitiveOption);
    // The pattern is searched in the whole source, so even an address in the visible text fails.
    // The message shows what matched.
    QVERIFY2(!page.contains(external), qPrintable(external.match(page).captured()));

    // Compared with the HTML source, not the rendered page: a tag or an entity inside one of these
    // texts would break the match.
    QVERIFY2(page.contains(text), qPrintable(text));
}

void tst_resources::desktopEntry()
{
    // The Text flag turns CR LF into a plain line feed, which the checks below count on.
    QFile file(QStringLiteral(MOFUNE_DESKTOP_ENTRY));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    const QString entry = QString::fromUtf8(file.readAll());

    // With MultilineOption ^ and $ match at each line. The path has to be absolute and in quotes,
    // which keep a directory with spaces in one argument.
    static const QRegularExpression exec(u"^Exec=\"(/.*)/mofunekao\"$"_s,
                                         QRegularExpression::MultilineOption);
    QVERIFY2(exec.match(entry).hasMatch(), qPrintable(entry));
    // The line feeds on both sides make this a whole line, so a key such as GenericName cannot
    // match.
    QVERIFY(entry.contains(u"\nName=もふね顔文字\n"_s));
    QVERIFY(entry.contains(u"\nIcon=mofunekao\n"_s));

    // Asked for last, so that the checks above have run even where the tool is missing.
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QProcess process;
    process.start(validator, {file.fileName()});
    // False also when the program could not be started; the exit code below is valid only once it
    // has ended.
    QVERIFY(process.waitForFinished());
    QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
}

// QImage and its readers work without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(tst_resources)
#include "tst_resources.moc"
