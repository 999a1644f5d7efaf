#include "core/DataFile.h"

#include <QSemaphore>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThreadPool>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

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

// Threads for the pieces of large files; they stay a while between calls, so that one read or
// write in several steps starts its threads once.
QThreadPool &pieceThreads()
{
    static QThreadPool pool;
    return pool;
}

qsizetype threadCount()
{
    return qMax(1, pieceThreads().maxThreadCount());
}

// Runs work(i) for every i in [0, count) and returns when all are done: on this thread alone
// for small work (a thread costs more than it saves there), else spread over up to one thread
// per core, this one included. An exception from a piece stops the others from starting new
// pieces and is rethrown here.
template<typename F>
void runPieces(qsizetype count, bool large, const F &work)
{
    const qsizetype helpers = large ? qMin(count, threadCount()) - 1 : 0;
    if (helpers <= 0) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<qsizetype> next{0};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto loop = [&] {
        try {
            for (qsizetype i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(i);
        } catch (...) {
            const std::lock_guard lock(errorMutex);
            if (!error)
                error = std::current_exception();
            next.store(count);
        }
    };
    QSemaphore done;
    for (qsizetype t = 0; t < helpers; ++t) {
        pieceThreads().start([&] {
            loop();
            done.release();
        });
    }
    loop();
    done.acquire(int(helpers));
    if (error)
        std::rethrow_exception(error);
}

// The separator line as it stands in a file of each encoding.
struct SeparatorBytes
{
    QByteArray utf8;
    QByteArray cp932; // empty when there is no CP932 converter
};

const SeparatorBytes &separatorBytes()
{
    static const SeparatorBytes bytes = [] {
        SeparatorBytes b;
        b.utf8 = separatorLine().toUtf8();
        QStringEncoder encoder(cp932Name, QStringConverter::Flag::Stateless);
        if (encoder.isValid())
            b.cp932 = encoder.encode(separatorLine());
        return b;
    }();
    return bytes;
}

// -- reading over bytes --------------------------------------------------------------------------
//
// The line rules hold for the bytes as they do for the text: in UTF-8 no byte of a multi-byte
// character is below 0x80, and in CP932 CR, LF and '-' are never the trail byte of a two-byte
// character, so every CR and LF byte is that character, and the separator's bytes found at a line
// start are the separator line (each of its characters has one code only, in either encoding).
// Entries are decoded from their own bytes; split at line ends, the pieces decode without error
// exactly when the whole file does.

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

constexpr qsizetype validatePartBytes = 64 * 1024;

// Strict UTF-8 (what QStringDecoder accepts: no overlong forms, surrogates or code points above
// U+10FFFF, no sequence cut off) to UTF-16. The end of the output, or nullptr when invalid.
char16_t *decodeUtf8(const uchar *p, const uchar *const end, char16_t *out)
{
    while (p != end) {
        const uint c = *p;
        // Three bytes first: most of Japanese text.
        if ((c & 0xF0) == 0xE0) {
            if (end - p < 3)
                return nullptr;
            const uint c1 = p[1], c2 = p[2];
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80)
                return nullptr;
            const uint u = ((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                return nullptr;
            *out++ = char16_t(u);
            p += 3;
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
        } else if (c >= 0xC2 && c < 0xE0) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80)
                return nullptr;
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xF0 && c < 0xF5) {
            if (end - p < 4)
                return nullptr;
            const uint c1 = p[1], c2 = p[2], c3 = p[3];
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80)
                return nullptr;
            const uint u =
                    ((c & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((c2 & 0x3F) << 6) | (c3 & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return nullptr;
            *out++ = QChar::highSurrogate(u);
            *out++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return nullptr; // a continuation byte, C0, C1 or F5 and above
        }
    }
    return out;
}

// The two encodings as the reader decodes them: `room` bounds the UTF-16 units of some bytes,
// `decode` writes them and gives the end, or nullptr when the bytes are not in the encoding.
class Utf8Bytes
{
public:
    qsizetype room(qsizetype bytes) const { return bytes; }
    char16_t *decode(const char *b, const char *e, char16_t *out) const
    {
        return decodeUtf8(reinterpret_cast<const uchar *>(b), reinterpret_cast<const uchar *>(e),
                          out);
    }
};

class Cp932Bytes
{
public:
    qsizetype room(qsizetype bytes) const { return m_decoder.requiredSpace(bytes); }
    char16_t *decode(const char *b, const char *e, char16_t *out)
    {
        // Stateless: every call decodes on its own; the error flag stays set once raised.
        QChar *end =
                m_decoder.appendToBuffer(reinterpret_cast<QChar *>(out), QByteArrayView(b, e - b));
        return m_decoder.hasError() ? nullptr : reinterpret_cast<char16_t *>(end);
    }

private:
    QStringDecoder m_decoder{cp932Name, QStringConverter::Flag::Stateless};
};

// The texts of a piece's entries, written one after the other into blocks: each text is a QString
// over its own part of a block, null-terminated as every QString, holding a reference to the
// block. A million entries thus cost a few hundred allocations instead of a million (allocating
// from many threads at once mostly waits for the allocator), and the block goes with the last of
// its texts. Changing such a text copies it first, as for any shared QString. Blocks are kept
// small because a shared QString that grows gets a copy with as much room before the text as it
// had in its block.
class EntryTexts
{
public:
    // Where to write a text of at most `units` UTF-16 units.
    char16_t *room(qsizetype units)
    {
        if (m_left < units + 1) {
            m_block = QString(qMax(blockUnits, units + 1), Qt::Uninitialized);
            m_next = reinterpret_cast<char16_t *>(m_block.data());
            m_left = m_block.size();
        }
        return m_next;
    }
    // The text written at room() up to `end`.
    QString take(char16_t *end)
    {
        const qsizetype units = end - m_next;
        *end = u'\0';
        QString::DataPointer &block = m_block.data_ptr();
        block.ref();
        QString text(QString::DataPointer(block.d_ptr(), m_next, units));
        m_next = end + 1;
        m_left -= units + 1;
        return text;
    }

private:
    static constexpr qsizetype blockUnits = 32 * 1024;
    QString m_block;
    char16_t *m_next = nullptr;
    qsizetype m_left = 0;
};

struct PieceEntries
{
    QStringList entries;
    bool droppedTrailingText = false;
    bool invalid = false;
};

// Reads the entries that start in [start, limit), start being an entry start, into `piece`. The
// last of them may run past limit. The rules of parseEntries(splitLines()), over the bytes.
template<typename Codec>
void readPiece(const char *d, qsizetype n, qsizetype start, qsizetype limit, QByteArrayView sep,
               Codec &codec, PieceEntries &piece)
{
    EntryTexts texts;
    std::vector<char16_t> scratch;
    // Bytes that must decode though they make no entry.
    auto isValid = [&](const char *b, const char *e) {
        return inParts(b, e, validatePartBytes, [&](const char *pb, const char *pe) {
            scratch.resize(size_t(qMax<qsizetype>(codec.room(pe - pb), qsizetype(scratch.size()))));
            return codec.decode(pb, pe, scratch.data()) != nullptr;
        });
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
                QString text;
                if (first >= 0) {
                    char16_t *begin = texts.room(codec.room(last - first));
                    char16_t *end = codec.decode(d + first, d + last, begin);
                    if (!end) {
                        piece.invalid = true;
                        return;
                    }
                    text = loneCrInside ? normalisedLineBreaks(QStringView(begin, end))
                                        : texts.take(end);
                }
                piece.entries.append(std::move(text));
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

// Measured on a 15-core machine: below half a megabyte a piece is not worth a thread; above,
// about two pieces per thread balance the load at the least cost per piece.
constexpr qsizetype leastPieceBytes = 512 * 1024;

qsizetype defaultPieceBytes(qsizetype size)
{
    if (size < 2 * leastPieceBytes)
        return qMax<qsizetype>(size, 1);
    return qBound(leastPieceBytes, size / (2 * threadCount()), qsizetype(8 * 1024 * 1024));
}

template<typename Codec>
std::optional<DataFileContents> readPieces(QByteArrayView body, QByteArrayView sep,
                                           qsizetype pieceBytes)
{
    const char *d = body.data();
    const qsizetype n = body.size();
    DataFileContents contents;
    if (n == 0)
        return contents;
    const qsizetype count = (n + pieceBytes - 1) / pieceBytes;
    const bool large = n >= 2 * leastPieceBytes;
    std::vector<PieceEntries> pieces(static_cast<size_t>(count));
    std::atomic<bool> invalid{false};
    runPieces(count, large, [&](qsizetype k) {
        if (invalid.load(std::memory_order_relaxed))
            return;
        const qsizetype from = k * pieceBytes;
        const qsizetype limit = qMin(n, from + pieceBytes);
        const qsizetype start = k == 0 ? 0 : firstEntryStart(d, n, from, limit, sep);
        if (start < 0 || start >= limit)
            return;
        PieceEntries &piece = pieces[size_t(k)];
        // Every entry takes at least its separator line.
        piece.entries.reserve((limit - start) / sep.size() + 1);
        Codec codec;
        readPiece(d, n, start, limit, sep, codec, piece);
        if (piece.invalid)
            invalid.store(true, std::memory_order_relaxed);
    });
    if (invalid.load())
        return std::nullopt;
    if (count == 1) {
        contents.entries = std::move(pieces.front().entries);
    } else {
        // One list of them all, also made on the threads: each first touches the memory of its
        // part (before the list constructs its elements there), then moves its entries in.
        std::vector<qsizetype> offsets(pieces.size() + 1, 0);
        for (size_t k = 0; k < pieces.size(); ++k)
            offsets[k + 1] = offsets[k] + pieces[k].entries.size();
        QStringList &all = contents.entries;
        all.reserve(offsets.back());
        char *const storage = reinterpret_cast<char *>(all.data());
        runPieces(count, large, [&](qsizetype k) {
            std::memset(storage + offsets[size_t(k)] * qsizetype(sizeof(QString)), 0,
                        size_t(pieces[size_t(k)].entries.size()) * sizeof(QString));
        });
        all.resize(offsets.back());
        QString *const out = all.data();
        runPieces(count, large, [&](qsizetype k) {
            QStringList &entries = pieces[size_t(k)].entries;
            std::move(entries.begin(), entries.end(), out + offsets[size_t(k)]);
        });
    }
    for (const PieceEntries &piece : pieces)
        contents.droppedTrailingText = contents.droppedTrailingText || piece.droppedTrailingText;
    return contents;
}

// -- writing entry by entry ----------------------------------------------------------------------

// UTF-8 as QString::toUtf8 writes it: a surrogate without its partner becomes '?'.
qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80)
            size += 1;
        else if (c < 0x800)
            size += 2;
        else if (!QChar::isSurrogate(c))
            size += 3;
        else if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1])) {
            size += 4;
            ++p;
        } else {
            size += 1;
        }
    }
    return size;
}

char *encodeUtf8(QStringView text, char *out)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (; p != end; ++p) {
        const uint c = *p;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1])) {
            const uint u = QChar::surrogateToUcs4(char16_t(c), p[1]);
            ++p;
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// After each entry: CR LF, the separator, CR LF.
char *appendSeparator(char *out, QByteArrayView sep)
{
    *out++ = '\r';
    *out++ = '\n';
    std::memcpy(out, sep.data(), size_t(sep.size()));
    out += sep.size();
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// As for reading: fewer entries than twice this are written on one thread.
constexpr qsizetype leastPieceEntries = 8192;

qsizetype pieceCount(qsizetype entries, qsizetype pieceEntries)
{
    return (entries + pieceEntries - 1) / pieceEntries;
}

QByteArray encodeUtf8Pieces(const QStringList &entries, QByteArrayView sep, bool bom,
                            qsizetype pieceEntries)
{
    const qsizetype n = entries.size();
    const qsizetype count = pieceCount(n, pieceEntries);
    const bool large = n >= 2 * leastPieceEntries;
    const qsizetype perEntry = sep.size() + 4;
    std::vector<qsizetype> offsets(size_t(count) + 1, 0);
    runPieces(count, large, [&](qsizetype k) {
        qsizetype size = 0;
        for (qsizetype i = k * pieceEntries, end = qMin(n, i + pieceEntries); i < end; ++i)
            size += utf8Size(entries.at(i)) + perEntry;
        offsets[size_t(k) + 1] = size;
    });
    offsets[0] = bom ? 3 : 0;
    for (size_t k = 1; k < offsets.size(); ++k)
        offsets[k] += offsets[k - 1];
    QByteArray bytes(offsets.back(), Qt::Uninitialized);
    if (bom)
        std::memcpy(bytes.data(), "\xEF\xBB\xBF", 3);
    char *const data = bytes.data();
    runPieces(count, large, [&](qsizetype k) {
        char *out = data + offsets[size_t(k)];
        for (qsizetype i = k * pieceEntries, end = qMin(n, i + pieceEntries); i < end; ++i)
            out = appendSeparator(encodeUtf8(entries.at(i), out), sep);
    });
    return bytes;
}

// nullopt when a character has no CP932 code.
std::optional<QByteArray> encodeCp932Pieces(const QStringList &entries, QByteArrayView sep,
                                            qsizetype pieceEntries)
{
    const qsizetype n = entries.size();
    const qsizetype count = pieceCount(n, pieceEntries);
    const bool large = n >= 2 * leastPieceEntries;
    const qsizetype perEntry = sep.size() + 4;
    std::vector<QByteArray> pieces(static_cast<size_t>(count));
    std::atomic<bool> unencodable{false};
    runPieces(count, large, [&](qsizetype k) {
        if (unencodable.load(std::memory_order_relaxed))
            return;
        QStringEncoder encoder(cp932Name, QStringConverter::Flag::Stateless);
        const qsizetype first = k * pieceEntries;
        const qsizetype end = qMin(n, first + pieceEntries);
        qsizetype room = 0;
        for (qsizetype i = first; i < end; ++i)
            room += encoder.requiredSpace(entries.at(i).size()) + perEntry;
        QByteArray &bytes = pieces[size_t(k)];
        bytes.resize(room);
        char *out = bytes.data();
        for (qsizetype i = first; i < end; ++i)
            out = appendSeparator(encoder.appendToBuffer(out, entries.at(i)), sep);
        // Without this check an unencodable character would silently become FC FC.
        if (!encoder.isValid() || encoder.hasError())
            unencodable.store(true, std::memory_order_relaxed);
        bytes.truncate(out - bytes.data());
    });
    if (unencodable.load())
        return std::nullopt;
    if (count == 1)
        return std::move(pieces.front());
    std::vector<qsizetype> offsets(size_t(count) + 1, 0);
    for (size_t k = 0; k < pieces.size(); ++k)
        offsets[k + 1] = offsets[k] + pieces[k].size();
    QByteArray bytes(offsets.back(), Qt::Uninitialized);
    char *const data = bytes.data();
    runPieces(count, large, [&](qsizetype k) {
        const QByteArray &piece = pieces[size_t(k)];
        std::memcpy(data + offsets[size_t(k)], piece.constData(), size_t(piece.size()));
    });
    return bytes;
}

qsizetype defaultPieceEntries(qsizetype entries)
{
    if (entries < 2 * leastPieceEntries)
        return qMax<qsizetype>(entries, 1);
    return qMax(leastPieceEntries, entries / (4 * threadCount()));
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

std::optional<DataFileContents> readDataFile(QByteArrayView bytes)
{
    return readDataFile(bytes, defaultPieceBytes(bytes.size()));
}

std::optional<DataFileContents> readDataFile(QByteArrayView bytes, qsizetype pieceBytes)
{
    pieceBytes = qMax<qsizetype>(pieceBytes, 1);
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = bom ? bytes.sliced(3) : bytes;
    const SeparatorBytes &sep = separatorBytes();
    // Valid UTF-8 is read as UTF-8; the probe sends most CP932 files on at once.
    const auto *raw = reinterpret_cast<const uchar *>(body.data());
    if (prefixMayBeUtf8(raw, qMin(body.size(), utf8ProbeLength))) {
        if (std::optional<DataFileContents> contents =
                    readPieces<Utf8Bytes>(body, sep.utf8, pieceBytes)) {
            contents->encoding = bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
            return contents;
        }
    }
    if (bom || sep.cp932.isEmpty())
        return std::nullopt; // a BOM followed by invalid UTF-8 is no CP932 text either
    if (std::optional<DataFileContents> contents =
                readPieces<Cp932Bytes>(body, sep.cp932, pieceBytes)) {
        contents->encoding = TextEncoding::Cp932;
        return contents;
    }
    return std::nullopt;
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

EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred)
{
    return encodeDataFile(entries, preferred, defaultPieceEntries(entries.size()));
}

EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred,
                           qsizetype pieceEntries)
{
    pieceEntries = qMax<qsizetype>(pieceEntries, 1);
    const SeparatorBytes &sep = separatorBytes();
    if (preferred == TextEncoding::Cp932 && !sep.cp932.isEmpty()) {
        if (std::optional<QByteArray> bytes = encodeCp932Pieces(entries, sep.cp932, pieceEntries))
            return EncodedText{std::move(*bytes), TextEncoding::Cp932};
    }
    // As encodeText: the whole text begins with the first entry.
    const bool bom = preferred == TextEncoding::Utf8Bom
            || (!entries.isEmpty() && entries.first().startsWith(QChar(0xFEFF)));
    return EncodedText{encodeUtf8Pieces(entries, sep.utf8, bom, pieceEntries),
                       bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8};
}

} // namespace core
