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
    QStringEncoder &encoder = converter<QStringEncoder>();
    if (!encoder.isValid())
        return nullptr;
    char *end = encoder.appendToBuffer(out, text);
    // Without this check an unencodable character would silently become FC FC.
    return encoder.hasError() ? nullptr : end;
}

} // namespace core::cp932::system
