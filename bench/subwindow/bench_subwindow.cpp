// One huge entry in the sub-window's text box: the time to show it and to draw it, each keystroke
// of an edit in its middle (a character, Backspace, Return, Backspace at a cut of a long line)
// until it is drawn, and Text() of the edited text. Build with optimisation. Not a test.
//
//   bench_subwindow [--repeat R] [megabytes]     default: 5 rounds, 100 MB

#include "platform/TextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double medianMs(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.empty() ? 0 : double(ns[ns.size() / 2]) / 1e6;
}

// Runs `step`, then draws the box, and returns how long both took.
qint64 timed(platform::TextBox &box, const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    box.viewport()->repaint();
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 5;
    if (args.size() >= 2 && args.first() == u"--repeat") {
        repeat = args.at(1).toInt();
        args = args.mid(2);
    }
    const qsizetype megabytes = args.isEmpty() ? 100 : args.first().toLongLong();
    const QString line =
            u"顔文字のかおもじ（＾ω＾）とても大きな項目の一行です。あいうえおかきくけこ"_s;
    struct Shape
    {
        const char *name;
        QString text;
    };
    // About `megabytes` MB as UTF-8: lines of 40 Japanese characters, and one line of them.
    const qsizetype lines = megabytes * 1024 * 1024 / (line.size() * 3 + 2);
    std::vector<Shape> shapes;
    shapes.push_back({"lines", (line + u"\r\n"_s).repeated(lines)});
    shapes.push_back({"one line", line.repeated(lines)});

    std::printf("%lld MB as UTF-8, median of %d rounds, ms\n", qlonglong(megabytes), repeat);
    std::printf("%-9s %9s %9s %9s %9s %9s %9s %9s\n", "shape", "setText", "paint", "char",
                "Backsp.", "Return", "BS at cut", "Text()");
    for (const Shape &shape : shapes) {
        std::vector<qint64> set, paint, typed, back, ret, cut, text;
        for (int r = 0; r < repeat; ++r) {
            QWidget top;
            top.resize(640, 400);
            auto *box = new platform::TextBox(u"txtSub"_s, &top);
            box->setGeometry(0, 0, 640, 400);
            top.show();
            QTest::qWaitForWindowExposed(&top);
            QElapsedTimer t;
            t.start();
            box->setText(shape.text);
            set.push_back(t.nsecsElapsed());
            paint.push_back(timed(*box, [] {}));
            const int middle = int(shape.text.size() / 2);
            box->setSelStart(middle - middle % platform::TextBox::longestRow); // at a cut
            box->viewport()->repaint();
            typed.push_back(timed(*box, [box] { QTest::keyClick(box, Qt::Key_X); }));
            back.push_back(timed(*box, [box] { QTest::keyClick(box, Qt::Key_Backspace); }));
            cut.push_back(timed(*box, [box] { QTest::keyClick(box, Qt::Key_Backspace); }));
            ret.push_back(timed(*box, [box] { QTest::keyClick(box, Qt::Key_Return); }));
            t.restart();
            const QString edited = box->Text();
            text.push_back(t.nsecsElapsed());
            if (edited.size() != shape.text.size() + 1) // less one character, and CR LF more
                std::printf("unexpected length %lld\n", qlonglong(edited.size()));
        }
        std::printf("%-9s %9.1f %9.1f %9.2f %9.2f %9.2f %9.2f %9.1f\n", shape.name, medianMs(set),
                    medianMs(paint), medianMs(typed), medianMs(back), medianMs(ret), medianMs(cut),
                    medianMs(text));
    }
    return 0;
}
