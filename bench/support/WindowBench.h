#pragma once

// What the in-process benchmarks of the main window share: their command line, the same data
// file at any size, a window a size open at once, and waiting until a change has been drawn.

#include "storage/ProgramFiles.h"
#include "tests/support/RecordingServices.h"
#include "ui/main/frmMain.h"
#include "ui/main/ModStart.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace bench {

// Off screen unless a platform is asked for; before the QApplication.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

struct Options
{
    int repeat = 15;
    QList<int> sizes;
};

// [--repeat R] [entries...]; the sizes 1000 and 1000000 when none is given.
inline Options parseOptions(QStringList args)
{
    Options options;
    if (args.size() >= 2 && args.first() == u"--repeat") {
        options.repeat = args.at(1).toInt();
        args = args.mid(2);
    }
    for (const QString &a : args)
        options.sizes.append(a.toInt());
    if (options.sizes.isEmpty())
        options.sizes = {1000, 1000000};
    return options;
}

// kao.txt with `count` entries of 20 characters drawn from kana, emoticon parts and symbols, so
// that one character is in some 40 % of the entries. The same file for the same count.
inline void writeData(const QString &path, int count)
{
    const QByteArray separator =
            QStringLiteral("-----asdfghjデータ区切りです。編集しないでくださいqweert-----")
                    .toUtf8();
    const QString pool = QStringLiteral(
            "あいうえおかきくけこさしすせそたちつてとなにぬねのアイウエオ顔文字（）・ω´｀");
    quint32 seed = 7;
    QByteArray out;
    out.reserve(qsizetype(count) * 144);
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int c = 0; c < 20; ++c) {
            seed = seed * 1103515245u + 12345u;
            text += pool.at((seed >> 16) % pool.size());
        }
        out += text.toUtf8() + "\r\n" + separator + "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Until the posted layout and paint work of the change has run, then one synchronous paint.
inline void settle(frmMain &w)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w.repaint();
}

// A main window a size, each started on a data file of that many entries in a temporary program
// directory with the recording desktop services, sized and drawn: all open at once, so that a
// benchmark can alternate between them. The windows go first, destroyed and not closed: no
// shut-down, no files written.
struct OpenWindows
{
    QTemporaryDir dir;
    platform::RecordingServices services;
    const ProgramFiles files{dir.path()};
    std::vector<std::unique_ptr<frmMain>> windows;

    explicit OpenWindows(const QList<int> &sizes)
    {
        for (int n : sizes) {
            writeData(files.kaoPath(), n);
            windows.push_back(ModStart::Main(services, files));
            windows.back()->resize(400, 600);
            settle(*windows.back());
        }
    }
    OpenWindows(const OpenWindows &) = delete;
    OpenWindows &operator=(const OpenWindows &) = delete;
};

} // namespace bench
