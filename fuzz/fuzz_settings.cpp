// Any text: the settings conversions neither crash nor contradict each other; numbers written
// come back as near as seven significant digits allow.

#include "core/SettingsConversions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

void checkFormatted(float f)
{
    if (!std::isfinite(f))
        return;
    const QString text = core::settings::formatNumber(f);
    check(!text.contains(u'e') && !text.contains(u'E'), "exponent in a written number");
    const std::optional<qint32> n = core::settings::toNumber(text);
    const double v = double(f);
    if (std::fabs(v) < 2.0e9) {
        check(n.has_value(), "written number cannot be read");
        // Seven significant digits, then rounding to a whole number.
        check(std::fabs(double(*n) - v) <= 0.5 + std::fabs(v) * 5e-7, "read far from written");
        if (v == std::nearbyint(v) && std::fabs(v) < 1e7)
            check(double(*n) == v, "whole number of seven digits not read back exactly");
    } else if (std::fabs(v) > 2.2e9) {
        check(!n.has_value(), "number outside 32 bits read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<qint32> n = core::settings::toNumber(line);
    const std::optional<bool> b = core::settings::toTruth(line);
    // A nonzero number read is a true truth value; the raw number decides, so not the converse.
    if (n && *n != 0)
        check(b.has_value() && *b, "nonzero number not true");
    if (n)
        check(b.has_value(), "a number is no truth value");

    if (size >= 4) {
        std::int32_t whole;
        std::memcpy(&whole, data, 4);
        checkFormatted(float(whole));
        float f;
        std::memcpy(&f, data, 4);
        checkFormatted(f);
    }
    return 0;
}
