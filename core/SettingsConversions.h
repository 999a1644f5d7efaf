#pragma once

// Conversions of the settings file's lines: numbers and truth values as the reader accepts them,
// and the texts the writer produces.

#include <QString>
#include <optional>

namespace core::settings {

// A line as a 32-bit signed number: optional blanks and sign, decimal digits with an optional
// fraction ("." separator) and exponent; a fraction is rounded to the nearest whole number, a half
// to the even neighbour. nullopt when the line is not a number or lies outside the 32-bit range.
std::optional<qint32> toNumber(const QString &line);

// "True" / "False" (any case), or a number: 0 is false, any other true. nullopt otherwise.
std::optional<bool> toTruth(const QString &line);

// A single-precision value in plain decimal notation: no exponent, no thousands separator, a
// whole value without a decimal point, at most 7 significant digits.
QString formatNumber(float v);

QString formatTruth(bool b);

} // namespace core::settings
