#include "core/SettingsConversions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace core::settings {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView withoutBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A decimal number kept exactly: value = 0.digits × 10^pointAt, digits without leading zeros
// (empty for zero). Rounding works on the digits themselves, so "2.5000001" is not a half.
struct Decimal
{
    bool negative = false;
    QString digits;
    qint64 pointAt = 0;
};

std::optional<Decimal> parseDecimal(QStringView s)
{
    s = withoutBlanks(s);
    Decimal d;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        d.negative = s[i] == u'-';
        ++i;
    }
    qint64 intDigits = 0;
    bool anyDigit = false;
    bool leading = true; // still skipping leading zeros
    for (; i < s.size() && isDigit(s[i]); ++i) {
        anyDigit = true;
        if (leading && s[i] == u'0')
            continue;
        leading = false;
        d.digits += s[i];
        ++intDigits;
    }
    qint64 skippedFractionZeros = 0;
    if (i < s.size() && s[i] == u'.') {
        for (++i; i < s.size() && isDigit(s[i]); ++i) {
            anyDigit = true;
            if (leading && s[i] == u'0') {
                ++skippedFractionZeros;
                continue;
            }
            leading = false;
            d.digits += s[i];
        }
    }
    if (!anyDigit)
        return std::nullopt;
    qint64 exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            expNegative = s[i] == u'-';
            ++i;
        }
        if (i == s.size() || !isDigit(s[i]))
            return std::nullopt;
        // Saturate: beyond this every value is either far out of range or rounds to zero.
        constexpr qint64 cap = qint64(1) << 40;
        for (; i < s.size() && isDigit(s[i]); ++i)
            exponent = qMin(cap, exponent * 10 + (s[i].unicode() - u'0'));
        if (expNegative)
            exponent = -exponent;
    }
    if (i != s.size())
        return std::nullopt;
    while (!d.digits.isEmpty() && d.digits.back() == u'0')
        d.digits.chop(1);
    d.pointAt = intDigits - skippedFractionZeros + exponent;
    if (d.digits.isEmpty())
        d.negative = false;
    return d;
}

} // namespace

std::optional<qint32> toNumber(const QString &line)
{
    const std::optional<Decimal> d = parseDecimal(line);
    if (!d)
        return std::nullopt;
    if (d->digits.isEmpty())
        return 0;
    // 10 integer digits at most: 2147483648 has 10, anything with 11 is out of range.
    if (d->pointAt > 10)
        return std::nullopt;
    const qsizetype n = d->digits.size();
    qint64 whole = 0;
    for (qint64 k = 0; k < d->pointAt; ++k)
        whole = whole * 10 + (k < n ? d->digits[k].unicode() - u'0' : 0);
    // Round half to even on the digits after the point. Below 0.1 (pointAt < 0) there is
    // nothing to round up.
    if (d->pointAt >= 0 && d->pointAt < n) {
        const int first = d->digits[d->pointAt].unicode() - u'0';
        const bool more = d->pointAt + 1 < n; // trailing zeros were dropped: any rest is nonzero
        if (first > 5 || (first == 5 && (more || whole % 2 != 0)))
            ++whole;
    }
    const qint64 value = d->negative ? -whole : whole;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

std::optional<bool> toTruth(const QString &line)
{
    const QStringView s = withoutBlanks(line);
    if (s.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // The raw number decides: "0.4" is not zero, so it is true.
    const std::optional<Decimal> d = parseDecimal(s);
    if (!d)
        return std::nullopt;
    return !d->digits.isEmpty();
}

QString formatNumber(float v)
{
    if (!std::isfinite(v) || v == 0.0f)
        return QStringLiteral("0");
    // Seven significant digits, rounded from the exact binary value; to_chars ignores the locale.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
    // buf holds [-]d.dddddde±xx
    const char *p = buf;
    const char *const end = res.ptr;
    QString out;
    if (*p == '-') {
        out += u'-';
        ++p;
    }
    QString digits;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.')
            digits += QLatin1Char(*p);
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    while (digits.size() > 1 && digits.back() == u'0')
        digits.chop(1);
    // The value is 0.digits × 10^(exponent + 1).
    const qsizetype pointAt = exponent + 1;
    if (pointAt <= 0) {
        out += u"0.";
        out += QString(-pointAt, u'0');
        out += digits;
    } else if (pointAt >= digits.size()) {
        out += digits;
        out += QString(pointAt - digits.size(), u'0');
    } else {
        out += digits.left(pointAt);
        out += u'.';
        out += digits.mid(pointAt);
    }
    return out;
}

QString formatTruth(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace core::settings
