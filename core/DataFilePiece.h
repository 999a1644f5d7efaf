#pragma once

// One piece of the data file's bytes read into entries: the line and entry rules of
// readPackedDataFile, over the bytes.
//
// The line rules hold for the bytes as they do for the text: in UTF-8 no byte of a multi-byte
// character is below 0x80, and in CP932 CR, LF and '-' are never the trail byte of a two-byte
// character, so every CR and LF byte is that character, and the separator's bytes found at a line
// start are the separator line (each of its characters has one code only, in either encoding).
// Entries are decoded from their own bytes; split at line ends, the pieces decode without error
// exactly when the whole file does.

#include "core/TextPack.h"

#include <QByteArrayView>
#include <QStringView>
#include <cstring>
#include <vector>

namespace core {

// Where the line that begins at p ends: its CR, or n.
inline qsizetype lineEndAt(const char *d, qsizetype n, qsizetype p)
{
    const void *cr = std::memchr(d + p, '\r', size_t(n - p));
    return cr ? static_cast<const char *>(cr) - d : n;
}

// The start of the line after a line end whose CR is at e (e < n).
inline qsizetype afterLineEnd(const char *d, qsizetype n, qsizetype e)
{
    return e + 1 < n && d[e + 1] == '\n' ? e + 2 : e + 1;
}

// The line beginning at p (p < n) is the separator line.
inline bool separatorAt(const char *d, qsizetype n, qsizetype p, QByteArrayView sep)
{
    const qsizetype len = sep.size();
    return n - p >= len && d[p] == sep.front() && (n - p == len || d[p + len] == '\r')
            && std::memcmp(d + p, sep.data(), size_t(len)) == 0;
}

// p begins a line, d[p] being a separator's first byte (so a CR right before it is a lone CR).
inline bool lineStartsAt(const char *d, qsizetype p)
{
    return p == 0 || d[p - 1] == '\r' || (p >= 2 && d[p - 1] == '\n' && d[p - 2] == '\r');
}

// Where the next entry's lines begin after the separator line at p.
inline qsizetype afterSeparator(const char *d, qsizetype n, qsizetype p, QByteArrayView sep)
{
    const qsizetype end = p + sep.size();
    return end == n ? n : afterLineEnd(d, n, end);
}

// The first entry start (the start of the bytes, or just after a separator line) at or after
// `from`, found through a separator line that begins before `limit`; -1 when there is none.
qsizetype firstEntryStart(const char *d, qsizetype n, qsizetype from, qsizetype limit,
                          QByteArrayView sep);

// Cuts [b, e) before CR bytes into parts of about `part` bytes (the cuts fall between
// characters) and hands each to f; stops at the first part f refuses.
template<typename F>
bool inParts(const char *b, const char *e, qsizetype part, const F &f)
{
    while (e - b > part) {
        const void *cr = std::memchr(b + part, '\r', size_t(e - b - part));
        if (!cr)
            break;
        const char *cut = static_cast<const char *>(cr);
        if (!f(b, cut))
            return false;
        b = cut;
    }
    return f(b, e);
}

inline constexpr qsizetype validatePartBytes = 64 * 1024;

// A gathered range of the decoded text with every lone CR turned into CR LF. Every CR in the
// range ends one of its lines, so this is the lines joined with CR LF.
QString normalisedLineBreaks(QStringView range);

struct PieceEntries
{
    TextPack::Part entries;
    bool droppedTrailingText = false;
    bool invalid = false;
};

// Reads the entries that start in [start, limit), start being an entry start, into `piece`. The
// last of them may run past limit. The line and entry rules of readPackedDataFile, over the bytes.
template<typename Decoder>
void readPiece(const char *d, qsizetype n, qsizetype start, qsizetype limit, QByteArrayView sep,
               Decoder &decoder, UnitBuffer &decoded, TextPack::Part &texts, PieceEntries &piece)
{
    // The decoded text of [b, e), or nullptr when the bytes are not in the encoding.
    auto decode = [&](const char *b, const char *e) -> const char16_t * {
        decoded.clear();
        return decoder.decode(QByteArrayView(b, e), decoded.room(decoder.room(e - b)));
    };
    // Bytes that must decode though they make no entry.
    auto isValid = [&](const char *b, const char *e) {
        return inParts(b, e, validatePartBytes,
                       [&](const char *pb, const char *pe) { return decode(pb, pe) != nullptr; });
    };
    qsizetype p = start;
    while (p < limit) {
        qsizetype first = -1; // first non-empty line of the entry being gathered
        qsizetype last = -1; // end of its last line so far
        bool loneCrInside = false;
        bool lastEndedWithLoneCr = false;
        for (;;) {
            if (p == n) {
                // Text after the last separator line never becomes an entry; still, it must
                // decode, as it would in the whole file.
                if (first >= 0) {
                    piece.droppedTrailingText = true;
                    piece.invalid = !isValid(d + first, d + n);
                }
                return;
            }
            if (separatorAt(d, n, p, sep)) {
                if (first >= 0 && !loneCrInside) {
                    // Straight into the part: a huge entry is decoded once, not copied after.
                    const QByteArrayView bytes(d + first, d + last);
                    const char16_t *end =
                            decoder.decode(bytes, texts.textRoom(decoder.room(bytes.size())));
                    if (!end) {
                        piece.invalid = true;
                        return;
                    }
                    texts.endText(end);
                } else if (first >= 0) {
                    const char16_t *end = decode(d + first, d + last);
                    if (!end) {
                        piece.invalid = true;
                        return;
                    }
                    texts.add(normalisedLineBreaks(QStringView(decoded.data(), end)));
                } else {
                    texts.add({});
                }
                p = afterSeparator(d, n, p, sep);
                break;
            }
            const qsizetype e = lineEndAt(d, n, p);
            if (first >= 0) {
                loneCrInside = loneCrInside || lastEndedWithLoneCr;
                last = e;
            } else if (e > p) {
                first = p;
                last = e;
            }
            if (e == n) {
                p = n;
                continue;
            }
            const qsizetype next = afterLineEnd(d, n, e);
            lastEndedWithLoneCr = next == e + 1;
            p = next;
        }
    }
}

} // namespace core
