/*
 * Turns bytes into text and entries, and entries back into text and bytes. Reading starts at
 * decodeLosslessly, and the lines of its text go to parseEntries; writing takes the text of
 * dataFileText to encodeText. The two directions meet in the escape: a byte that decodes to
 * nothing becomes one code unit, which the UTF-8 writer turns back into that byte. The number of
 * escapes also helps to choose the encoding.
 */
#include "tests/support/DataFileReference.h"

#include "core/Cp932.h"
#include "core/DataFileCodecs.h"

#include <QStringDecoder>

#include <cstring>

namespace core {

namespace {

bool isSeparator(QStringView line)
{
    // Code units are compared as they are, so one trailing space makes a line ordinary text. The
    // size test comes first to keep memcmp inside both strings.
    const QString &sep = separatorLine();
    return line.size() == sep.size()
            && std::memcmp(line.data(), sep.constData(), size_t(sep.size()) * sizeof(QChar)) == 0;
}

// The length of the UTF-8 sequence a lead byte begins (0: none begins with it).
int utf8Length(uchar b)
{
    if (b < 0x80)
        return 1;
    // 0xC0 and 0xC1 could begin only overlong forms, and 0xF5 upward would pass U+10FFFF; 0x80 to
    // 0xBF are continuation bytes.
    if (b >= 0xC2 && b < 0xE0)
        return 2;
    if (b >= 0xE0 && b < 0xF0)
        return 3;
    if (b >= 0xF0 && b < 0xF5)
        return 4;
    return 0;
}

QString utf8Losslessly(QByteArrayView bytes, qsizetype &escaped)
{
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar b = uchar(bytes[i]);
        const int n = utf8Length(b);
        if (n > 0 && i + n <= bytes.size()) {
            // The lead byte gives only a length; the decoder judges the rest. Stateless makes a
            // broken sequence an error at once, and ConvertInitialBom keeps U+FEFF, which a fresh
            // decoder would otherwise drop at every character. On an error one byte is escaped and
            // the next is tried as a lead: E3 81 41 gives two escapes and "A".
            QStringDecoder decoder(QStringConverter::Utf8,
                                   QStringConverter::Flag::Stateless
                                           | QStringConverter::Flag::ConvertInitialBom);
            const QString c = decoder.decode(bytes.sliced(i, n));
            if (!decoder.hasError()) {
                text += c;
                i += n;
                continue;
            }
        }
        text += QChar(escapeOf(b));
        ++escaped;
        ++i;
    }
    return text;
}

QString cp932Losslessly(QByteArrayView bytes, qsizetype &escaped)
{
    QString text;
    qsizetype i = 0;
    // A character of one byte, else of two.
    const auto character = [&](qsizetype n) {
        const std::optional<QString> c =
                i + n <= bytes.size() ? cp932::decode(bytes.sliced(i, n)) : std::nullopt;
        if (c) {
            text += *c;
            i += n;
        }
        return c.has_value();
    };
    while (i < bytes.size()) {
        // One byte is tried before two, and a success has already moved i past the character.
        if (character(1) || character(2))
            continue;
        text += QChar(escapeOf(uchar(bytes[i])));
        ++escaped;
        ++i;
    }
    return text;
}

} // namespace

DecodedText decodeLosslessly(QByteArrayView bytes)
{
    qsizetype utf8Escaped = 0, cp932Escaped = 0;
    if (bytes.startsWith(utf8Bom))
        return DecodedText{utf8Losslessly(bytes.sliced(3), utf8Escaped), TextEncoding::Utf8Bom};
    QString utf8 = utf8Losslessly(bytes, utf8Escaped);
    if (utf8Escaped > 0 && !cp932Separator().isEmpty()) {
        QString cp932 = cp932Losslessly(bytes, cp932Escaped);
        // A separator line whole in one encoding only tells it; else the fewer escapes.
        const bool utf8Line = bytes.contains(utf8Separator());
        const bool cp932Line = bytes.contains(cp932Separator());
        // No CP932 escapes at all wins outright. Otherwise, with 1 escape in UTF-8 and 4 in CP932,
        // a separator found only in CP932 still chooses CP932; found in both or neither, the
        // counts choose UTF-8.
        const bool isCp932 = cp932Escaped == 0
                || (utf8Line != cp932Line ? cp932Line : cp932Escaped < utf8Escaped);
        if (isCp932)
            return DecodedText{std::move(cp932), TextEncoding::Cp932};
    }
    return DecodedText{std::move(utf8), TextEncoding::Utf8};
}

QStringList parseEntries(const QStringList &lines)
{
    QStringList entries;
    QString gathered;
    for (const QString &line : lines) {
        // The lines "", "a", "", "b" and a separator give the entry "a\r\n\r\nb"; two separators
        // in a row give an empty entry.
        if (isSeparator(line)) {
            entries.append(gathered);
            gathered.clear();
        } else if (gathered.isEmpty()) {
            // Cannot tell "nothing yet" from "only empty lines yet": leading empty lines go.
            gathered = line;
        } else {
            gathered += u"\r\n";
            gathered += line;
        }
    }
    return entries;
}

QString dataFileText(const QStringList &entries)
{
    const QString &sep = separatorLine();
    qsizetype size = 0;
    // The sum is exact, each 2 being a CR LF, so the appends below fit the reserved space.
    for (const QString &e : entries)
        size += e.size() + 2 + sep.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &e : entries) {
        text += e;
        text += u"\r\n";
        text += sep;
        text += u"\r\n";
    }
    return text;
}

EncodedText encodeText(const QString &text, TextEncoding preferred)
{
    if (preferred == TextEncoding::Cp932) {
        Cp932Encoder encoder;
        QByteArray bytes(encoder.room(text.size()), Qt::Uninitialized);
        // A null result means that the text does not fit CP932; the buffer is then dropped and the
        // UTF-8 path below takes over.
        if (const char *end = encoder.encode(text, bytes.data())) {
            bytes.truncate(end - bytes.constData());
            return EncodedText{std::move(bytes), TextEncoding::Cp932};
        }
    }
    // Reading drops a leading BOM, so a text that begins with U+FEFF keeps it only behind one.
    const bool bom = preferred == TextEncoding::Utf8Bom || text.startsWith(QChar(0xFEFF));
    // An escape is the byte it stands for; toUtf8 writes any other lone surrogate as '?'.
    QByteArray bytes = bom ? QByteArray(utf8Bom) : QByteArray();
    // Start of the text not yet written. Stretches between escapes are converted whole, so
    // surrogate pairs stay together: "a", U+DCFF, "b" becomes 61 FF 62.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) {
            bytes += QStringView(text).sliced(run, i - run).toUtf8();
            bytes += char(text.at(i).unicode() & 0xFF);
            run = i + 1;
        }
    }
    bytes += QStringView(text).sliced(run).toUtf8();
    return EncodedText{std::move(bytes), bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8};
}

} // namespace core
