// The floor of the start-up benchmark: the least a Qt Widgets program does to show one window
// with a Japanese text. The program's start-up time is measured against this one.

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("もふね顔文字"));
    label.setWindowTitle(QStringLiteral("bench_floor"));
    label.show();
    return app.exec();
}
