// Reading and writing the data file (as the program does at start-up and at close) against a
// bare decode of the same bytes. Build with optimisation (-DCMAKE_BUILD_TYPE=Release) for
// meaningful figures. Not a test.
//
//   bench_datafile [entries...]     default: 32767 1000000

#include "core/DataFile.h"
#include "tests/support/DataFileReference.h"
#include "tests/support/WholeDataFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Entries of about 20 Japanese characters, every one of them in CP932, a few on two lines.
QStringList makeEntries(qsizetype count)
{
    const QString pool =
            u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"
            u"らりるれろわをんアイウエオカキクケコサシスセソタチツテトナニヌネノ"
            u"顔文字日本語漢字表示時間世界自分気持今日明朝夜空海山川花鳥風月猫犬"
            u"（）・ω´｀＼／～ー！？。、"_s;
    // The seed is fixed, so the same count gives the same entries in every run and for both
    // encodings.
    quint32 seed = 12345;
    // A linear congruential generator that relies on quint32 wrapping modulo 2^32. It hands out
    // only the upper 16 bits (0 to 65535), because the low bits of such a generator repeat after
    // short periods.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    QStringList entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        QString text;
        // 15 to 25 characters, 20 on average.
        const int length = 15 + int(next() % 11);
        for (int c = 0; c < length; ++c)
            text += pool.at(next() % pool.size());
        // Every tenth entry, the first included, gets its line break in the middle: a length of 15
        // puts CR LF at index 7 and makes 17 units.
        if (i % 10 == 0)
            text.insert(length / 2, u"\r\n"_s);
        entries.append(text);
    }
    return entries;
}

// Returns the fastest of the runs rather than a mean, since interruptions by the system can only
// lengthen a run. `runs` must be at least 1, otherwise the starting value 1e300 comes back.
double bestMs(int runs, const std::function<void()> &f)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        f();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void report(const char *what, double ms, qsizetype bytes, double bareMs)
{
    // `bytes` is the encoded size in every row, so the rates compare directly. The last column is
    // a relative speed: 10 ms bare against 40 ms gives 0.25.
    const double mbps = double(bytes) / (1024.0 * 1024.0) / (ms / 1000.0);
    std::printf("  %-22s %9.2f ms %9.1f MB/s   %.2f of bare decode\n", what, ms, mbps, bareMs / ms);
}

void run(qsizetype count, core::TextEncoding encoding)
{
    const QStringList entries = makeEntries(count);
    // Made once, outside the timings: the input of both decoding measurements and the expected
    // output of the write.
    const QByteArray bytes = core::encodeText(core::dataFileText(entries), encoding).bytes;
    const bool cp932 = encoding == core::TextEncoding::Cp932;
    std::printf("%lld entries, %s, %.2f MB\n", (long long)count, cp932 ? "CP932" : "UTF-8",
                double(bytes.size()) / (1024.0 * 1024.0));

    const int runs = count > 100000 ? 5 : 20;
    // Takes something from every result, so that the optimiser cannot drop the measured work as
    // unused.
    qsizetype sink = 0;
    // The decoder is constructed inside the timed function, so opening it counts towards the bare
    // figure.
    const double bare = bestMs(runs, [&] {
        QStringDecoder decoder =
                cp932 ? QStringDecoder("CP932") : QStringDecoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        sink += text.size();
    });
    const double read = bestMs(runs, [&] {
        const core::DataFileContents contents = core::readDataFile(bytes);
        if (contents.entries.size() != count)
            std::abort();
        sink += contents.entries.size();
    });
    // The full comparison runs once, untimed; the timed write below checks just encoding and size,
    // which cost next to nothing.
    if (core::encodeDataFile(entries, encoding).bytes != bytes)
        std::abort();
    const double write = bestMs(runs, [&] {
        const core::EncodedText out = core::encodeDataFile(entries, encoding);
        if (out.encoding != encoding || out.bytes.size() != bytes.size())
            std::abort();
        sink += out.bytes.size();
    });
    report("bare decode", bare, bytes.size(), bare);
    report("read (readDataFile)", read, bytes.size(), bare);
    report("write (encodeDataFile)", write, bytes.size(), bare);
    // Reading the sum here makes it observable.
    if (sink == 0)
        std::printf("?\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<qsizetype> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QByteArray(argv[i]).toLongLong());
    if (counts.isEmpty())
        counts = {32767, 1000000};
    for (const qsizetype count : counts) {
        run(count, core::TextEncoding::Utf8);
        run(count, core::TextEncoding::Cp932);
    }
    return 0;
}
