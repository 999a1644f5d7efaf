// CP932 as Windows' code page 932 reads and writes it. Every byte string here is what Windows
// itself reads and writes (checked with MultiByteToWideChar and WideCharToMultiByte), written
// out as literal bytes.

#include "core/Cp932.h"
#include "core/Cp932System.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test. A slot with a _data partner runs once per row of the
// table the partner fills, so a new case is just a new row. The rows pin down exact bytes and
// characters, while the last slot sweeps single codes and characters against the system's
// converter and skips the few that the rows must cover.
class tst_Cp932 final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void duplicateCodes_data();
    void duplicateCodes();
    void undecodable_data();
    void undecodable();
    void unencodable_data();
    void unencodable();
    void intoBuffers();
    void everyCodeAsTheSystemHasIt();
};

void tst_Cp932::roundTrip_data()
{
    // The column names and types must match the QFETCH lines of roundTrip(), which look them up by
    // name at run time.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII with backslash and tilde") << QByteArray("(^_^)\\~") << u"(^_^)\\~"_s;
    QTest::newRow("kana, kanji, half-width katakana")
            << QByteArray("\x82\xA0\x83\x41\x8A\xE7\xB1") << u"あア顔ｱ"_s;
    QTest::newRow("wave dash, minus, double vertical line, horizontal bar")
            << QByteArray("\x81\x60\x81\x7C\x81\x61\x81\x5C") << u"\uFF5E\uFF0D\u2225\u2015"_s;
    // Both bytes are also characters when they stand alone, but after a lead byte they belong to
    // the pair: 81 80 is the one character U+00F7, and 82 A0 is U+3042.
    QTest::newRow("0x80 and 0xA0 as trail bytes")
            << QByteArray("\x81\x80\x82\xA0") << u"\u00F7\u3042"_s;
    // F0 40 and F9 FC are the two ends of the user-defined area: ten lead bytes with 188 trail
    // bytes each give 1880 characters, U+E000 to U+E757.
    QTest::newRow("NEC circled digit, IBM kanji, user-defined area")
            << QByteArray("\x87\x40\xFA\x5C\xF0\x40\xF9\xFC") << u"\u2460\u7E8A\uE000\uE757"_s;
    // Single bytes read as C0 controls, U+0080 and private-use characters, and written back.
    QTest::newRow("control bytes 0x1A 0x1C 0x7F") << QByteArray("a\x1A"
                                                                "b\x1C"
                                                                "c\x7F")
                                                  << u"a\u001Ab\u001Cc\u007F"_s;
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, \x80b would be one escape of value 0x80B.
    QTest::newRow("byte 0x80") << QByteArray("a\x80"
                                             "b")
                               << u"a\u0080b"_s;
    QTest::newRow("byte 0xA0") << QByteArray("\xA0") << u"\uF8F0"_s;
    QTest::newRow("bytes 0xFD 0xFE 0xFF") << QByteArray("\xFD\xFE\xFF") << u"\uF8F1\uF8F2\uF8F3"_s;
    // Splits as 82A0, A0, 82A2, 80, 8341, FF. The byte A0 is a trail byte first and a character of
    // its own right after, so only its position tells which.
    QTest::newRow("single bytes between double-byte characters")
            << QByteArray("\x82\xA0\xA0\x82\xA2\x80\x83\x41\xFF") << u"あ\uF8F0い\u0080ア\uF8F3"_s;
}

void tst_Cp932::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // decode() gives an optional, and QVERIFY leaves the slot when it is empty, so the dereference
    // below is never reached without a value.
    const std::optional<QString> decoded = core::cp932::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(*decoded, text);
    const std::optional<QByteArray> encoded = core::cp932::encode(text);
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
}

// Characters with two or three codes: each code reads as the character, which is written with
// the one code Windows writes.
void tst_Cp932::duplicateCodes_data()
{
    // Reading and writing need separate columns here: 87 90 reads as U+2252, but that is written
    // as 81 E0, so such a code cannot be a row of roundTrip().
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    // NEC row 13 symbols are written as the JIS codes of row 2.
    QTest::newRow("U+2252 from NEC 0x8790, written 0x81E0")
            << QByteArray("\x87\x90") << u"\u2252"_s << QByteArray("\x81\xE0");
    QTest::newRow("U+2261 from NEC 0x8791, written 0x81DF")
            << QByteArray("\x87\x91") << u"\u2261"_s << QByteArray("\x81\xDF");
    QTest::newRow("U+222B from NEC 0x8792, written 0x81E7")
            << QByteArray("\x87\x92") << u"\u222B"_s << QByteArray("\x81\xE7");
    QTest::newRow("U+221A from NEC 0x8795, written 0x81E3")
            << QByteArray("\x87\x95") << u"\u221A"_s << QByteArray("\x81\xE3");
    QTest::newRow("U+22A5 from NEC 0x8796, written 0x81DB")
            << QByteArray("\x87\x96") << u"\u22A5"_s << QByteArray("\x81\xDB");
    QTest::newRow("U+2220 from NEC 0x8797, written 0x81DA")
            << QByteArray("\x87\x97") << u"\u2220"_s << QByteArray("\x81\xDA");
    QTest::newRow("U+2235 from NEC 0x879A, written 0x81E6")
            << QByteArray("\x87\x9A") << u"\u2235"_s << QByteArray("\x81\xE6");
    QTest::newRow("U+2235 from IBM 0xFA5B, written 0x81E6")
            << QByteArray("\xFA\x5B") << u"\u2235"_s << QByteArray("\x81\xE6");
    QTest::newRow("U+2229 from NEC 0x879B, written 0x81BF")
            << QByteArray("\x87\x9B") << u"\u2229"_s << QByteArray("\x81\xBF");
    QTest::newRow("U+222A from NEC 0x879C, written 0x81BE")
            << QByteArray("\x87\x9C") << u"\u222A"_s << QByteArray("\x81\xBE");
    QTest::newRow("U+FFE2 from NEC-selected IBM 0xEEF9, written 0x81CA")
            << QByteArray("\xEE\xF9") << u"\uFFE2"_s << QByteArray("\x81\xCA");
    QTest::newRow("U+FFE2 from IBM 0xFA54, written 0x81CA")
            << QByteArray("\xFA\x54") << u"\uFFE2"_s << QByteArray("\x81\xCA");
    // Roman numerals: the capitals keep NEC's code, the small ones take IBM's.
    QTest::newRow("U+2160 from IBM 0xFA4A, written NEC 0x8754")
            << QByteArray("\xFA\x4A") << u"\u2160"_s << QByteArray("\x87\x54");
    QTest::newRow("U+2170 from NEC-selected IBM 0xEEEF, written IBM 0xFA40")
            << QByteArray("\xEE\xEF") << u"\u2170"_s << QByteArray("\xFA\x40");
    QTest::newRow("U+3231 from IBM 0xFA58, written NEC 0x878A")
            << QByteArray("\xFA\x58") << u"\u3231"_s << QByteArray("\x87\x8A");
    QTest::newRow("U+2116 from IBM 0xFA59, written NEC 0x8782")
            << QByteArray("\xFA\x59") << u"\u2116"_s << QByteArray("\x87\x82");
    QTest::newRow("U+2121 from IBM 0xFA5A, written NEC 0x8784")
            << QByteArray("\xFA\x5A") << u"\u2121"_s << QByteArray("\x87\x84");
    // Kanji of the NEC-selected IBM rows are written with the IBM codes.
    QTest::newRow("U+7E8A from NEC-selected IBM 0xED40, written IBM 0xFA5C")
            << QByteArray("\xED\x40") << u"\u7E8A"_s << QByteArray("\xFA\x5C");
    QTest::newRow("U+9ED1 from NEC-selected IBM 0xEEEC, written IBM 0xFC4B")
            << QByteArray("\xEE\xEC") << u"\u9ED1"_s << QByteArray("\xFC\x4B");
}

void tst_Cp932::duplicateCodes()
{
    QFETCH(QByteArray, read);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    // The third comparison closes the circle: the code that is written must read back as the same
    // character, or a save would change the text.
    QCOMPARE(core::cp932::decode(read), std::optional<QString>(text));
    QCOMPARE(core::cp932::encode(text), std::optional<QByteArray>(written));
    QCOMPARE(core::cp932::decode(written), std::optional<QString>(text));
}

void tst_Cp932::undecodable_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // One bad code refuses the whole input: the valid "a" in front does not come back as a partial
    // result.
    QTest::newRow("lead byte at the end") << QByteArray("a\x82");
    QTest::newRow("lead byte before a line end") << QByteArray("\x82\r\n");
    // Trail bytes end at 0xFC. 0xFD is a character when alone, yet it must not rescue the
    // unfinished pair before it.
    QTest::newRow("lead byte before 0xFD") << QByteArray("\x82\xFD");
    QTest::newRow("trail byte out of range") << QByteArray("\x82\x20");
    // Both bytes lie in the lead and trail ranges, so only the table lookup can refuse this one.
    QTest::newRow("unassigned code in row 0x85") << QByteArray("\x85\x40");
    QTest::newRow("unassigned code after single bytes") << QByteArray("\xA0\x80\x85\x40");
}

void tst_Cp932::undecodable()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(core::cp932::decode(bytes), std::nullopt);
}

void tst_Cp932::unencodable_data()
{
    QTest::addColumn<QString>("text");

    // No best fit: look-alikes are refused, never written with another character's code.
    QTest::newRow("wave dash U+301C") << u"\u301C"_s;
    QTest::newRow("yen sign U+00A5") << u"\u00A5"_s;
    QTest::newRow("overline U+203E") << u"\u203E"_s;
    QTest::newRow("em dash U+2014") << u"\u2014"_s;
    // Its look-alike U+FF0D is the character that 81 7C stands for in roundTrip_data().
    QTest::newRow("minus sign U+2212") << u"\u2212"_s;
    // everyCodeAsTheSystemHasIt() skips U+F86F, so its refusal is checked here.
    QTest::newRow("private use U+F86F") << u"a\uF86F"_s;
    // The emoji is a surrogate pair, which the sweep over single UTF-16 units below cannot form.
    QTest::newRow("emoji beside kana") << u"あ😀"_s;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    QTest::newRow("after a single-byte character") << u"\uF8F0\u301C"_s;
}

void tst_Cp932::unencodable()
{
    QFETCH(QString, text);
    QCOMPARE(core::cp932::encode(text), std::nullopt);
}

void tst_Cp932::intoBuffers()
{
    // Writing into a buffer of the advertised room leaves what was there before intact.
    const QByteArray bytes("x\x82\xA0\xA0y\xFF");
    // One unit more in front for the '<' guard and one behind, so decoding starts inside the
    // string and not at its first unit.
    QString out(core::cp932::decodeRoom(bytes.size()) + 2, u'#');
    out[0] = u'<';
    char16_t *begin = reinterpret_cast<char16_t *>(out.data()) + 1;
    // The result points just past the last unit written, or is null on failure. Six bytes become
    // five units here, and the view below ends there, leaving out the '#' filler.
    char16_t *end = core::cp932::decode(bytes, begin);
    QVERIFY(end);
    QCOMPARE(QStringView(begin, end), u"xあ\uF8F0y\uF8F3"_s);
    QCOMPARE(out.front(), u'<');

    // Three characters become four bytes, 78 A0 82 A0, with A0 once as a character and once as a
    // trail byte.
    const QString text = u"x\uF8F0あ"_s;
    QByteArray encoded(core::cp932::encodeRoom(text.size()), '#');
    char *e = core::cp932::encode(text, encoded.data());
    QVERIFY(e);
    QCOMPARE(QByteArrayView(encoded.constData(), e), QByteArrayView("x\xA0\x82\xA0"));
}

// The tables answer for every code and every character as the system's converter does when
// handed that code or character alone, the single bytes coded here aside.
void tst_Cp932::everyCodeAsTheSystemHasIt()
{
    // These eight bytes are skipped as first bytes only. None of them lies in the lead ranges
    // below, so no pair is lost, and as trail bytes they are still compared.
    const QByteArray own("\x1A\x1C\x7F\x80\xA0\xFD\xFE\xFF", 8);
    // Turns the system converter's end pointer, null on refusal, into the optional that
    // core::cp932::decode() returns, so that refusals compare as well as characters.
    auto systemDecode = [](QByteArrayView code) -> std::optional<QString> {
        char16_t out[4];
        const char16_t *end = core::cp932::system::decode(code, out);
        return end ? std::optional(QString(reinterpret_cast<const QChar *>(out), end - out))
                   : std::nullopt;
    };
    // Counted from the system's answers, not from ours: if both sides refused everything they
    // would agree, and the sweep would pass without having compared a single character.
    int characters = 0;
    for (int lead = 0; lead < 256; ++lead) {
        if (own.contains(char(lead)))
            continue;
        const char single = char(lead);
        QCOMPARE(core::cp932::decode(QByteArrayView(&single, 1)), systemDecode({&single, 1}));
        // 31 and 29 lead bytes, 60 in all, with 256 trail bytes each make 15360 pairs. Trail bytes
        // outside the valid range are included, so that refusals are compared too.
        const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        for (int trail = 0; isLead && trail < 256; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            const std::optional<QString> expected = systemDecode({pair, 2});
            const std::optional<QString> decoded = core::cp932::decode(QByteArrayView(pair, 2));
            // QFAIL names the pair, which a plain comparison would not show, and ends the slot at
            // the first mismatch.
            if (decoded != expected)
                QFAIL(qPrintable(QString::asprintf("code %02X %02X", lead, trail)));
            characters += expected && expected->size() == 1;
        }
    }
    // Every double-byte code of Windows' table, NEC's and IBM's rows and the user-defined area.
    QVERIFY2(characters > 9000, qPrintable(QString::number(characters)));

    // The characters of the eight bytes skipped above, and U+F86F, which has a row in
    // unencodable_data().
    const QString ownCharacters = u"\u001A\u001C\u007F\u0080\uF86F\uF8F0\uF8F1\uF8F2\uF8F3"_s;
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int unit = 0; unit < 0x10000; ++unit) {
        const char16_t c = char16_t(unit);
        if (ownCharacters.contains(QChar(c)) || (c >= 0xDC80 && c <= 0xDCFF))
            continue; // the escapes are bytes of their own, tested with the data file
        char out[8];
        const char *end = core::cp932::system::encode(QStringView(&c, 1), out);
        const std::optional<QByteArray> expected =
                end ? std::optional(QByteArray(out, end - out)) : std::nullopt;
        if (core::cp932::encode(QStringView(&c, 1)) != expected)
            QFAIL(qPrintable(QString::asprintf("U+%04X", unit)));
    }
}

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_Cp932)
#include "tst_cp932.moc"
