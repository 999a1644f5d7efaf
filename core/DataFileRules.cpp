#include "core/DataFileRules.h"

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

QStringList splitLines(const QString &text)
{
    // Only CR needs searching for, since a lone LF stays in the line.
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype crAt = text.indexOf(u'\r', pos);
        if (crAt < 0) {
            lines.append(text.sliced(pos));
            break;
        }
        lines.append(text.sliced(pos, crAt - pos));
        const bool crlf = crAt + 1 < size && text[crAt + 1] == u'\n';
        pos = crAt + (crlf ? 2 : 1);
    }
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

} // namespace core
