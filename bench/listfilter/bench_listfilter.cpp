// Typing into the list to find entries, at several list sizes in one process: each keystroke
// timed from the key event to the end of the repaint it causes (the frame the user waits for).
// A round types a first character into the whole list, narrows it with two more, widens it
// again with Backspace and shows every entry with Esc. Not a test.
//
//   bench_listfilter [--repeat R] [entries...]     default: 1000 1000000
//
// Prints one line per keystroke and size: "filter <step> <entries> <matches> <median ms> <max ms>",
// then "memory <entries> <filter bytes> <store text bytes>": what the filter keeps (the rows in
// view) against the texts of the store.

#include "bench/support/WindowBench.h"
#include "platform/ListBox.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

using bench::settle;

namespace {

void press(platform::ListBox *list, int key, const QString &text)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(list, &e);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(list, &up);
}

struct Step
{
    const char *name;
    int key;
    QString text;
};

// ω finds some 40 % of the entries, ω・ some 6 %, ω・ｱ (half-width, folded to あ) fewer still.
const QList<Step> steps{
        {"first-key", Qt::Key_unknown, u"ω"_s}, {"narrow-2", Qt::Key_unknown, u"・"_s},
        {"narrow-3", Qt::Key_unknown, u"ｱ"_s},  {"backspace", Qt::Key_Backspace, u"\b"_s},
        {"esc", Qt::Key_Escape, u"\x1b"_s},
};

} // namespace

int main(int argc, char *argv[])
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(app.arguments().mid(1));
    const int repeat = options.repeat;
    const QList<int> &sizes = options.sizes;
    bench::OpenWindows run(sizes);
    std::vector<std::unique_ptr<frmMain>> &windows = run.windows;

    // ms[size][step]: the rounds alternate between the sizes, so that drift falls on all alike.
    std::vector<std::vector<std::vector<double>>> ms(
            size_t(sizes.size()), std::vector<std::vector<double>>(size_t(steps.size())));
    std::vector<std::vector<int>> matches(size_t(sizes.size()),
                                          std::vector<int>(size_t(steps.size())));
    std::vector<size_t> filterBytes(size_t(sizes.size()));
    for (int r = 0; r < repeat + 1; ++r) {
        for (qsizetype s = 0; s < sizes.size(); ++s) {
            frmMain &w = *windows[size_t(s)];
            platform::ListBox *list = w.controls().lstmain;
            for (qsizetype k = 0; k < steps.size(); ++k) {
                QElapsedTimer t;
                t.start();
                press(list, steps[k].key, steps[k].text);
                settle(w);
                const double elapsed = double(t.nsecsElapsed()) / 1e6;
                if (r > 0) // the first round warms up
                    ms[size_t(s)][size_t(k)].push_back(elapsed);
                matches[size_t(s)][size_t(k)] = list->visibleRowCount();
                filterBytes[size_t(s)] = std::max(
                        filterBytes[size_t(s)], list->shownPositions().capacity() * sizeof(qint32));
            }
        }
    }
    for (qsizetype k = 0; k < steps.size(); ++k) {
        for (qsizetype s = 0; s < sizes.size(); ++s) {
            std::vector<double> v = ms[size_t(s)][size_t(k)];
            std::sort(v.begin(), v.end());
            std::printf("filter %s %d %d %.3f %.3f\n", steps[k].name, sizes[s],
                        matches[size_t(s)][size_t(k)], v[v.size() / 2], v.back());
        }
    }
    for (qsizetype s = 0; s < sizes.size(); ++s) {
        const core::KaoStore &store = windows[size_t(s)]->store();
        qint64 textBytes = 0;
        for (qint32 i = 0; i < store.size(); ++i)
            textBytes += store.view(i).size() * qint64(sizeof(char16_t));
        std::printf("memory %d %zu %lld\n", sizes[s], filterBytes[size_t(s)],
                    static_cast<long long>(textBytes));
    }
    std::fflush(stdout);
    return 0;
}
