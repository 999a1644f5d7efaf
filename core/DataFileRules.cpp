#include "core/DataFileRules.h"

namespace core {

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

} // namespace core
