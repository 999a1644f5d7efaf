// The data file over bytes: line splitting, gathering entries, encoding detection and writing.

#include "DataFile.h"

#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString crlf = u"\r\n"_s;

QByteArray utf8Lines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

QByteArray cp932(const QString &text)
{
    QStringEncoder encoder("CP932", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

} // namespace

class tst_DataFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cp932ConverterIsAvailable();
    void separatorLine();
    void splitLines_data();
    void splitLines();
    void readDataFile_data();
    void readDataFile();
    void decodeText_data();
    void decodeText();
    void encodeText_data();
    void encodeText();
    void dataFileText();
    void fileThatWasOnlyReadComesBackByteForByte_data();
    void fileThatWasOnlyReadComesBackByteForByte();
    void entriesSurviveWritingAndReading_data();
    void entriesSurviveWritingAndReading();
    void manyEntriesRoundTrip_data();
    void manyEntriesRoundTrip();
};

void tst_DataFile::cp932ConverterIsAvailable()
{
    QVERIFY(QStringDecoder("CP932").isValid());
    QVERIFY(QStringEncoder("CP932").isValid());
}

void tst_DataFile::separatorLine()
{
    QCOMPARE(core::separatorLine().size(), 42);
    QCOMPARE(cp932(core::separatorLine()).size(), 61);
}

void tst_DataFile::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty text has no lines") << QString() << QStringList();
    QTest::newRow("last line needs no end") << u"a"_s << QStringList{u"a"_s};
    QTest::newRow("final CR LF adds no line") << u"a\r\n"_s << QStringList{u"a"_s};
    QTest::newRow("lone CR LF is one empty line") << u"\r\n"_s << QStringList{QString()};
    QTest::newRow("lone CR is one empty line") << u"\r"_s << QStringList{QString()};
    QTest::newRow("empty line between")
            << u"a\r\n\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("lone CR ends a line") << u"a\rb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lone LF stays in the line")
            << u"a\nb\r\n\n"_s << QStringList{u"a\nb"_s, u"\n"_s};
    QTest::newRow("CR then CR LF") << u"a\r\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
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
    QTest::newRow("three entries, the last empty")
            << utf8Lines({u"a"_s, sep, u"b"_s, u"c"_s, sep, sep})
            << QStringList{u"a"_s, u"b\r\nc"_s, QString()} << false;
    QTest::newRow("leading empty lines are dropped")
            << utf8Lines({QString(), QString(), u"x"_s, sep}) << QStringList{u"x"_s} << false;
    QTest::newRow("trailing empty line stays")
            << utf8Lines({u"x"_s, QString(), sep}) << QStringList{u"x\r\n"_s} << false;
    QTest::newRow("inner empty line stays")
            << utf8Lines({u"x"_s, QString(), u"y"_s, sep}) << QStringList{u"x\r\n\r\ny"_s} << false;
    QTest::newRow("only empty lines give the empty text")
            << utf8Lines({QString(), QString(), sep}) << QStringList{QString()} << false;
    QTest::newRow("text after the last separator is dropped")
            << utf8Lines({u"a"_s, sep, u"b"_s}) << QStringList{u"a"_s} << true;
    QTest::newRow("empty lines after the last separator drop nothing")
            << utf8Lines({u"a"_s, sep, QString(), QString()}) << QStringList{u"a"_s} << false;
    QTest::newRow("unterminated last line is dropped")
            << QByteArray("abc") << QStringList() << true;
    QTest::newRow("separator with a trailing blank is text")
            << utf8Lines({u"a"_s, sep + u' ', sep}) << QStringList{u"a\r\n"_s + sep + u' '}
            << false;
    QTest::newRow("separator in another case is text")
            << utf8Lines({sep.toUpper(), sep}) << QStringList{sep.toUpper()} << false;
    QTest::newRow("last separator needs no line end")
            << (QByteArray("a\r\n") + sepBytes) << QStringList{u"a"_s} << false;
    QTest::newRow("lone CR line ends become CR LF")
            << (QByteArray("a\rb\r") + sepBytes + '\r') << QStringList{u"a\r\nb"_s} << false;
    QTest::newRow("lone CR before a trailing empty line")
            << (QByteArray("x\r\r") + sepBytes + "\r\n") << QStringList{u"x\r\n"_s} << false;
    QTest::newRow("mixed line ends") << (QByteArray("a\r\nb\rc\r\r\n") + sepBytes + "\r\n")
                                     << QStringList{u"a\r\nb\r\nc\r\n"_s} << false;
    QTest::newRow("lone LF stays in the text")
            << (QByteArray("a\nb\r\n\n") + "\r\n" + sepBytes + "\r\n")
            << QStringList{u"a\nb\r\n\n"_s} << false;
    QTest::newRow("LF before the separator makes it text")
            << (QByteArray("a\n") + sepBytes + "\r\n") << QStringList() << true;
    QTest::newRow("byte-order mark is not text")
            << (QByteArray("\xEF\xBB\xBF") + utf8Lines({u"a"_s, sep})) << QStringList{u"a"_s}
            << false;
    QTest::newRow("CP932 file") << cp932(u"顔\r\n"_s + sep + crlf + u"～\\ｱ①\r\n\r\n"_s + sep
                                         + crlf)
                                << QStringList{u"顔"_s, u"～\\ｱ①\r\n"_s} << false;
}

void tst_DataFile::readDataFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QFETCH(bool, dropped);

    const std::optional<core::DataFileContents> contents = core::readDataFile(bytes);
    QVERIFY(contents);
    QCOMPARE(contents->entries, entries);
    QCOMPARE(contents->droppedTrailingText, dropped);

    // The reader works on the decoded text directly; it must agree with the line-based rules.
    const std::optional<core::DecodedText> decoded = core::decodeText(bytes);
    QVERIFY(decoded);
    QCOMPARE(core::parseEntries(core::splitLines(decoded->text)), entries);
}

void tst_DataFile::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("isCp932");
    QTest::addColumn<QString>("text");

    const QString emoticons = u"ʕ•ᴥ•ʔ 😀 e\u0301"_s;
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
    QTest::newRow("UTF-8 character across the probed start")
            << (QByteArray(4095, 'a') + "\xE9\xA1\x94") << true << false
            << (QString(4095, u'a') + u'顔');
    QTest::newRow("lead byte at the end") << QByteArray("a\x82") << false << false << QString();
    QTest::newRow("byte 0x80") << QByteArray("a\x80") << false << false << QString();
    QTest::newRow("byte 0xFD") << QByteArray("\xFD") << false << false << QString();
    QTest::newRow("bad trail byte") << QByteArray("\x82\x20") << false << false << QString();
    QTest::newRow("BOM then invalid UTF-8")
            << QByteArray("\xEF\xBB\xBF\x82\xA0") << false << false << QString();
    QTest::newRow("invalid far after the start")
            << (QByteArray(6000, 'a') + "\x80") << false << false << QString();
}

void tst_DataFile::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, isCp932);
    QFETCH(QString, text);

    const std::optional<core::DecodedText> decoded = core::decodeText(bytes);
    QCOMPARE(decoded.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(decoded->text, text);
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
    QTest::newRow("empty text") << QString() << true << QByteArray() << true;
    // Reading drops one leading BOM: a text that begins with U+FEFF is written behind one.
    QTest::newRow("leading U+FEFF gets a BOM")
            << u"\uFEFFx"_s << false << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << false;
}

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
    QCOMPARE(core::dataFileText({}), QString());
    QCOMPARE(core::dataFileText({u"E"_s, u"F\r\nG"_s}),
             u"E\r\n"_s + sep + u"\r\nF\r\nG\r\n"_s + sep + crlf);
    QCOMPARE(core::dataFileText({QString()}), crlf + sep + crlf);
}

void tst_DataFile::fileThatWasOnlyReadComesBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString sep = core::separatorLine();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("UTF-8 with a trailing empty line") << utf8Lines({u"x"_s, QString(), sep});
    QTest::newRow("UTF-8 emoticons")
            << utf8Lines({u"ʕ•ᴥ•ʔ"_s, sep, u"😀"_s, u"  (´・ω・`)"_s, sep, QString(), sep});
    QTest::newRow("CP932 with backslash, wave dash and kana")
            << cp932(u"＼(^o^)／\r\n"_s + sep + crlf + u"～\\ｱｲ①\r\n  \r\n"_s + sep + crlf + crlf
                     + sep + crlf);
}

void tst_DataFile::fileThatWasOnlyReadComesBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    const std::optional<core::DataFileContents> contents = core::readDataFile(bytes);
    QVERIFY(contents);
    const core::EncodedText written =
            core::encodeText(core::dataFileText(contents->entries), contents->encoding);
    QCOMPARE(written.bytes, bytes);
    QCOMPARE(written.encoding, contents->encoding);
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
    QTest::newRow("lone CR comes back as CR LF")
            << QStringList{u"a\rb\r"_s} << QStringList{u"a\r\nb\r\n"_s};
    QTest::newRow("a separator line inside splits the entry")
            << QStringList{u"a\r\n"_s + sep + u"\r\nb"_s} << QStringList{u"a"_s, u"b"_s};
}

void tst_DataFile::entriesSurviveWritingAndReading()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, readBack);

    for (const core::TextEncoding enc : {core::TextEncoding::Utf8, core::TextEncoding::Cp932}) {
        const core::EncodedText written = core::encodeText(core::dataFileText(entries), enc);
        QCOMPARE(written.encoding, enc);
        const std::optional<core::DataFileContents> contents = core::readDataFile(written.bytes);
        QVERIFY(contents);
        QCOMPARE(contents->entries, readBack);
    }
}

void tst_DataFile::manyEntriesRoundTrip_data()
{
    QTest::addColumn<bool>("withEmoji");
    QTest::newRow("CP932 texts") << false;
    QTest::newRow("texts only UTF-8 can hold") << true;
}

void tst_DataFile::manyEntriesRoundTrip()
{
    QFETCH(bool, withEmoji);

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
        if (withEmoji && i % 9973 == 0)
            text += u"😀"_s;
        entries.append(text);
    }

    const core::EncodedText written =
            core::encodeText(core::dataFileText(entries), core::TextEncoding::Cp932);
    QCOMPARE(written.encoding, withEmoji ? core::TextEncoding::Utf8 : core::TextEncoding::Cp932);
    const std::optional<core::DataFileContents> contents = core::readDataFile(written.bytes);
    QVERIFY(contents);
    QCOMPARE(contents->encoding, written.encoding);
    QCOMPARE(contents->entries.size(), entries.size());
    QCOMPARE(contents->entries, entries);
}

QTEST_APPLESS_MAIN(tst_DataFile)
#include "tst_datafile.moc"
