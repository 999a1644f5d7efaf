// The settings file's conversions: lines read as numbers and truth values, and the texts written.

#include "core/SettingsConversions.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_SettingsConversions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toNumber_data();
    void toNumber();
    void toTruth_data();
    void toTruth();
    void formatNumber_data();
    void formatNumber();
    void formatTruth();
    void writtenWholeNumbersReadBack();
};

// Rows with valid set to false carry 0 only to fill the column; toNumber() below doesn't compare
// it.
void tst_SettingsConversions::toNumber_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << u"0"_s << true << 0;
    QTest::newRow("whole") << u"4095"_s << true << 4095;
    QTest::newRow("negative") << u"-15"_s << true << -15;
    QTest::newRow("plus sign") << u"+7"_s << true << 7;
    QTest::newRow("surrounding blanks") << u"  42\t "_s << true << 42;
    // Thirteen digits, but the value fits. Length alone is no reason to refuse a number.
    QTest::newRow("leading zeros") << u"0002147483647"_s << true << 2147483647;
    // A half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4; the sign makes no
    // difference to this.
    QTest::newRow("2.5 rounds to even 2") << u"2.5"_s << true << 2;
    QTest::newRow("3.5 rounds to even 4") << u"3.5"_s << true << 4;
    QTest::newRow("-2.5 rounds to even -2") << u"-2.5"_s << true << -2;
    QTest::newRow("-3.5 rounds to even -4") << u"-3.5"_s << true << -4;
    QTest::newRow("0.5 rounds to 0") << u"0.5"_s << true << 0;
    // As a double this would be exactly 2.5 and round to 2. The expected 3 requires the digits
    // beyond double precision to count, and likewise in the next row, where a double would be 3.5
    // and give 4.
    QTest::newRow("just above a half rounds up") << u"2.50000000000000000001"_s << true << 3;
    QTest::newRow("just below a half rounds down") << u"3.49999999999999999999"_s << true << 3;
    QTest::newRow("written fraction") << u"7537.5"_s << true << 7538;
    QTest::newRow("-0.4 is 0") << u"-0.4"_s << true << 0;
    QTest::newRow("fraction without whole part") << u".6"_s << true << 1;
    QTest::newRow("point without fraction") << u"5."_s << true << 5;
    QTest::newRow("exponent") << u"1e3"_s << true << 1000;
    // The exponent is applied before rounding: 25E-1 is 2.5, which goes to the even 2.
    QTest::newRow("exponent with sign and capital") << u"25E-1"_s << true << 2;
    QTest::newRow("fraction with exponent") << u"2.5e1"_s << true << 25;
    // Too small for a double, yet a valid number that rounds to 0 and not an error.
    QTest::newRow("tiny") << u"1e-400"_s << true << 0;
    // A zero stays zero whatever the exponent, so the range check mustn't look at the exponent
    // alone. With a mantissa of 1, a huge exponent is out of range, as a later row shows.
    QTest::newRow("zero with huge exponent") << u"0e999999999999999999"_s << true << 0;
    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    // Written as a subtraction because 2147483648 doesn't fit in an int, and the minus sign would
    // be applied only after that literal.
    QTest::newRow("smallest") << u"-2147483648"_s << true << int(-2147483647 - 1);
    QTest::newRow("largest plus a fraction below a half")
            << u"2147483647.4"_s << true << 2147483647;
    // Halfway between -2147483648 and -2147483649; the even one is the first, which is still in
    // range.
    QTest::newRow("smallest minus a half rounds to even")
            << u"-2147483648.5"_s << true << int(-2147483647 - 1);
    QTest::newRow("one above the largest") << u"2147483648"_s << false << 0;
    QTest::newRow("one below the smallest") << u"-2147483649"_s << false << 0;
    // The range applies to the rounded value: the even neighbour is 2147483648, one too many,
    // whereas 2147483647.4 rounds down and is accepted.
    QTest::newRow("largest plus a half rounds out") << u"2147483647.5"_s << false << 0;
    QTest::newRow("eleven digits") << u"10000000000"_s << false << 0;
    QTest::newRow("huge exponent") << u"1e99999999999999999999"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("blanks only") << u"   "_s << false << 0;
    QTest::newRow("letters") << u"abc"_s << false << 0;
    QTest::newRow("trailing letter") << u"12a"_s << false << 0;
    QTest::newRow("inner blank") << u"1 2"_s << false << 0;
    QTest::newRow("point only") << u"."_s << false << 0;
    QTest::newRow("sign only") << u"-"_s << false << 0;
    QTest::newRow("two signs") << u"+-1"_s << false << 0;
    QTest::newRow("exponent without digits") << u"1e+"_s << false << 0;
    QTest::newRow("exponent without mantissa") << u"e3"_s << false << 0;
    QTest::newRow("thousands separator") << u"1,000"_s << false << 0;
    QTest::newRow("hexadecimal") << u"0x10"_s << false << 0;
    QTest::newRow("truth word") << u"True"_s << false << 0;
}

void tst_SettingsConversions::toNumber()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(int, value);

    const std::optional<qint32> n = core::settings::toNumber(line);
    QCOMPARE(n.has_value(), valid);
    // An empty optional must not be dereferenced, so the value is compared only where one is
    // expected.
    if (valid)
        QCOMPARE(*n, value);
}

// A line is a truth value if it is one of the two words, in any case and with blanks around it, or
// a number, where anything but zero is true.
void tst_SettingsConversions::toTruth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("value");

    QTest::newRow("True") << u"True"_s << true << true;
    QTest::newRow("False") << u"False"_s << true << false;
    QTest::newRow("any case") << u"tRUE"_s << true << true;
    QTest::newRow("blanks around a word") << u" false "_s << true << false;
    QTest::newRow("0 is false") << u"0"_s << true << false;
    QTest::newRow("-1 is true") << u"-1"_s << true << true;
    QTest::newRow("1 is true") << u"1"_s << true << true;
    // toNumber would round 0.4 to 0, so truth has to be decided from the number as written, before
    // rounding.
    QTest::newRow("a nonzero fraction is true") << u"0.4"_s << true << true;
    QTest::newRow("a written zero fraction is false") << u"-0.0e5"_s << true << false;
    // A double would underflow to 0 here and read as false. The nonzero digit in the line decides.
    QTest::newRow("a tiny number is true") << u"1e-400"_s << true << true;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("other word") << u"yes"_s << false << false;
    // The whole word must match; a correct beginning isn't enough.
    QTest::newRow("longer word") << u"Truely"_s << false << false;
    QTest::newRow("word with a trailing letter") << u"Falsey"_s << false << false;
}

void tst_SettingsConversions::toTruth()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(bool, value);

    const std::optional<bool> b = core::settings::toTruth(line);
    QCOMPARE(b.has_value(), valid);
    if (valid)
        QCOMPARE(*b, value);
}

// Numbers are written with at most seven significant digits, without an exponent and without
// trailing zeros in the fraction.
void tst_SettingsConversions::formatNumber_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 4095.0f << u"4095"_s;
    QTest::newRow("negative") << -15.0f << u"-15"_s;
    QTest::newRow("zero") << 0.0f << u"0"_s;
    // The sign of a negative zero is dropped, so both zeros are written alike.
    QTest::newRow("negative zero") << -0.0f << u"0"_s;
    QTest::newRow("half") << 7537.5f << u"7537.5"_s;
    QTest::newRow("below one") << 0.25f << u"0.25"_s;
    QTest::newRow("seven digits") << 1234567.0f << u"1234567"_s;
    // A float holds 12345678 exactly, but only seven digits are kept: the last one is rounded and
    // its place filled with a zero.
    QTest::newRow("eight digits round to seven") << 12345678.0f << u"12345680"_s;
    // The nearest float is slightly above 1e20. Seven digits hide the difference, and zeros fill
    // the remaining places.
    QTest::newRow("large without exponent") << 1e20f << u"100000000000000000000"_s;
    QTest::newRow("small without exponent") << 1e-5f << u"0.00001"_s;
    QTest::newRow("binary fraction shown to seven digits") << 0.1f << u"0.1"_s;
    QTest::newRow("third") << (1.0f / 3.0f) << u"0.3333333"_s;
    QTest::newRow("fraction rounded to seven digits") << 1234.5678f << u"1234.568"_s;
}

void tst_SettingsConversions::formatNumber()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(core::settings::formatNumber(value), text);
}

void tst_SettingsConversions::formatTruth()
{
    QCOMPARE(core::settings::formatTruth(true), u"True"_s);
    QCOMPARE(core::settings::formatTruth(false), u"False"_s);
    // The written words must be readable by toTruth, or a saved setting would be lost on the next
    // load.
    QCOMPARE(core::settings::toTruth(core::settings::formatTruth(true)), std::optional<bool>(true));
    QCOMPARE(core::settings::toTruth(core::settings::formatTruth(false)),
             std::optional<bool>(false));
}

void tst_SettingsConversions::writtenWholeNumbersReadBack()
{
    // Twip geometry: whole numbers of up to seven digits come back exactly.
    for (int v = -100000; v <= 100000; ++v) {
        // An empty optional is unequal to every int, so a text that can't be read fails here just
        // like a wrong value.
        if (core::settings::toNumber(core::settings::formatNumber(float(v))) != v)
            QFAIL(qPrintable(u"%1 did not come back"_s.arg(v)));
    }
    // All four have seven digits and lie below 2^24, where a float holds every whole number
    // exactly. With eight digits this would fail: 12345678 is written as 12345680.
    for (const int v : {9999999, -9999999, 1 << 23, 5000000})
        QCOMPARE(core::settings::toNumber(core::settings::formatNumber(float(v))),
                 std::optional<qint32>(v));
}

QTEST_APPLESS_MAIN(tst_SettingsConversions)
#include "tst_settingsconversions.moc"
