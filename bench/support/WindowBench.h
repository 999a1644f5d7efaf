#pragma once

// What the in-process benchmarks of the main window share: the same data file at any size, and
// waiting until a change has been drawn.

#include "ui/main/frmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

namespace bench {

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

} // namespace bench
