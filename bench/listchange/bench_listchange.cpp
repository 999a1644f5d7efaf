// One list change at several list sizes in one process: each of the main window's commands that
// change the list or the store, timed from the event to the end of the repaint it causes (the
// frame the user waits for). The runner compares the sizes with each other. Not a test.
//
//   bench_listchange [--repeat R] [entries...]     default: 1000 1000000
//
// Prints one line per command and size: "change <name> <entries> <median ms> <max ms>".

#include "bench/support/WindowBench.h"
#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"
#include "tests/main/MainTestSupport.h"
#include "tests/support/RecordingServices.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using bench::settle;

namespace {

struct Change
{
    const char *name;
    std::function<void(frmMain &, platform::RecordingServices &)> run;
};

QList<Change> changes()
{
    return {
            {"Delete-key",
             [](frmMain &w, platform::RecordingServices &) {
                 QTest::keyClick(w.controls().lstmain, Qt::Key_Delete);
             }},
            {"del-button",
             [](frmMain &w, platform::RecordingServices &) { w.controls().cmdDel->click(); }},
            {"G-at-top",
             [](frmMain &w, platform::RecordingServices &s) {
                 s.clipboard = u"（＾ω＾）クリップボード"_s;
                 w.controls().cmdGet->click();
             }},
            {"drop-at-top",
             [](frmMain &w, platform::RecordingServices &) {
                 platform::ListBox *list = w.controls().lstmain;
                 QMimeData mime;
                 mime.setText(u"（´・ω・｀）落とした"_s);
                 dropOn(list->viewport(), rowCenter(list, 0), &mime);
             }},
            {"new-at-top",
             [](frmMain &w, platform::RecordingServices &) {
                 // What 新 does once its dialog returns a text.
                 w.commands().addAtSelection(u"（・∀・）新規"_s);
             }},
            {"drag-reorder",
             [](frmMain &w, platform::RecordingServices &) {
                 platform::ListBox *list = w.controls().lstmain;
                 QWidget *vp = list->viewport();
                 QTest::mousePress(vp, Qt::LeftButton, {}, rowCenter(list, 0));
                 QTest::mouseMove(vp, rowCenter(list, 1));
                 QTest::mouseMove(vp, rowCenter(list, 2));
                 QTest::mouseRelease(vp, Qt::LeftButton, {}, rowCenter(list, 2));
             }},
            {"save-button",
             [](frmMain &w, platform::RecordingServices &) {
                 w.controls().txtSub->setText(u"（＾＿＾）上書き"_s);
                 w.controls().cmdSave->click();
             }},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(app.arguments().mid(1));
    const int repeat = options.repeat;
    const QList<int> &sizes = options.sizes;

    // Every size's window is open at once and the changes alternate between them, so that the
    // machine's drift falls on all sizes alike.
    bench::OpenWindows run(sizes);
    std::vector<std::unique_ptr<frmMain>> &windows = run.windows;
    const QList<Change> all = changes();
    for (const Change &c : all) {
        std::vector<std::vector<double>> ms(size_t(sizes.size()));
        for (int r = 0; r < repeat + 1; ++r) {
            for (qsizetype s = 0; s < sizes.size(); ++s) {
                frmMain &w = *windows[size_t(s)];
                w.controls().lstmain->setListIndex(0);
                settle(w);
                QElapsedTimer t;
                t.start();
                c.run(w, run.services);
                settle(w);
                if (r > 0) // the first round warms up
                    ms[size_t(s)].push_back(double(t.nsecsElapsed()) / 1e6);
            }
        }
        for (qsizetype s = 0; s < sizes.size(); ++s) {
            std::vector<double> v = ms[size_t(s)];
            std::sort(v.begin(), v.end());
            std::printf("change %s %d %.3f %.3f\n", c.name, sizes[s], v[v.size() / 2], v.back());
        }
        std::fflush(stdout);
    }
    return 0;
}
