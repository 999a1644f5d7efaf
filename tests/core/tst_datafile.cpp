// The data file over bytes: line splitting, gathering entries, encoding detection and writing.
// CP932 bytes are written out as Windows' code page 932 reads and writes them.

#include "core/DataFile.h"
#include "tests/support/DataFileReference.h"
#include "tests/support/WholeDataFile.h"
#include "core/DataFileCodecs.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString crlf = u"\r\n"_s;

// Puts CR LF behind each line, the last one included, so a list that ends in the separator gives a
// file whose final separator line is complete. A line may hold breaks of its own, and they go out
// as they are.
QByteArray utf8Lines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

// The separator line in CP932, and its line end.
const QByteArray sepCp932 = "-----asdfghj\x83\x66\x81\x5B\x83\x5E\x8B\xE6\x90\xD8\x82\xE8\x82\xC5"
                            "\x82\xB7\x81\x42\x95\xD2\x8F\x57\x82\xB5\x82\xC8\x82\xA2\x82\xC5"
                            "\x82\xAD\x82\xBE\x82\xB3\x82\xA2qweert-----";
// Built from the constant above it, which has to stay first: namespace-scope objects of one source
// file are initialised in the order of their definitions.
const QByteArray sepCp932Line = sepCp932 + "\r\n";

// Pieces as small as a byte put a piece boundary at every place of the small files below.
const QList<qsizetype> smallPieces{1, 2, 7, 64};

} // namespace

// QtTest runs the private slots in their order here and, before a slot X, calls X_data to fill the
// table whose rows X then runs over one by one. Names must therefore match exactly, and a new test
// needs its slot declared here. Several tests take their expected value from the slow, plain path
// (decodeLosslessly, splitLines and parseEntries, or dataFileText and encodeText) and hold the
// piecewise reader or writer to it.
class tst_DataFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void separatorLine();
    void splitLines_data();
    void splitLines();
    void readDataFile_data();
    void readDataFile();
    void readDataFileDecidesAsTheDecoder_data();
    void readDataFileDecidesAsTheDecoder();
    void onlyAsciiIsANewFile_data();
    void onlyAsciiIsANewFile();
    void utf8Probe_data();
    void utf8Probe();
    void entriesLongerThanManyPieces();
    void memoryBoundCountsWhatTheEntriesTake_data();
    void memoryBoundCountsWhatTheEntriesTake();
    void decodeText_data();
    void decodeText();
    void encodeText_data();
    void encodeText();
    void dataFileText();
    void encodeDataFile_data();
    void encodeDataFile();
    void bytesOfNeitherEncodingAreKept_data();
    void bytesOfNeitherEncodingAreKept();
    void escapesAndOtherLoneSurrogatesAreWritten_data();
    void escapesAndOtherLoneSurrogatesAreWritten();
    void fileThatWasOnlyReadComesBackByteForByte_data();
    void fileThatWasOnlyReadComesBackByteForByte();
    void entriesSurviveWritingAndReading_data();
    void entriesSurviveWritingAndReading();
    void manyEntriesRoundTrip_data();
    void manyEntriesRoundTrip();
    void hugeEntriesAreWrittenInParts_data();
    void hugeEntriesAreWrittenInParts();
    void streamStopsWhereItIsRefused_data();
    void streamStopsWhereItIsRefused();
    void entriesReadAreStringsOfTheirOwn();
};

void tst_DataFile::separatorLine()
{
    // Of the 42 UTF-16 units 23 are ASCII and 19 are two-byte characters in CP932, so the encoded
    // line has 23 + 2 * 19 = 61 bytes. The size checks catch a change of the separator that was
    // also made in the expected bytes; existing data files could no longer be split then.
    QCOMPARE(core::separatorLine().size(), 42);
    const core::EncodedText cp932 =
            core::encodeText(core::separatorLine(), core::TextEncoding::Cp932);
    QCOMPARE(cp932.encoding, core::TextEncoding::Cp932);
    QCOMPARE(cp932.bytes, sepCp932);
    QCOMPARE(cp932.bytes.size(), 61);
}

void tst_DataFile::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // Empty text gives an empty list, not a list with one empty line. The file reader has to
    // agree, or an empty file would seem to hold text.
    QTest::newRow("empty text has no lines") << QString() << QStringList();
    QTest::newRow("last line needs no end") << u"a"_s << QStringList{u"a"_s};
    QTest::newRow("final CR LF adds no line") << u"a\r\n"_s << QStringList{u"a"_s};
    // The line end closes a line even when nothing stands before it, but does not open another one
    // behind it. So one CR LF gives one empty line, not two and not none.
    QTest::newRow("lone CR LF is one empty line") << u"\r\n"_s << QStringList{QString()};
    QTest::newRow("lone CR is one empty line") << u"\r"_s << QStringList{QString()};
    QTest::newRow("empty line between")
            << u"a\r\n\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("lone CR ends a line") << u"a\rb"_s << QStringList{u"a"_s, u"b"_s};
    // LF alone is content. After the CR LF is taken, the remaining LF is an unterminated last line
    // of its own, so it comes out as a line that holds one LF.
    QTest::newRow("lone LF stays in the line")
            << u"a\nb\r\n\n"_s << QStringList{u"a\nb"_s, u"\n"_s};
    // The first CR has no LF right behind it and ends "a" by itself. The second one joins the LF
    // and ends an empty line. Taking both CRs as one end would lose that line.
    QTest::newRow("CR then CR LF") << u"a\r\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    // Only CR followed by LF makes a pair. In the reverse order the LF belongs to the line "a\n"
    // and the CR ends it.
    QTest::newRow("LF CR is one line end after the LF")
            << u"a\n\rb"_s << QStringList{u"a\n"_s, u"b"_s};
}

void tst_DataFile::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(core::splitLines(text), lines);
}

void tst_DataFile::readDataFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("dropped");

    const QString sep = core::separatorLine();
    const QByteArray sepBytes = sep.toUtf8();

    QTest::newRow("empty file") << QByteArray() << QStringList() << false;
    // An entry is what stands before a separator line. The second separator follows "c" and the
    // third follows the second directly, so the third closes an entry without lines, which is kept
    // as an empty text.
    QTest::newRow("three entries, the last empty")
            << utf8Lines({u"a"_s, sep, u"b"_s, u"c"_s, sep, sep})
            << QStringList{u"a"_s, u"b\r\nc"_s, QString()} << false;
    // Empty lines are dropped at the start of an entry only; the next two rows show that they stay
    // at its end and in its middle.
    QTest::newRow("leading empty lines are dropped")
            << utf8Lines({QString(), QString(), u"x"_s, sep}) << QStringList{u"x"_s} << false;
    // The lines "x" and "" are joined with CR LF, which gives "x\r\n": a break at the end of an
    // entry stands for an empty last line. The break right before the separator is not part of the
    // text.
    QTest::newRow("trailing empty line stays")
            << utf8Lines({u"x"_s, QString(), sep}) << QStringList{u"x\r\n"_s} << false;
    QTest::newRow("inner empty line stays")
            << utf8Lines({u"x"_s, QString(), u"y"_s, sep}) << QStringList{u"x\r\n\r\ny"_s} << false;
    // Dropping the leading empty lines leaves no line at all, yet the separator still closes an
    // entry. The result is one empty text, the same as for a separator with nothing before it.
    QTest::newRow("only empty lines give the empty text")
            << utf8Lines({QString(), QString(), sep}) << QStringList{QString()} << false;
    QTest::newRow("text after the last separator is dropped")
            << utf8Lines({u"a"_s, sep, u"b"_s}) << QStringList{u"a"_s} << true;
    // The dropped flag tells of lost text. Empty lines behind the last separator hold none, so
    // they must not raise it.
    QTest::newRow("empty lines after the last separator drop nothing")
            << utf8Lines({u"a"_s, sep, QString(), QString()}) << QStringList{u"a"_s} << false;
    // Without a separator no entry is ever closed, so the list is empty and the whole content
    // counts as dropped.
    QTest::newRow("unterminated last line is dropped")
            << QByteArray("abc") << QStringList() << true;
    // A separator has to match the whole line exactly. One blank more makes it a line of the
    // entry, which goes on to the next true separator.
    QTest::newRow("separator with a trailing blank is text")
            << utf8Lines({u"a"_s, sep + u' ', sep}) << QStringList{u"a\r\n"_s + sep + u' '}
            << false;
    QTest::newRow("separator in another case is text")
            << utf8Lines({sep.toUpper(), sep}) << QStringList{sep.toUpper()} << false;
    QTest::newRow("last separator needs no line end")
            << (QByteArray("a\r\n") + sepBytes) << QStringList{u"a"_s} << false;
    // Lines are joined with CR LF whatever ended them in the file, so "a\rb" is read as "a\r\nb".
    // The separator itself ends with a lone CR here and is still recognised.
    QTest::newRow("lone CR line ends become CR LF")
            << (QByteArray("a\rb\r") + sepBytes + '\r') << QStringList{u"a\r\nb"_s} << false;
    QTest::newRow("lone CR before a trailing empty line")
            << (QByteArray("x\r\r") + sepBytes + "\r\n") << QStringList{u"x\r\n"_s} << false;
    // The lines are "a", "b", "c" and an empty one, because "c\r" ends at the lone CR and the CR
    // LF behind it closes an empty line. Joined they give "a\r\nb\r\nc\r\n".
    QTest::newRow("mixed line ends") << (QByteArray("a\r\nb\rc\r\r\n") + sepBytes + "\r\n")
                                     << QStringList{u"a\r\nb\r\nc\r\n"_s} << false;
    QTest::newRow("lone LF stays in the text")
            << (QByteArray("a\nb\r\n\n") + "\r\n" + sepBytes + "\r\n")
            << QStringList{u"a\nb\r\n\n"_s} << false;
    // LF ends no line, so "a\n" and the separator form one long line that is not a separator. No
    // entry is closed and the text is reported as dropped.
    QTest::newRow("LF before the separator makes it text")
            << (QByteArray("a\n") + sepBytes + "\r\n") << QStringList() << true;
    QTest::newRow("byte-order mark is not text")
            << (QByteArray("\xEF\xBB\xBF") + utf8Lines({u"a"_s, sep})) << QStringList{u"a"_s}
            << false;
    // 顔; ～, backslash, ｱ, ①, an empty line.
    QTest::newRow("CP932 file") << ("\x8A\xE7\r\n" + sepCp932Line + "\x81\x60\\\xB1\x87\x40\r\n\r\n"
                                    + sepCp932Line)
                                << QStringList{u"顔"_s, u"～\\ｱ①\r\n"_s} << false;
    // The bytes 0x80, 0xA0, 0xFD, 0xFE and 0xFF become U+0080 and U+F8F0 to U+F8F3. Each has a
    // character of its own, so the encoder can give the same byte back.
    QTest::newRow("CP932 single bytes Windows reads")
            << ("\x82\xA0\x80\xA0\xFD\xFE\xFF\r\n" + sepCp932Line)
            << QStringList{u"あ\u0080\uF8F0\uF8F1\uF8F2\uF8F3"_s} << false;
}

void tst_DataFile::readDataFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QFETCH(bool, dropped);

    const core::DataFileContents contents = core::readDataFile(bytes);
    // Checks the reader three ways: against the written-out expectation, against the line-based
    // functions over the decoded text, and against itself with small pieces. The first pins the
    // rules, the others keep the separate implementations from drifting apart.
    QCOMPARE(contents.entries, entries);
    QCOMPARE(contents.droppedTrailingText, dropped);

    // The reader works on the bytes directly; it must agree with the line-based rules.
    const core::DecodedText decoded = core::decodeLosslessly(bytes);
    QCOMPARE(core::parseEntries(core::splitLines(decoded.text)), entries);
    // ASCII alone says nothing of the encoding: such a file is written as a new one.
    const bool ascii =
            std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    // For an empty file the test for ASCII holds as well, since all_of is true over no bytes. The
    // separator line has characters outside ASCII, so a file with an entry never takes this
    // branch.
    QCOMPARE(contents.encoding, ascii ? core::newFileEncoding() : decoded.encoding);

    // The piece size may change how the work is divided, never what is read. A piece of one byte
    // cuts inside characters, between CR and LF, and inside separator lines.
    for (const qsizetype piece : smallPieces) {
        const core::DataFileContents pieces = core::readDataFile(bytes, piece);
        QCOMPARE(pieces.entries, entries);
        QCOMPARE(pieces.droppedTrailingText, dropped);
        QCOMPARE(pieces.encoding, contents.encoding);
    }
}

void tst_DataFile::entriesLongerThanManyPieces()
{
    // Each piece reads on past its end to where its last entry ends, however far that is; the
    // pieces in between begin no entry.
    const QString sep = core::separatorLine();
    // The text has 300000 UTF-16 units and takes 5 bytes a line in UTF-8, 500000 in all. At 1000
    // bytes a piece it spans some 500 pieces, at 300000 still about two. It ends in CR LF, and
    // that break has to survive as part of the entry.
    const QString longText = u"顔\r\n"_s.repeated(100000);
    // 30001 units are 10000 whole lines of three units and one more character, so this entry ends
    // inside a line and not at a break like the other long one.
    const QStringList entries{u"a"_s, longText, u"b"_s, longText.left(30001)};
    const QByteArray bytes =
            utf8Lines({u"a"_s, sep, longText, sep, u"b"_s, sep, longText.left(30001), sep})
            + "tail";
    // The file ends in "tail" without a separator, so the text left over must be reported
    // whichever piece comes to it.
    for (const qsizetype piece : {qsizetype(1000), qsizetype(65536), qsizetype(300000)}) {
        const core::DataFileContents contents = core::readDataFile(bytes, piece);
        QCOMPARE(contents.entries, entries);
        QVERIFY(contents.droppedTrailingText);
    }
}

void tst_DataFile::memoryBoundCountsWhatTheEntriesTake_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");
    // Files of the same 3 MB: ASCII takes two bytes of memory a byte, Japanese UTF-8 two bytes
    // every three, CP932 two every two.
    const QString sep = core::separatorLine();
    // Builds ten equal entries, each with its separator line. The final CR LF is added by hand
    // because join puts breaks between the items only. The separators come to well under 1 KB, so
    // the entries decide the size.
    const auto file = [&](const QString &line, int lines, const char *encoding) {
        const QString entry = line.repeated(lines);
        QStringList all;
        for (int i = 0; i < 10; ++i)
            all << entry << sep;
        return core::encodeText(all.join(u"\r\n"_s) + u"\r\n"_s,
                                qstrcmp(encoding, "cp932") == 0 ? core::TextEncoding::Cp932
                                                                : core::TextEncoding::Utf8)
                .bytes;
    };
    // 20 bytes a line make 3 MB in ten entries of 15000 lines. In memory a line is 8 UTF-16 units
    // or 16 bytes, so the texts take 2.4 MB; with one more copy of an entry, 0.24 MB, they stay
    // below 3 MB.
    QTest::newRow("Japanese UTF-8") << file(u"顔文字ですね\r\n"_s, 15000, "utf-8") << true;
    // 15 bytes a line make 3 MB again, but at two bytes a unit the texts take 6 MB, twice the
    // bound.
    QTest::newRow("ASCII, as many bytes") << file(u"(^_^) (^o^) /\r\n"_s, 20000, "utf-8") << false;
    // 14 bytes a line and 21400 lines an entry give 2.996 MB, while the texts take 16 * 21400 * 10
    // bytes, about 3.4 MB. This row lies closest above the bound.
    QTest::newRow("CP932, as many bytes") << file(u"顔文字ですね\r\n"_s, 21400, "cp932") << false;
}

void tst_DataFile::memoryBoundCountsWhatTheEntriesTake()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    // Keeps the rows comparable: if someone changes a line or a count, the sizes must stay near 3
    // MB, or the result would say something about file size and not about memory.
    QVERIFY(qAbs(bytes.size() - 3000000) < 100000);
    // The texts of 2 MB, ten entries and the sub-window's copy of the largest fit in 3 MB.
    const qint64 memory = 3000000;
    // This estimate sees nothing but the number of bytes, and it lets the three rows through. A
    // refusal below therefore has to come from what the entries really take.
    QVERIFY(core::leastEntriesMemory(bytes.size()) <= memory);
    const core::ReadLimits limits{64 * 1024, 4, memory};
    bool read = false;
    // The reader reports a file over the bound by throwing std::bad_alloc, so the exception is an
    // expected result here. The flag is set after the call returns, and it stays false when the
    // call throws.
    try {
        const core::PackedDataFile contents = core::readPackedDataFile(bytes, limits);
        read = true;
        QCOMPARE(contents.entries.size(), 10);
    } catch (const std::bad_alloc &) { }
    QCOMPARE(read, fits);
    // Without the bound every one is read.
    QCOMPARE(core::readPackedDataFile(bytes, {64 * 1024, 4}).entries.size(), 10);
}

void tst_DataFile::readDataFileDecidesAsTheDecoder_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString sep = core::separatorLine();
    // Despite its name it also holds two separators in UTF-8. It is 6168 bytes long, so what the
    // rows append lies well behind the start of the file.
    const QByteArray ascii = utf8Lines({QString(3000, u'a'), sep, QString(3000, u'b'), sep});
    const QByteArray a = "\x82\xA0"; // あ
    QTest::newRow("CP932 only past the probed start") << (ascii + a + "\r\n" + sepCp932Line);
    // 0x8540 has no character in CP932.
    QTest::newRow("invalid code far in an entry")
            << (ascii + "x\x85\x40y\r\n" + sep.toUtf8() + "\r\n");
    QTest::newRow("invalid code in the dropped text") << (ascii + "x\x85\x40y\r\n");
    QTest::newRow("CP932 single bytes far in an entry")
            << (ascii + "x\x80\xA0\xFDy\r\n" + sepCp932Line);
    // CR is no valid second byte, so the lead byte 0x82 stands alone. If the reader took the pair
    // as one character, the line end would vanish and with it the separator line behind it.
    QTest::newRow("CP932 lead byte before a line end") << (a + "\x82\r\n" + sepCp932Line);
    QTest::newRow("CP932 lead byte at the very end") << (a + "\r\n" + sepCp932Line + "\x82");
    QTest::newRow("BOM then CP932") << (QByteArray("\xEF\xBB\xBF") + a + "\r\n" + sepCp932Line);
    // The first mark is dropped as a byte-order mark; the second U+FEFF is part of the entry and
    // has to stay.
    QTest::newRow("BOM then UTF-8")
            << (QByteArray("\xEF\xBB\xBF") + utf8Lines({u"\uFEFFあ"_s, sep}));
    // The separator is looked for in the encoding the file is read in. The same line in the other
    // encoding is just text or bad bytes, and the reader must agree with the decoder on which it
    // is.
    QTest::newRow("UTF-8 separator in a CP932 file")
            << (a + "\r\n" + sep.toUtf8() + "\r\n" + sepCp932Line);
    // Forms a lax UTF-8 decoder would take (past the probed start, where only the full check
    // sees them); the file is then CP932 or nothing.
    const QByteArray sepLine = sep.toUtf8() + "\r\n";
    // Decoded loosely, these bytes would be U+0000 in two bytes; in the rows below, 0xED 0xA0 0x80
    // would be the surrogate U+D800 and 0xF4 0x90 0x80 0x80 would be U+110000. Strict UTF-8 allows
    // none of them.
    QTest::newRow("UTF-8 overlong form") << (ascii + "x\xC0\x80y\r\n" + sepLine);
    QTest::newRow("UTF-8 surrogate") << (ascii + "x\xED\xA0\x80y\r\n" + sepLine);
    QTest::newRow("UTF-8 above U+10FFFF") << (ascii + "x\xF4\x90\x80\x80y\r\n" + sepLine);
    QTest::newRow("UTF-8 sequence cut off by the line end") << (ascii + "x\xE3\x81\r\n" + sepLine);
    QTest::newRow("CP932 separator in a UTF-8 file")
            << (utf8Lines({u"あ"_s}) + sepCp932Line + sep.toUtf8() + "\r\n");
}

void tst_DataFile::readDataFileDecidesAsTheDecoder()
{
    QFETCH(QByteArray, bytes);

    const core::DecodedText decoded = core::decodeLosslessly(bytes);
    QList<qsizetype> pieces = smallPieces;
    // Adds the case of the whole file as one piece. The rows name no expected value, as the
    // lossless decoder supplies it, so a new case needs its bytes only.
    pieces.prepend(bytes.size());
    for (const qsizetype piece : pieces) {
        const core::DataFileContents contents = core::readDataFile(bytes, piece);
        QCOMPARE(contents.encoding, decoded.encoding);
        QCOMPARE(contents.entries, core::parseEntries(core::splitLines(decoded.text)));
    }
}

void tst_DataFile::onlyAsciiIsANewFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<core::TextEncoding>("encoding");

    const QByteArray many(200000, 'a'); // past the probed start and past a read of the check
    using core::TextEncoding;
    QTest::newRow("empty") << QByteArray() << core::newFileEncoding();
    QTest::newRow("blank lines") << QByteArray("\r\n\r\n") << core::newFileEncoding();
    QTest::newRow("ASCII without a separator")
            << QByteArray("(^_^)\r\nab") << core::newFileEncoding();
    QTest::newRow("much ASCII") << many << core::newFileEncoding();
    QTest::newRow("UTF-8 after much ASCII") << (many + "\xE3\x81\x82") << TextEncoding::Utf8;
    // A single character outside ASCII is enough to settle the encoding; no separator and no entry
    // is needed.
    QTest::newRow("UTF-8 without a separator") << u"あ"_s.toUtf8() << TextEncoding::Utf8;
    QTest::newRow("a byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << TextEncoding::Utf8Bom;
    // The entry is plain ASCII, but the separator is not. A file with at least one entry therefore
    // always tells its encoding.
    QTest::newRow("ASCII entries, UTF-8 separators")
            << utf8Lines({u"a"_s, core::separatorLine()}) << TextEncoding::Utf8;
}

void tst_DataFile::onlyAsciiIsANewFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(core::TextEncoding, encoding);

    // Once in pieces of 7 bytes and once in a single piece. The + 1 keeps the piece size above
    // zero for the empty file.
    for (const qsizetype piece : {qsizetype(7), bytes.size() + 1}) {
        QCOMPARE(core::readDataFile(bytes, piece).encoding, encoding);
    }
}

void tst_DataFile::utf8Probe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mayBeUtf8");

    const QByteArray ascii(4095, 'a');
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("UTF-8") << u"顔文字\r\n"_s.toUtf8() << true;
    QTest::newRow("U+FEFF as content") << (QByteArray("\xEF\xBB\xBF") + 'a') << true;
    // Only the first of the character's three bytes lies within 4096. A sequence that merely
    // breaks off at the end of the probe must not count against UTF-8, or a long UTF-8 file could
    // be taken for CP932.
    QTest::newRow("sequence cut off by the probe's end") << (ascii + "\xE3\x81\x82") << true;
    QTest::newRow("CP932") << QByteArray("\x8A\xE7\x95\xB6\x8E\x9A\r\n") << false; // 顔文字
    // 0x82 can only continue a UTF-8 sequence, never begin one, so its place behind an ASCII
    // letter rules UTF-8 out.
    QTest::newRow("CP932 after ASCII") << (QByteArray(4000, 'a') + "\x82\xA0") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << false;
}

void tst_DataFile::utf8Probe()
{
    // Only a start that cannot begin UTF-8 may send a file on to CP932 without the full check.
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mayBeUtf8);
    QCOMPARE(core::mayBeUtf8(bytes), mayBeUtf8);
}

void tst_DataFile::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("isCp932");
    QTest::addColumn<QString>("text");

    const QString emoticons = u"ʕ•ᴥ•ʔ 😀 e\u0301"_s;
    // ASCII bytes mean the same in both encodings. UTF-8 is tried first, so such bytes are not
    // reported as CP932, and the backslash and tilde stay what they are.
    QTest::newRow("ASCII reads as UTF-8") << QByteArray("abc\\~") << true << false << u"abc\\~"_s;
    QTest::newRow("emoticons in UTF-8") << emoticons.toUtf8() << true << false << emoticons;
    QTest::newRow("BOM is dropped")
            << QByteArray("\xEF\xBB\xBF\xE9\xA1\x94") << true << false << u"顔"_s;
    QTest::newRow("a second BOM is content")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << true << false << u"\uFEFFx"_s;
    QTest::newRow("noncharacter is valid UTF-8")
            << QByteArray("\xEF\xBF\xBF") << true << false << u"\uFFFF"_s;
    QTest::newRow("CP932 kana") << QByteArray("\x83\x41\x82\xA0") << true << true << u"アあ"_s;
    QTest::newRow("CP932 backslash and wave dash")
            << QByteArray("\x5C\x81\x60") << true << true << u"\\\uFF5E"_s;
    QTest::newRow("CP932 half-width katakana and NEC symbol")
            << QByteArray("\xB1\x87\x40") << true << true << u"\uFF71\u2460"_s;
    QTest::newRow("CP932 after a long ASCII start") << (QByteArray(5000, 'a') + "\x82\xA0") << true
                                                    << true << (QString(5000, u'a') + u'あ');
    // The character takes bytes 4095 to 4097, counted from zero, and so lies across a boundary at
    // 4096. The text must still be accepted and the character come out whole.
    QTest::newRow("UTF-8 character across the probed start")
            << (QByteArray(4095, 'a') + "\xE9\xA1\x94") << true << false
            << (QString(4095, u'a') + u'顔');
    QTest::newRow("lead byte at the end") << QByteArray("a\x82") << false << false << QString();
    // Single bytes Windows reads as U+0080 and private-use characters.
    QTest::newRow("byte 0x80") << QByteArray("a\x80") << true << true << u"a\u0080"_s;
    QTest::newRow("bytes 0xA0, 0xFD-0xFF")
            << QByteArray("\xA0\xFD\xFE\xFF") << true << true << u"\uF8F0\uF8F1\uF8F2\uF8F3"_s;
    QTest::newRow("code without a character")
            << QByteArray("\x85\x40") << false << false << QString();
    QTest::newRow("bad trail byte") << QByteArray("\x82\x20") << false << false << QString();
    // 0x82 0xA0 would be a good CP932 character, but the byte-order mark commits the bytes to
    // UTF-8. There is no second try as CP932, so decoding fails.
    QTest::newRow("BOM then invalid UTF-8")
            << QByteArray("\xEF\xBB\xBF\x82\xA0") << false << false << QString();
    QTest::newRow("invalid far after the start")
            << (QByteArray(6000, 'a') + "\x82") << false << false << QString();
}

void tst_DataFile::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, isCp932);
    QFETCH(QString, text);

    const std::optional<core::DecodedText> decoded = core::decodeText(bytes);
    QCOMPARE(decoded.has_value(), valid);
    // Without a value there is nothing to compare, and reading through the empty optional below
    // would be undefined.
    if (!valid)
        return;
    QCOMPARE(decoded->text, text);
    // Tells CP932 from the rest only; text behind a byte-order mark and text without one count the
    // same here.
    QCOMPARE(decoded->encoding == core::TextEncoding::Cp932, isCp932);
}

void tst_DataFile::encodeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("preferCp932");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isCp932");

    QTest::newRow("CP932 when it fits")
            << u"(^_^)～\\ｱ顔"_s << true << QByteArray("(^_^)\x81\x60\x5C\xB1\x8A\xE7") << true;
    QTest::newRow("UTF-8 when preferred")
            << u"顔"_s << false << QByteArray("\xE9\xA1\x94") << false;
    const QString emoticons = u"あ ʕ•ᴥ•ʔ 😀 e\u0301"_s;
    QTest::newRow("UTF-8 without BOM when CP932 cannot hold it")
            << emoticons << true << emoticons.toUtf8() << false;
    // No best-fit substitution: U+301C has no code in CP932 (its wave dash is U+FF5E).
    QTest::newRow("wave dash U+301C is not CP932")
            << u"\u301C"_s << true << QByteArray("\xE3\x80\x9C") << false;
    // Read from 0x8790 (NEC row 13) or 0x81E0: written with the one code the table gives back.
    QTest::newRow("character with two CP932 codes")
            << u"\u2252"_s << true << QByteArray("\x81\xE0") << true;
    QTest::newRow("characters of single bytes written back")
            << u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"_s << true << QByteArray("\x80\xA0\xFD\xFE\xFF")
            << true;
    // With nothing to encode, nothing speaks against the preferred encoding, so it is kept and not
    // changed to UTF-8.
    QTest::newRow("empty text") << QString() << true << QByteArray() << true;
    // Reading drops one leading BOM: a text that begins with U+FEFF is written behind one.
    QTest::newRow("leading U+FEFF gets a BOM")
            << u"\uFEFFx"_s << false << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << false;
}

// The encoding asked for is a wish: the result carries the one really used, and a caller has to go
// by that. An unencodable character turns CP932 into UTF-8 for the whole text.
void tst_DataFile::encodeText()
{
    QFETCH(QString, text);
    QFETCH(bool, preferCp932);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isCp932);

    const core::EncodedText encoded = core::encodeText(
            text, preferCp932 ? core::TextEncoding::Cp932 : core::TextEncoding::Utf8);
    QCOMPARE(encoded.bytes, bytes);
    QCOMPARE(encoded.encoding == core::TextEncoding::Cp932, isCp932);
}

void tst_DataFile::dataFileText()
{
    const QString sep = core::separatorLine();
    // An entry is written as its text, CR LF, the separator and CR LF. No entries give no text at
    // all, while one empty entry still gives an empty line before its separator; reading drops
    // that line again.
    QCOMPARE(core::dataFileText({}), QString());
    QCOMPARE(core::dataFileText({u"E"_s, u"F\r\nG"_s}),
             u"E\r\n"_s + sep + u"\r\nF\r\nG\r\n"_s + sep + crlf);
    QCOMPARE(core::dataFileText({QString()}), crlf + sep + crlf);
}

void tst_DataFile::encodeDataFile_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<core::TextEncoding>("preferred");

    using core::TextEncoding;
    // Mixes an empty entry, a break inside an entry, a character with two CP932 codes, and an
    // entry that ends in a lone CR. That CR then stands right before the CR LF the writer adds.
    const QStringList fits{u"(^_^)"_s, QString(), u"～\\ｱ\r\n顔"_s, u"\u2252"_s, u"x\ny\r"_s};
    QTest::newRow("CP932") << fits << TextEncoding::Cp932;
    QTest::newRow("UTF-8") << fits << TextEncoding::Utf8;
    QTest::newRow("UTF-8 behind a BOM") << fits << TextEncoding::Utf8Bom;
    // The third entry has no CP932 code. In small pieces the entries before it could already be
    // encoded as CP932, and they too must come out as UTF-8, since a file has one encoding.
    QTest::newRow("one entry CP932 cannot hold makes all UTF-8")
            << QStringList{u"あ"_s, u"い"_s, u"😀"_s, u"う"_s} << TextEncoding::Cp932;
    // CP932 has no code for U+FEFF, so the file becomes UTF-8. As the text then begins with
    // U+FEFF, a byte-order mark goes before it, or reading would drop the character.
    QTest::newRow("first entry beginning with U+FEFF, from CP932")
            << QStringList{u"\uFEFFx"_s, u"y"_s} << TextEncoding::Cp932;
    QTest::newRow("first entry beginning with U+FEFF, UTF-8")
            << QStringList{u"\uFEFFx"_s, u"y"_s} << TextEncoding::Utf8;
    // Only the very start of the file matters for the mark. A writer that works in pieces must not
    // add one where a later piece begins.
    QTest::newRow("U+FEFF beginning a later entry")
            << QStringList{u"x"_s, u"\uFEFFy"_s} << TextEncoding::Utf8;
    // An entry ends in a high surrogate and another holds a low one. Separators stand between
    // entries, so halves from different entries must never be joined to a character, wherever the
    // pieces are cut.
    QTest::newRow("surrogates without their partners")
            << QStringList{QString(QChar(0xD83D)), u"a"_s + QChar(0xDE00) + QChar(0xD83D), u"😀"_s}
            << TextEncoding::Utf8;
    QTest::newRow("no entries, CP932") << QStringList() << TextEncoding::Cp932;
    QTest::newRow("no entries, UTF-8 behind a BOM") << QStringList() << TextEncoding::Utf8Bom;
}

void tst_DataFile::encodeDataFile()
{
    QFETCH(QStringList, entries);
    QFETCH(core::TextEncoding, preferred);

    // The reference is the whole text encoded at once. Pieces of 1 and 2 divide even these short
    // lists, and neither the bytes nor the encoding may depend on that.
    const core::EncodedText whole = core::encodeText(core::dataFileText(entries), preferred);
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(1000)}) {
        const core::EncodedText encoded = core::encodeDataFile(entries, preferred, piece);
        QCOMPARE(encoded.bytes, whole.bytes);
        QCOMPARE(encoded.encoding, whole.encoding);
    }
    QCOMPARE(core::encodeDataFile(entries, preferred).bytes, whole.bytes);
}

void tst_DataFile::bytesOfNeitherEncodingAreKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<core::TextEncoding>("encoding");
    QTest::addColumn<QList<qsizetype>>("escaped");

    using core::TextEncoding;
    const QString sep = core::separatorLine();
    const QByteArray sepUtf8Line = sep.toUtf8() + "\r\n";
    // A byte that fits neither encoding is kept as the lone low surrogate U+DC00 plus its value,
    // so 0x85 becomes U+DC85. Valid text never holds a lone surrogate, which keeps these escapes
    // apart from real characters.
    const QString e85 = QChar(0xDC85), e82 = QChar(0xDC82), eE9 = QChar(0xDCE9);
    // 0x8540 has no character; its trail byte is read on its own.
    QTest::newRow("CP932 code without a character")
            << ("\x82\xA0\r\n" + sepCp932Line + "x\x85\x40y\r\n" + sepCp932Line)
            << QStringList{u"あ"_s, u"x"_s + e85 + u"@y"_s} << TextEncoding::Cp932
            << QList<qsizetype>{1};
    QTest::newRow("CP932 lead byte before a space")
            << ("\x82 \x82\xA0\r\n" + sepCp932Line) << QStringList{e82 + u" あ"_s}
            << TextEncoding::Cp932 << QList<qsizetype>{0};
    // The lead byte must not swallow the CR behind it. The second entry therefore keeps its two
    // lines, each with one escaped byte, and both entries are listed as holding escapes.
    QTest::newRow("CP932 lead byte before the line end")
            << ("\x82\xA0\x82\r\n" + sepCp932Line + "\x82\r\n\x82\r\n" + sepCp932Line)
            << QStringList{u"あ"_s + e82, e82 + u"\r\n"_s + e82} << TextEncoding::Cp932
            << QList<qsizetype>{0, 1};
    // The stray byte lies behind the last separator and is dropped with the text there. The list
    // of entries with escapes is empty, as it counts only what was kept.
    QTest::newRow("CP932 lead byte at the end of the file")
            << ("\x82\xA0\r\n" + sepCp932Line + "\x82") << QStringList{u"あ"_s}
            << TextEncoding::Cp932 << QList<qsizetype>{};
    QTest::newRow("Latin-1 e-acute in a UTF-8 file")
            << (utf8Lines({u"顔"_s, sep}) + "caf\xE9\r\n" + sepUtf8Line)
            << QStringList{u"顔"_s, u"caf"_s + eE9} << TextEncoding::Utf8 << QList<qsizetype>{1};
    // Each byte of a bad sequence is a byte of its own.
    QTest::newRow("UTF-8 sequence cut off")
            << ("\xE3\x81\r\n" + sepUtf8Line + "\xE3\x81\x82\r\n" + sepUtf8Line)
            << QStringList{QString(QChar(0xDCE3)) + QChar(0xDC81), u"あ"_s} << TextEncoding::Utf8
            << QList<qsizetype>{0};
    QTest::newRow("BOM then bytes of CP932") << ("\xEF\xBB\xBF\x82\xA0\r\n" + sepUtf8Line)
                                             << QStringList{QString(QChar(0xDC82)) + QChar(0xDCA0)}
                                             << TextEncoding::Utf8Bom << QList<qsizetype>{0};
    // U+10085 is the pair U+D800 U+DC85 in UTF-16, so its second half looks like an escape. Only a
    // low surrogate without a high one before it stands for a byte; here that is the final 0x85.
    QTest::newRow("escape-like UTF-8 (a surrogate pair) is text")
            << ("\xF0\x90\x82\x85\x85\r\n" + sepUtf8Line) << QStringList{u"\U00010085"_s + e85}
            << TextEncoding::Utf8 << QList<qsizetype>{0};
    // One bad byte either way: UTF-8, as for valid files.
    QTest::newRow("as many bad bytes either way")
            << QByteArray("\x85") << QStringList{} << TextEncoding::Utf8 << QList<qsizetype>{};
    // As UTF-8 the five bytes are all bad; as CP932 they are two characters and one bad byte. The
    // smaller count decides.
    QTest::newRow("fewer bad bytes as CP932") << QByteArray("\x82\xA0\x82\xA2\x85") << QStringList{}
                                              << TextEncoding::Cp932 << QList<qsizetype>{};
    // CP932 bytes pasted into a UTF-8 file: more bad bytes as UTF-8 than as CP932, but only the
    // UTF-8 separator line keeps the entries.
    QString pasted;
    // The cast to uchar is needed because char may be signed: 0x82 would otherwise be negative and
    // give a unit below U+DC00.
    for (const char c : QByteArray("\x82\xA0\x82\xA2\x82\xA4\x82\xA0\x82\xA2\x82\xA4"))
        pasted += QChar(0xDC00 + uchar(c));
    QTest::newRow("the separator line tells the encoding")
            << ("\x82\xA0\x82\xA2\x82\xA4\x82\xA0\x82\xA2\x82\xA4\r\n" + sepUtf8Line)
            << QStringList{pasted} << TextEncoding::Utf8 << QList<qsizetype>{0};
}

void tst_DataFile::bytesOfNeitherEncodingAreKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QFETCH(core::TextEncoding, encoding);
    QFETCH(QList<qsizetype>, escaped);

    QList<qsizetype> pieces = smallPieces;
    pieces.prepend(bytes.size());
    for (const qsizetype piece : pieces) {
        const core::DataFileContents contents = core::readDataFile(bytes, piece);
        QCOMPARE(contents.entries, entries);
        QCOMPARE(contents.encoding, encoding);
        // Holds the positions of the entries with at least one escaped byte, in ascending order
        // and the same for each piece size.
        QCOMPARE(QList<qsizetype>(contents.entriesWithEscapes.begin(),
                                  contents.entriesWithEscapes.end()),
                 escaped);
    }
    const core::DecodedText decoded = core::decodeLosslessly(bytes);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(core::parseEntries(core::splitLines(decoded.text)), entries);

    // Written back, the bytes are those read (the text after the last separator aside).
    const core::EncodedText written = core::encodeDataFile(entries, encoding);
    QCOMPARE(written.encoding, encoding);
    // The writer ends with the last separator, so text the reader dropped is missing from its
    // output. Otherwise the bytes must agree from the first on. When the output is shorter, the
    // reader must have reported the loss.
    QVERIFY(bytes.startsWith(written.bytes));
    if (written.bytes.size() < bytes.size())
        QVERIFY(core::readDataFile(bytes).droppedTrailingText);
}

void tst_DataFile::escapesAndOtherLoneSurrogatesAreWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<core::TextEncoding>("preferred");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<core::TextEncoding>("encoding");

    using core::TextEncoding;
    const QString escapes = u"a"_s + QChar(0xDC85) + u"b"_s + QChar(0xDCFF);
    // The expected literal is split after \x85 because a hex escape takes in as many hex digits as
    // follow, and "b" is one.
    QTest::newRow("escapes in UTF-8") << escapes << TextEncoding::Utf8
                                      << QByteArray("a\x85"
                                                    "b\xFF")
                                      << TextEncoding::Utf8;
    QTest::newRow("escapes in CP932") << escapes << TextEncoding::Cp932
                                      << QByteArray("a\x85"
                                                    "b\xFF")
                                      << TextEncoding::Cp932;
    // Lone surrogates that stand for no byte, from a drop of odd UTF-16: '?' as ever, in UTF-8
    // (CP932 has no code for them), the bytes around them untouched.
    const QString others =
            u"x"_s + QChar(0xD800) + QChar(0xDC85) + QChar(0xDC7F) + u"y"_s + QChar(0xDBFF);
    // U+D800 and U+DC85 join to U+10085 and are written as four bytes. U+DC7F lies just below the
    // escapes, which begin at U+DC80, and U+DBFF has no partner; each becomes '?'.
    QTest::newRow("a high surrogate pairs with an escape-like unit")
            << others << TextEncoding::Utf8 << (u"x\U00010085"_s.toUtf8() + "?y?")
            << TextEncoding::Utf8;
    // U+DC7F alone forces UTF-8. The escape next to it still comes out as the bare byte 0x85,
    // while the kana takes its three UTF-8 bytes.
    QTest::newRow("other lone surrogates make a CP932 file UTF-8")
            << (QString(QChar(0xDC7F)) + QChar(0xDC85) + u"あ"_s) << TextEncoding::Cp932
            << QByteArray("?\x85\xE3\x81\x82") << TextEncoding::Utf8;
}

void tst_DataFile::escapesAndOtherLoneSurrogatesAreWritten()
{
    QFETCH(QString, text);
    QFETCH(core::TextEncoding, preferred);
    QFETCH(QByteArray, bytes);
    QFETCH(core::TextEncoding, encoding);

    // Chosen by the encoding expected in the end, not the preferred one, since separators change
    // along with the text when CP932 is given up.
    const QByteArray sep =
            encoding == core::TextEncoding::Cp932 ? sepCp932 : core::separatorLine().toUtf8();
    for (const qsizetype piece : {qsizetype(1), qsizetype(1000)}) {
        const core::EncodedText written = core::encodeDataFile({text, text}, preferred, piece);
        QCOMPARE(written.bytes, bytes + "\r\n" + sep + "\r\n" + bytes + "\r\n" + sep + "\r\n");
        QCOMPARE(written.encoding, encoding);
    }
    QCOMPARE(core::encodeText(text, preferred).bytes, bytes);
}

void tst_DataFile::fileThatWasOnlyReadComesBackByteForByte_data()
{
    // The rows hold files in the form the writer gives: CR LF line ends, an empty line for an
    // empty entry, and a finished last separator. Others are not kept byte for byte; a lone CR,
    // for example, is written back as CR LF.
    QTest::addColumn<QByteArray>("bytes");

    const QString sep = core::separatorLine();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("UTF-8 with a trailing empty line") << utf8Lines({u"x"_s, QString(), sep});
    QTest::newRow("UTF-8 emoticons")
            << utf8Lines({u"ʕ•ᴥ•ʔ"_s, sep, u"😀"_s, u"  (´・ω・`)"_s, sep, QString(), sep});
    // ＼(^o^)／; ～, backslash, ｱｲ, ①; two blanks; an empty entry.
    QTest::newRow("CP932 with backslash, wave dash and kana")
            << ("\x81\x5F(^o^)\x81\x5E\r\n" + sepCp932Line + "\x81\x60\\\xB1\xB2\x87\x40\r\n  \r\n"
                + sepCp932Line + "\r\n" + sepCp932Line);
    // 0x1A, 0x1C and 0x7F are ordinary content here. None of them may end the text, vanish or be
    // exchanged on the way through.
    QTest::newRow("CP932 single bytes and control bytes")
            << ("\x82\xA0\x80\xA0\xFD\xFE\xFF\x1A\x1C\x7F\r\n" + sepCp932Line);
}

void tst_DataFile::fileThatWasOnlyReadComesBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    const core::DataFileContents contents = core::readDataFile(bytes);
    const core::EncodedText written =
            core::encodeText(core::dataFileText(contents.entries), contents.encoding);
    QCOMPARE(written.bytes, bytes);
    QCOMPARE(written.encoding, contents.encoding);
}

void tst_DataFile::entriesSurviveWritingAndReading_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("readBack");

    const QString sep = core::separatorLine();
    QTest::newRow("unchanged") << QStringList{u"a"_s, QString(), u"b\r\n\r\nc\r\n"_s, u"x\ny"_s,
                                              QString(150, u'長')}
                               << QStringList{u"a"_s, QString(), u"b\r\n\r\nc\r\n"_s, u"x\ny"_s,
                                              QString(150, u'長')};
    QTest::newRow("leading line breaks are lost")
            << QStringList{u"\r\n\r\nx"_s} << QStringList{u"x"_s};
    // Written out, the entry is "a\rb\r" and the CR LF before the separator. That reads as the
    // lines "a", "b" and an empty one, joined again as "a\r\nb\r\n".
    QTest::newRow("lone CR comes back as CR LF")
            << QStringList{u"a\rb\r"_s} << QStringList{u"a\r\nb\r\n"_s};
    // The format has no way to quote a separator. A line equal to it inside a text always ends the
    // entry when the file is read.
    QTest::newRow("a separator line inside splits the entry")
            << QStringList{u"a\r\n"_s + sep + u"\r\nb"_s} << QStringList{u"a"_s, u"b"_s};
}

void tst_DataFile::entriesSurviveWritingAndReading()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, readBack);

    for (const core::TextEncoding enc : {core::TextEncoding::Utf8, core::TextEncoding::Cp932}) {
        const core::EncodedText written = core::encodeText(core::dataFileText(entries), enc);
        // The same rows run in both encodings, so they may only use characters that CP932 has; any
        // other would make the writer turn to UTF-8 and fail here.
        QCOMPARE(written.encoding, enc);
        const core::DataFileContents contents = core::readDataFile(written.bytes);
        QCOMPARE(contents.entries, readBack);
    }
}

void tst_DataFile::manyEntriesRoundTrip_data()
{
    QTest::addColumn<bool>("withEmoji");
    QTest::addColumn<int>("asciiStart");
    QTest::newRow("CP932 texts") << false << 0;
    QTest::newRow("texts only UTF-8 can hold") << true << 0;
    // The start passes for UTF-8; only the pieces that come later show it is CP932.
    QTest::newRow("CP932 texts after ASCII ones") << false << 1000;
}

void tst_DataFile::manyEntriesRoundTrip()
{
    QFETCH(bool, withEmoji);
    QFETCH(int, asciiStart);

    // Two of these pieces follow each number, picked with different strides, so that breaks,
    // blanks, lone LF and half-width kana meet in many orders.
    const QStringList pieces{u"(´・ω・`)"_s, u"＼(^o^)／"_s, u"～\\"_s, u"\r\n"_s,
                             u"ｶﾀｶﾅ"_s,      u"顔文字"_s,    u" "_s,    u"\n"_s,
                             u"①"_s,         u"ok"_s,        QString()};
    QStringList entries;
    entries.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        // A number first: a text beginning with a line break would lose it.
        QString text = QString::number(i) + pieces.at(i % pieces.size());
        text += pieces.at((i / 7) % pieces.size());
        if (i % 1000 == 0)
            text.clear();
        // Comes after the clearing above, so entry 0 is "0" and not empty when the list has an
        // ASCII start.
        if (i < asciiStart)
            text = QString::number(i);
        // Hits 11 entries from 0 to 99730, spread over the list. Pieces without an emoji lie
        // between them and must still end up as UTF-8.
        if (withEmoji && i % 9973 == 0)
            text += u"😀"_s;
        entries.append(text);
    }

    // Enough for the writer and the reader to work in pieces on several threads.
    const core::EncodedText written = core::encodeDataFile(entries, core::TextEncoding::Cp932);
    QCOMPARE(written.encoding, withEmoji ? core::TextEncoding::Utf8 : core::TextEncoding::Cp932);
    QCOMPARE(written.bytes,
             core::encodeText(core::dataFileText(entries), core::TextEncoding::Cp932).bytes);
    QVERIFY(written.bytes.size() > 2 * 1024 * 1024);
    const core::DataFileContents contents = core::readDataFile(written.bytes);
    QCOMPARE(contents.encoding, written.encoding);
    QCOMPARE(contents.entries.size(), entries.size());
    QCOMPARE(contents.entries, entries);
}

void tst_DataFile::hugeEntriesAreWrittenInParts_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<core::TextEncoding>("preferred");
    using core::TextEncoding;
    // Some 18 MB encoded each, more than a part of the file ever holds.
    const QString kao = u"顔文字（＾ω＾）\r\n"_s.repeated(900000);
    const QString ascii = u"a"_s.repeated(6000000);
    QString pairAtTheEdge = ascii;
    // Puts the high surrogate at unit 1048575 and the low one at 1048576. If they were encoded
    // apart, each would be taken for a lone surrogate and written as '?'.
    pairAtTheEdge.insert((1 << 20) - 1, u"😀"_s); // its halves would fall into two slices
    QTest::newRow("CP932") << QStringList{u"前"_s, kao, u"後"_s} << TextEncoding::Cp932;
    QTest::newRow("UTF-8") << QStringList{kao, ascii} << TextEncoding::Utf8;
    QTest::newRow("a surrogate pair at a slice's edge")
            << QStringList{pairAtTheEdge} << TextEncoding::Utf8;
    QTest::newRow("kept bytes") << QStringList{kao + QChar(0xDC85) + kao} << TextEncoding::Cp932;
    // The emoji comes after 900000 lines that CP932 can hold, so parts may already have gone out
    // before it is met. The writer then has to call the restart function and begin again in UTF-8.
    QTest::newRow("a character CP932 lacks at the end makes all UTF-8")
            << QStringList{kao + u"😀"_s} << TextEncoding::Cp932;
}

void tst_DataFile::hugeEntriesAreWrittenInParts()
{
    QFETCH(QStringList, entries);
    QFETCH(core::TextEncoding, preferred);
    const core::EncodedText whole = core::encodeText(core::dataFileText(entries), preferred);
    QByteArray written;
    qsizetype largestPart = 0;
    // The sink gathers the parts, and the restart function throws away what came so far; without
    // that the CP932 start would stand before the UTF-8 file. The largest part is not reset, so
    // the limit covers both attempts.
    const std::optional<core::TextEncoding> encoding = core::streamDataFile(
            core::StringListTexts(entries), preferred,
            [&](QByteArrayView part) {
                written += part;
                largestPart = qMax(largestPart, part.size());
                return true;
            },
            [&] {
                written.clear();
                return true;
            });
    QCOMPARE(encoding, std::optional(whole.encoding));
    QVERIFY(written == whole.bytes);
    // 8 << 20 is 8388608 bytes, the most the sink may be given at once. The size found is printed
    // on failure.
    QVERIFY2(largestPart <= 8 << 20, QByteArray::number(largestPart));
}

void tst_DataFile::streamStopsWhereItIsRefused_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pieceEntries");
    QTest::addColumn<bool>("refuseRestart");
    // Many entries are encoded on several threads while the sink takes the parts in order.
    QTest::newRow("sink, one thread") << 100 << 10 << false;
    QTest::newRow("sink, several threads") << 40000 << 1000 << false;
    QTest::newRow("restart, one thread") << 100 << 10 << true;
    QTest::newRow("restart, several threads") << 40000 << 1000 << true;
}

void tst_DataFile::streamStopsWhereItIsRefused()
{
    QFETCH(int, count);
    QFETCH(int, pieceEntries);
    QFETCH(bool, refuseRestart);
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(u"顔"_s + QString::number(i));
    // Placed last so that the entries before it speak for CP932 and the change to UTF-8 comes from
    // the final one.
    if (refuseRestart)
        entries.append(u"😀"_s); // no CP932 code: the file must start again as UTF-8
    int parts = 0;
    int restarts = 0;
    // When the restart is to be refused, the sink accepts every part, so the refusal has one
    // source in each row. Otherwise it refuses the third part. The counters are plain ints, so the
    // calls must not overlap, however many threads encode.
    const std::optional<core::TextEncoding> written = core::streamDataFile(
            core::StringListTexts(entries), core::TextEncoding::Cp932, pieceEntries,
            [&](QByteArrayView) { return ++parts < 3 || refuseRestart; },
            [&] {
                ++restarts;
                return !refuseRestart;
            });
    // A refusal from either function shows as an empty result, not as an encoding.
    QVERIFY(!written);
    QCOMPARE(restarts, refuseRestart ? 1 : 0);
    if (!refuseRestart)
        QCOMPARE(parts, 3); // nothing after the refused part
}

void tst_DataFile::entriesReadAreStringsOfTheirOwn()
{
    // Each text read must act as a string of its own.
    const QString sep = core::separatorLine();
    core::DataFileContents contents =
            core::readDataFile(utf8Lines({u"abc"_s, sep, u"de"_s, sep, u"fgh"_s, sep}));
    QStringList entries = contents.entries;
    QCOMPARE(entries, (QStringList{u"abc"_s, u"de"_s, u"fgh"_s}));
    // Index 3 is the terminator behind "abc". It must be there even if the texts read lie one
    // behind the other in shared memory, where the next unit could belong to another entry.
    QCOMPARE(entries.at(0).utf16()[3], u'\0');

    QString grown = entries.at(0);
    // Growing one copy and changing another must leave the list and its neighbours alone; the list
    // is compared again below for that reason.
    grown += u"XYZ"_s;
    QString changed = entries.at(1);
    changed[0] = u'D';
    QCOMPARE(grown, u"abcXYZ"_s);
    QCOMPARE(changed, u"De"_s);
    QCOMPARE(entries, (QStringList{u"abc"_s, u"de"_s, u"fgh"_s}));

    // The last holder of a block may grow its text where the others were.
    QString last = entries.at(1);
    // Both lists let go of their strings here, which leaves this copy as the last holder.
    // Appending, prepending and squeezing then go through the ways a string may move or reuse its
    // memory, and the text has to come through unchanged.
    contents = {};
    entries.clear();
    last += u"-and-more-text"_s;
    last.prepend(u">"_s);
    QCOMPARE(last, u">de-and-more-text"_s);
    last.squeeze();
    QCOMPARE(last, u">de-and-more-text"_s);
}

// Gives a main function without an application object, so a test here cannot count on an event
// loop. The moc include below is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_APPLESS_MAIN(tst_DataFile)
#include "tst_datafile.moc"
