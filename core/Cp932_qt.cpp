#include "core/Cp932System.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

// Qt's converters for CP932, which it takes from ICU.

namespace core::cp932::system {

namespace {

constexpr const char *name = "CP932";

// One converter per thread (opening one costs more than converting a short text). Stateless: a
// lead byte at the very end is an error, not a character left pending. The error flag stays set
// once raised, and with ICU resetState() does not clear it (Qt 6.4): a fresh converter does. It
// is made in place: a moved ICU converter no longer counts its errors (Qt 6.4).
template<typename Converter>
Converter &converter()
{
    thread_local std::optional<Converter> c;
    if (!c || c->hasError())
        c.emplace(name, QStringConverter::Flag::Stateless);
    return *c;
}

constexpr bool isLeadByte(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

char16_t *decode(QByteArrayView bytes, char16_t *out)
{
    QStringDecoder &decoder = converter<QStringDecoder>();
    if (!decoder.isValid())
        return nullptr;
    QChar *end = decoder.appendToBuffer(reinterpret_cast<QChar *>(out), bytes);
    // Without this check an invalid byte would silently become U+001A.
    return decoder.hasError() ? nullptr : reinterpret_cast<char16_t *>(end);
}

char *encode(QStringView text, char *out)
{
    // Made once a thread, never for an error: the tables ask for every character of a row, and
    // in a row of symbols most have no code, each of which made a fresh converter (opening one
    // costs as much as a row of lookups). The error flag, set once for good, is not read: ICU
    // writes FC FC for a character without a code (FC FC is no code of CP932), or nothing for one
    // that Unicode lets be ignored (U+00AD): the tables ask for one character at a time.
    thread_local QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return nullptr;
    char *const end = encoder.appendToBuffer(out, text);
    if (end == out && !text.isEmpty())
        return nullptr;
    for (const char *p = out; p < end; ++p) {
        if (!isLeadByte(uchar(*p)))
            continue;
        if (p + 1 < end && uchar(p[0]) == 0xFC && uchar(p[1]) == 0xFC)
            return nullptr;
        ++p;
    }
    return end;
}

} // namespace core::cp932::system
