#include "core/DataFilePiece.h"

namespace core {

// The first entry start (the start of the bytes, or just after a separator line) at or after
// `from`, found through a separator line that begins before `limit`; -1 when there is none.
qsizetype firstEntryStart(const char *d, qsizetype n, qsizetype from, qsizetype limit,
                          QByteArrayView sep)
{
    // Only as far as a separator line beginning before `limit` reaches: a file without one
    // is searched once in all, not once per piece.
    const QByteArrayView bytes(d, qMin(n, limit + sep.size()));
    // A separator line beginning shortly before `from` can end after it.
    qsizetype pos = qMax<qsizetype>(0, from - sep.size() - 2);
    for (;;) {
        const qsizetype at = bytes.indexOf(sep, pos);
        if (at < 0 || at >= limit)
            return -1;
        if (lineStartsAt(d, at) && separatorAt(d, n, at, sep)) {
            const qsizetype next = afterSeparator(d, n, at, sep);
            if (next >= from)
                return next;
        }
        pos = at + 1;
    }
}

// A gathered range of the decoded text with every lone CR turned into CR LF. Every CR in the
// range ends one of its lines, so this is the lines joined with CR LF.
QString normalisedLineBreaks(QStringView range)
{
    QString out;
    out.reserve(range.size() + range.count(u'\r'));
    const qsizetype size = range.size();
    for (qsizetype i = 0; i < size; ++i) {
        out += range[i];
        if (range[i] == u'\r' && (i + 1 == size || range[i + 1] != u'\n'))
            out += u'\n';
    }
    return out;
}

} // namespace core
