/*
 * Turns a whole file's bytes into text by trying strict decoders in turn, a cheap probe first, and
 * reports which encoding succeeded.
 */
#include "core/DataFileEncoding.h"

#include "core/DataFileCodecs.h"

#include <QStringDecoder>

namespace core {

namespace {

std::optional<QString> decodeUtf8Text(QByteArrayView bytes)
{
    // The BOM was dropped before: a U+FEFF met here is content and stays.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless
                                   | QStringConverter::Flag::ConvertInitialBom);
    // Needs to be a QString, not auto: decode() converts only on that conversion, so hasError()
    // would otherwise have seen no bytes.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeCp932Text(QByteArrayView bytes)
{
    Cp932Decoder decoder;
    QString text(decoder.room(bytes.size()), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    const char16_t *end = decoder.decode(bytes, begin);
    if (!end)
        return std::nullopt;
    // room() is only an upper bound, so the uninitialised tail is cut off here.
    text.truncate(end - begin);
    return text;
}

} // namespace

std::optional<DecodedText> decodeText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    const bool bom = view.startsWith(utf8Bom);
    if (bom)
        view = view.sliced(3);
    // The probe sees at most 4096 bytes, so a bad byte further on still fails the full decoding
    // and leads to CP932.
    if (mayBeUtf8(view)) {
        if (std::optional<QString> text = decodeUtf8Text(view))
            return DecodedText{std::move(*text), bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8};
    }
    if (bom)
        return std::nullopt; // a BOM followed by invalid UTF-8 is no CP932 text either
    if (std::optional<QString> text = decodeCp932Text(view))
        return DecodedText{std::move(*text), TextEncoding::Cp932};
    return std::nullopt;
}

} // namespace core
