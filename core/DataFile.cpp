#include "DataFile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace core {

namespace {

constexpr char16_t cr = u'\r';
constexpr char16_t lf = u'\n';

// Calls f(lineBegin, lineEnd, endsWithLoneCr) for every line of text. A line ends at CR LF or at
// a CR that no LF follows; only CR needs searching for, since a lone LF stays in the line.
template<typename F>
void forEachLine(QStringView text, F &&f)
{
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype crAt = text.indexOf(QChar(cr), pos);
        if (crAt < 0) {
            f(pos, size, false);
            return;
        }
        const bool crlf = crAt + 1 < size && text[crAt + 1] == QChar(lf);
        f(pos, crAt, !crlf);
        pos = crAt + (crlf ? 2 : 1);
    }
}

bool isSeparator(QStringView line)
{
    const QString &sep = separatorLine();
    return line.size() == sep.size()
            && std::memcmp(line.data(), sep.constData(), size_t(sep.size()) * sizeof(QChar)) == 0;
}

// A gathered range of the decoded text with every lone CR turned into CR LF. Every CR in the
// range ends one of its lines, so this is the lines joined with CR LF.
QString normalisedLineBreaks(QStringView range)
{
    QString out;
    out.reserve(range.size() + range.count(QChar(cr)));
    const qsizetype size = range.size();
    for (qsizetype i = 0; i < size; ++i) {
        out += range[i];
        if (range[i] == QChar(cr) && (i + 1 == size || range[i + 1] != QChar(lf)))
            out += QChar(lf);
    }
    return out;
}

// Entries straight from the decoded text: one QString per entry, none per line. Same rules as
// parseEntries(splitLines(text)). Sets droppedTrailingText when a gathered text is pending at
// the end.
QStringList parseText(QStringView text, bool &droppedTrailingText)
{
    QStringList entries;
    qsizetype start = -1; // first non-empty line of the entry being gathered
    qsizetype end = -1;
    bool loneCrInside = false;
    bool lastEndedWithLoneCr = false;
    forEachLine(text, [&](qsizetype b, qsizetype e, bool loneCr) {
        const QStringView line = text.sliced(b, e - b);
        if (isSeparator(line)) {
            if (start < 0)
                entries.append(QString());
            else if (!loneCrInside)
                entries.append(text.sliced(start, end - start).toString());
            else
                entries.append(normalisedLineBreaks(text.sliced(start, end - start)));
            start = -1;
            loneCrInside = false;
        } else if (start >= 0) {
            loneCrInside = loneCrInside || lastEndedWithLoneCr;
            end = e;
        } else if (!line.isEmpty()) {
            start = b;
            end = e;
        }
        lastEndedWithLoneCr = loneCr;
    });
    droppedTrailingText = start >= 0;
    return entries;
}

constexpr const char *cp932Name = "CP932";

bool startsWithUtf8Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

// Strict UTF-8 check of a prefix; a sequence cut off by the prefix's end counts as valid.
// Lets a CP932 file skip the full UTF-8 attempt: its first Japanese character fails here.
bool prefixMayBeUtf8(const uchar *p, qsizetype n)
{
    const uchar *const end = p + n;
    while (p != end) {
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        uchar lo = 0x80, hi = 0xBF; // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        for (int i = 1; i < len; ++i) {
            if (p + i == end)
                return true;
            const uchar t = p[i];
            if (i == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF))
                return false;
        }
        p += len;
    }
    return true;
}

constexpr qsizetype utf8ProbeLength = 4096;

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // The BOM, if any, is already gone: a further U+FEFF is content and stays.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless
                                   | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeCp932(QByteArrayView bytes)
{
    // Stateless: a lead byte at the very end is an error, not a character left pending.
    QStringDecoder decoder(cp932Name, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    // Without this check an invalid byte would silently become U+001A.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    forEachLine(text, [&](qsizetype b, qsizetype e, bool) { lines.append(text.sliced(b, e - b)); });
    return lines;
}

QStringList parseEntries(const QStringList &lines)
{
    QStringList entries;
    QString gathered;
    for (const QString &line : lines) {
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

std::optional<DecodedText> decodeText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    const bool bom = startsWithUtf8Bom(bytes);
    if (bom)
        view = view.sliced(3);
    const auto *raw = reinterpret_cast<const uchar *>(view.data());
    if (prefixMayBeUtf8(raw, qMin(view.size(), utf8ProbeLength))) {
        if (std::optional<QString> text = decodeUtf8(view))
            return DecodedText{std::move(*text), bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8};
    }
    if (bom)
        return std::nullopt; // a BOM followed by invalid UTF-8 is no CP932 text either
    if (std::optional<QString> text = decodeCp932(view))
        return DecodedText{std::move(*text), TextEncoding::Cp932};
    return std::nullopt;
}

std::optional<DataFileContents> readDataFile(const QByteArray &bytes)
{
    std::optional<DecodedText> decoded = decodeText(bytes);
    if (!decoded)
        return std::nullopt;
    DataFileContents contents;
    contents.entries = parseText(decoded->text, contents.droppedTrailingText);
    contents.encoding = decoded->encoding;
    return contents;
}

QString dataFileText(const QStringList &entries)
{
    const QString &sep = separatorLine();
    qsizetype size = 0;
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
        QStringEncoder encoder(cp932Name, QStringConverter::Flag::Stateless);
        if (encoder.isValid()) {
            QByteArray bytes = encoder.encode(text);
            // Without this check an unencodable character would silently become FC FC.
            if (!encoder.hasError())
                return EncodedText{std::move(bytes), TextEncoding::Cp932};
        }
    }
    // Reading drops a leading BOM, so a text that begins with U+FEFF keeps it only behind one.
    const bool bom = preferred == TextEncoding::Utf8Bom || text.startsWith(QChar(0xFEFF));
    if (!bom)
        return EncodedText{text.toUtf8(), TextEncoding::Utf8};
    return EncodedText{QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TextEncoding::Utf8Bom};
}

} // namespace core
