// mofune_dragsource: --text S | --text-file F | --url PATH | --image PNG, and --at X,Y for the
// window's top-left corner on the screen.

#include "tests/desktop/dragsource/DragSource.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Has to exist before the widget is created and before the parser processes its arguments.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("Text to drag."),
                                  QStringLiteral("text"));
    const QCommandLineOption textFile(QStringLiteral("text-file"),
                                      QStringLiteral("UTF-8 file whose bytes are the text."),
                                      QStringLiteral("path"));
    const QCommandLineOption url(QStringLiteral("url"), QStringLiteral("File to drag as a URL."),
                                 QStringLiteral("path"));
    const QCommandLineOption image(QStringLiteral("image"), QStringLiteral("Picture to drag."),
                                   QStringLiteral("path"));
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("Window position."),
                                QStringLiteral("x,y"), QStringLiteral("0,0"));
    parser.addOptions({text, textFile, url, image, at});
    parser.addHelpOption();
    // Ends the program itself on --help or an unknown option.
    parser.process(app);

    DragSource::Kind kind = DragSource::Kind::Text;
    QString payloadText;
    QUrl payloadUrl;
    QImage payloadImage;
    // The first option found in this order wins: text-file, text, url, image. With both --text and
    // --url, the text is dragged and the URL ignored.
    if (parser.isSet(textFile)) {
        QFile f(parser.value(textFile));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        // The whole file becomes the payload, including a line break at its end.
        payloadText = QString::fromUtf8(f.readAll());
    } else if (parser.isSet(text)) {
        payloadText = parser.value(text);
    } else if (parser.isSet(url)) {
        kind = DragSource::Kind::Url;
        payloadUrl = QUrl::fromLocalFile(parser.value(url));
    } else if (parser.isSet(image)) {
        kind = DragSource::Kind::Image;
        payloadImage = QImage(parser.value(image));
        // QImage reports a failed load only by being null. Stopping here with 2 keeps an empty
        // picture from being dragged.
        if (payloadImage.isNull()) {
            std::fprintf(stderr, "cannot read the picture\n");
            return 2;
        }
    } else {
        // Doesn't return: it prints the help and exits with 2, so the window is never built
        // without a payload.
        parser.showHelp(2);
    }

    DragSource window(kind, payloadText, payloadUrl, payloadImage);
    // "40,60" moves the window to x 40, y 60. A part that isn't a number counts as 0, and anything
    // but two parts leaves the placement to the system.
    const QStringList xy = parser.value(at).split(QLatin1Char(','));
    if (xy.size() == 2)
        window.move(xy[0].toInt(), xy[1].toInt());
    // Shown after the move, so the requested position is already set when the window first
    // appears.
    window.show();
    return app.exec();
}
