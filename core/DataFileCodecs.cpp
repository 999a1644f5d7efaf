#include "core/DataFileCodecs.h"

#include "core/Cp932.h"
#include "core/DataFileRules.h"

#include <QStringDecoder>

#include <cstring>

namespace core {

namespace {

constexpr auto stateless = QStringConverter::Flag::Stateless;
// A BOM is dropped before decoding, so a U+FEFF met by a decoder is content and stays.
constexpr auto keepBom = QStringConverter::Flag::ConvertInitialBom;

// Hand-written rather than QStringDecoder::appendToBuffer, which reads a large UTF-8 file
// markedly slower (bench_datafile's UTF-8 read figure measures it). It accepts what
// QStringDecoder accepts; decodeText, which uses Qt's, is what the fuzz target holds it to.
// Escaping, a byte that begins no character is kept as its escape; else decoding stops there.
template<bool Escaping>
char16_t *decodeUtf8(QByteArrayView bytes, char16_t *out, qsizetype *escaped)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    while (p != end) {
        const uint c = *p;
        // Three bytes first: most of Japanese text.
        if ((c & 0xF0) == 0xE0) {
            if (end - p >= 3) {
                const uint c1 = p[1], c2 = p[2];
                const uint u = ((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
                if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80 && u >= 0x800
                    && (u < 0xD800 || u > 0xDFFF)) {
                    *out++ = char16_t(u);
                    p += 3;
                    continue;
                }
            }
        } else if (c < 0x80) {
            *out++ = char16_t(c);
            ++p;
            while (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull)
                    break;
                for (int i = 0; i < 8; ++i)
                    out[i] = p[i];
                p += 8;
                out += 8;
            }
            continue;
        } else if (c >= 0xC2 && c < 0xE0) {
            if (end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
                continue;
            }
        } else if (c >= 0xF0 && c < 0xF5) {
            if (end - p >= 4) {
                const uint c1 = p[1], c2 = p[2], c3 = p[3];
                const uint u =
                        ((c & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((c2 & 0x3F) << 6) | (c3 & 0x3F);
                if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80 && (c3 & 0xC0) == 0x80
                    && u >= 0x10000 && u <= 0x10FFFF) {
                    *out++ = QChar::highSurrogate(u);
                    *out++ = QChar::lowSurrogate(u);
                    p += 4;
                    continue;
                }
            }
        }
        // A bad or cut-off sequence, a continuation byte, C0, C1 or F5 and above.
        if constexpr (!Escaping) {
            return nullptr;
        } else {
            *out++ = escapeOf(uchar(c));
            ++p;
            ++*escaped;
        }
    }
    return out;
}

} // namespace

bool holdsEscapes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i))
            return true;
    }
    return false;
}

QString withEscapesReplaced(QStringView text)
{
    QString out = text.toString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

qsizetype Utf8Decoder::room(qsizetype bytes) const
{
    return bytes;
}

char16_t *Utf8Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    return decodeUtf8<false>(bytes, out, nullptr);
}

char16_t *EscapingUtf8Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    return decodeUtf8<true>(bytes, out, &escaped);
}

qsizetype Cp932Decoder::room(qsizetype bytes) const
{
    return cp932::decodeRoom(bytes);
}

char16_t *Cp932Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    return cp932::decode(bytes, out);
}

qsizetype EscapingCp932Decoder::room(qsizetype bytes) const
{
    return cp932::decodeRoom(bytes);
}

char16_t *EscapingCp932Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    return cp932::decodeEscaping(bytes, out, escaped);
}

Utf8Encoder::Utf8Encoder() : m_encoder(QStringConverter::Utf8, stateless) { }

qsizetype Utf8Encoder::room(qsizetype units) const
{
    return m_encoder.requiredSpace(units);
}

char *Utf8Encoder::encode(QStringView text, char *out)
{
    char *end = m_encoder.appendToBuffer(out, text);
    if (!m_encoder.hasError())
        return end;
    // A surrogate without its partner: Qt's encoder writes U+FFFD for it, and toUtf8 '?', which
    // written files have always had; an escape is the byte it was read from.
    m_encoder.resetState();
    const qsizetype n = text.size();
    qsizetype run = 0; // start of the characters not yet written
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        out = m_encoder.appendToBuffer(out, text.sliced(run, i - run));
        *out++ = isEscapeAt(text, i) ? char(c & 0xFF) : '?';
        run = i + 1;
    }
    out = m_encoder.appendToBuffer(out, text.sliced(run));
    return out;
}

qsizetype Cp932Encoder::room(qsizetype units) const
{
    return cp932::encodeRoom(units);
}

char *Cp932Encoder::encode(QStringView text, char *out)
{
    return cp932::encode(text, out);
}

bool mayBeUtf8(QByteArrayView bytes)
{
    // Not stateless: a sequence cut off at the end waits for more bytes instead of failing.
    QStringDecoder decoder(QStringConverter::Utf8, keepBom);
    // decode() converts only when its result becomes a QString: unconverted, nothing would be
    // looked at and every file would seem to be UTF-8.
    const QString probe = decoder.decode(bytes.first(qMin(bytes.size(), qsizetype(4096))));
    return !decoder.hasError();
}

const QByteArray &utf8Separator()
{
    static const QByteArray bytes = separatorLine().toUtf8();
    return bytes;
}

const QByteArray &cp932Separator()
{
    static const QByteArray bytes = [] {
        QByteArray cp932(Cp932Encoder().room(separatorLine().size()), Qt::Uninitialized);
        const char *end = Cp932Encoder().encode(separatorLine(), cp932.data());
        cp932.truncate(end ? end - cp932.constData() : 0);
        return cp932;
    }();
    return bytes;
}

} // namespace core
