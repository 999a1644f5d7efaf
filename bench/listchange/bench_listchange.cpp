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
#include "tests/support/RecordingServices.h"
#include "ui/main/frmMain.h"
#include "ui/main/ModStart.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using bench::settle;
using bench::writeData;

namespace {

QPoint rowCenter(platform::ListBox *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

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
                 const QPoint at = list->viewport()->mapTo(&w, rowCenter(list, 0));
                 const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
                 QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
                 QApplication::sendEvent(w.windowHandle(), &enter);
                 QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, {});
                 QApplication::sendEvent(w.windowHandle(), &move);
                 QDropEvent drop(at, actions, &mime, Qt::LeftButton, {});
                 QApplication::sendEvent(w.windowHandle(), &drop);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 15;
    if (args.size() >= 2 && args.first() == u"--repeat") {
        repeat = args.at(1).toInt();
        args = args.mid(2);
    }
    QList<int> sizes;
    for (const QString &a : args)
        sizes.append(a.toInt());
    if (sizes.isEmpty())
        sizes = {1000, 1000000};

    QTemporaryDir dir;
    platform::RecordingServices services;
    const ProgramFiles files(dir.path());

    // Every size's window is open at once and the changes alternate between them, so that the
    // machine's drift falls on all sizes alike.
    std::vector<std::unique_ptr<frmMain>> windows;
    for (int n : sizes) {
        writeData(dir.filePath(u"kao.txt"_s), n);
        windows.push_back(ModStart::Main(services, files));
        windows.back()->resize(400, 600);
        settle(*windows.back());
    }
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
                c.run(w, services);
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
    windows.clear(); // destroyed, not closed: no shut-down, no files written
    return 0;
}
