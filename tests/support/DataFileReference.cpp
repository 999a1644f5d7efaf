#include "tests/support/DataFileReference.h"

#include "core/DataFileCodecs.h"

#include <cstring>

namespace core {

namespace {

bool isSeparator(QStringView line)
{
    const QString &sep = separatorLine();
    return line.size() == sep.size()
            && std::memcmp(line.data(), sep.constData(), size_t(sep.size()) * sizeof(QChar)) == 0;
}

} // namespace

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
        Cp932Encoder encoder;
        QByteArray bytes(encoder.room(text.size()), Qt::Uninitialized);
        if (const char *end = encoder.encode(text, bytes.data())) {
            bytes.truncate(end - bytes.constData());
            return EncodedText{std::move(bytes), TextEncoding::Cp932};
        }
    }
    // Reading drops a leading BOM, so a text that begins with U+FEFF keeps it only behind one.
    const bool bom = preferred == TextEncoding::Utf8Bom || text.startsWith(QChar(0xFEFF));
    if (!bom)
        return EncodedText{text.toUtf8(), TextEncoding::Utf8};
    return EncodedText{QByteArray(utf8Bom) + text.toUtf8(), TextEncoding::Utf8Bom};
}

} // namespace core
