#include "core/DataFileReader.h"

#include "core/DataFileCodecs.h"
#include "core/DataFilePiece.h"
#include "core/Pieces.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace core {

namespace {

// What a thread reads and decodes a piece with, handed on from piece to piece: memory touched
// once is not faulted in again for every piece, and never unmapped in between (with many
// threads, each unmapping stops them all).
struct PieceBuffers
{
    std::vector<char> bytes;
    UnitBuffer decoded;
    TextPack::Part texts;
};

class BufferPool
{
public:
    std::unique_ptr<PieceBuffers> take()
    {
        const std::lock_guard lock(m_mutex);
        if (m_free.empty())
            return std::make_unique<PieceBuffers>();
        std::unique_ptr<PieceBuffers> b = std::move(m_free.back());
        m_free.pop_back();
        return b;
    }
    void giveBack(std::unique_ptr<PieceBuffers> b)
    {
        b->bytes.clear();
        b->texts.clear();
        const std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(b));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<PieceBuffers>> m_free;
};

// Below half a megabyte a piece is not worth a thread; above, about two pieces per thread
// balance the load (bench_datafile's read figures measure both). Pieces of a megabyte at most keep
// the bytes being read and decoded at once small beside the entries.
constexpr qsizetype leastPieceBytes = 512 * 1024;

qsizetype defaultPieceBytes(qint64 size)
{
    if (size < 2 * leastPieceBytes)
        return qsizetype(qMax<qint64>(size, 1));
    return qBound(leastPieceBytes, qsizetype(size / (2 * threadCount())), qsizetype(1024 * 1024));
}

// The bytes of the body in [from, to) appended to `buf` (fewer where the source ends early).
void readMore(const ByteSource &source, qint64 bodyOffset, qsizetype from, qsizetype to,
              std::vector<char> &buf)
{
    const size_t had = buf.size();
    buf.resize(had + size_t(to - from));
    qsizetype got = 0;
    while (got < to - from) {
        const qsizetype n =
                source.read(bodyOffset + from + got, buf.data() + had + got, to - from - got);
        if (n <= 0)
            break;
        got += n;
    }
    buf.resize(had + size_t(got));
}

constexpr qsizetype leastOverhang = 64 * 1024;

// Reads piece k of the body into `piece`: its bytes from a little before its start (where a
// separator line may begin) to the end of its last entry, which may lie in later pieces.
template<typename Decoder>
void readSourcePiece(const ByteSource &source, qint64 bodyOffset, qsizetype n, qsizetype k,
                     qsizetype pieceBytes, QByteArrayView sep, PieceBuffers &buffers,
                     PieceEntries &piece)
{
    const qsizetype from = k * pieceBytes;
    const qsizetype limit = qMin(n, from + pieceBytes);
    const qsizetype base = qMax<qsizetype>(0, from - sep.size() - 4);
    std::vector<char> &buf = buffers.bytes;
    buf.reserve(size_t(qMin(n, limit + leastOverhang) - base));
    readMore(source, bodyOffset, base, qMin(n, limit + sep.size() + 2), buf);
    qsizetype start = 0;
    if (k > 0) {
        start = firstEntryStart(buf.data(), qsizetype(buf.size()), from - base, limit - base, sep);
        if (start < 0 || start >= limit - base)
            return;
    }
    // Where the last entry ends: the first entry start at or after the piece's end, or the end
    // of the body. A separator line beginning before the last few bytes read is whole in them.
    qsizetype view = qsizetype(buf.size());
    while (base + qsizetype(buf.size()) < n) {
        const qsizetype have = qsizetype(buf.size());
        const qsizetype next =
                firstEntryStart(buf.data(), have, limit - base, have - sep.size() - 2, sep);
        if (next >= 0) {
            view = next;
            break;
        }
        const qsizetype at = base + have;
        readMore(source, bodyOffset, at, qMin(n, at + qMax(leastOverhang, have)), buf);
        view = qsizetype(buf.size());
        if (base + view < qMin(n, at + 1))
            break; // the source ended early
    }
    Decoder decoder;
    readPiece(buf.data(), view, start, limit - base, sep, decoder, buffers.decoded, buffers.texts,
              piece);
    piece.entries = buffers.texts.takeFitted();
}

// What the pieces read so far take in memory, against the most they may.
class MemoryBudget
{
public:
    explicit MemoryBudget(qint64 memory) : m_memory(memory) { }
    // Counts a piece's entries; false once all counted so far take more than the budget.
    bool add(const TextPack::Part &entries)
    {
        if (m_memory <= 0)
            return true;
        const qint64 units = m_units += entries.units();
        const qint64 count = m_entries += entries.size();
        const qint64 largest = entries.largestUnits();
        qint64 seen = m_largest.load();
        while (largest > seen && !m_largest.compare_exchange_weak(seen, largest)) { }
        return entriesMemory(units, count, qMax(seen, largest)) <= m_memory;
    }

private:
    const qint64 m_memory;
    std::atomic<qint64> m_units{0}, m_entries{0}, m_largest{0};
};

template<typename Decoder>
std::optional<PackedDataFile> readPieces(const ByteSource &source, qint64 bodyOffset,
                                         QByteArrayView sep, qsizetype pieceBytes,
                                         qsizetype threads, qint64 memory)
{
    const qsizetype n = qsizetype(source.size() - bodyOffset);
    PackedDataFile contents;
    if (n <= 0)
        return contents;
    const qsizetype count = (n + pieceBytes - 1) / pieceBytes;
    const bool large = n >= 2 * leastPieceBytes;
    std::vector<PieceEntries> pieces(static_cast<size_t>(count));
    std::atomic<bool> invalid{false}, overBudget{false};
    MemoryBudget budget(memory);
    BufferPool pool;
    runPieces(
            count, large,
            [&](qsizetype k) {
                if (invalid.load(std::memory_order_relaxed)
                    || overBudget.load(std::memory_order_relaxed))
                    return;
                PieceEntries &piece = pieces[size_t(k)];
                std::unique_ptr<PieceBuffers> buffers = pool.take();
                readSourcePiece<Decoder>(source, bodyOffset, n, k, pieceBytes, sep, *buffers,
                                         piece);
                pool.giveBack(std::move(buffers));
                if (piece.invalid)
                    invalid.store(true, std::memory_order_relaxed);
                else if (!budget.add(piece.entries))
                    overBudget.store(true, std::memory_order_relaxed);
            },
            threads);
    // Whatever the encoding turns out to be, entries that do not fit do not fit.
    if (overBudget.load())
        throw std::bad_alloc();
    if (invalid.load())
        return std::nullopt;
    std::vector<TextPack::Part> parts;
    parts.reserve(pieces.size());
    for (PieceEntries &piece : pieces) {
        contents.droppedTrailingText = contents.droppedTrailingText || piece.droppedTrailingText;
        parts.push_back(std::move(piece.entries));
    }
    contents.entries = TextPack(std::move(parts));
    return contents;
}

// Bytes of the body that begin no character of the decoder's encoding, over the whole source
// in parts of about a megabyte. Each part ends before a byte below 0x40, which begins a
// character in both encodings (no UTF-8 sequence and no CP932 trail byte holds one), so the
// parts decode as the whole would.
template<typename Decoder>
qsizetype undecodableBytes(const ByteSource &source, qint64 bodyOffset)
{
    constexpr qsizetype partBytes = 1024 * 1024;
    Decoder decoder;
    std::vector<char> bytes;
    std::vector<char16_t> decoded;
    qint64 at = bodyOffset;
    bool ended = false;
    while (!ended || !bytes.empty()) {
        if (!ended) {
            const size_t had = bytes.size();
            bytes.resize(had + size_t(partBytes));
            const qsizetype n = source.read(at, bytes.data() + had, partBytes);
            bytes.resize(had + size_t(qMax<qsizetype>(n, 0)));
            at += qMax<qsizetype>(n, 0);
            ended = n < partBytes;
        }
        qsizetype cut = qsizetype(bytes.size());
        if (!ended) {
            while (cut > 0 && uchar(bytes[size_t(cut - 1)]) >= 0x40)
                --cut;
            if (cut == 0)
                continue; // no such byte yet: read on
            --cut;
        }
        decoded.resize(size_t(decoder.room(cut)));
        decoder.decode(QByteArrayView(bytes.data(), cut), decoded.data());
        bytes.erase(bytes.begin(), bytes.begin() + cut);
    }
    return decoder.escaped;
}

template<typename Decoder>
PackedDataFile readEscaping(const ByteSource &source, qint64 bodyOffset, QByteArrayView sep,
                            qsizetype pieceBytes, qsizetype threads, qint64 memory)
{
    PackedDataFile contents =
            *readPieces<Decoder>(source, bodyOffset, sep, pieceBytes, threads, memory);
    for (qsizetype i = 0; i < contents.entries.size(); ++i) {
        if (holdsEscapes(contents.entries.at(i)))
            contents.entriesWithEscapes.push_back(i);
    }
    return contents;
}

// Bytes in memory as a source.
class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(QByteArrayView bytes) : m_bytes(bytes) { }
    qint64 size() const override { return m_bytes.size(); }
    qsizetype read(qint64 offset, char *out, qsizetype count) const override
    {
        const qsizetype n = qBound<qsizetype>(0, count, m_bytes.size() - qsizetype(offset));
        if (n > 0)
            std::memcpy(out, m_bytes.data() + offset, size_t(n));
        return n;
    }

private:
    QByteArrayView m_bytes;
};

// Whether every byte of the source is ASCII. Only asked of a file in which no separator line
// was found (a separator line is never ASCII), so hardly ever of more than a few bytes.
bool onlyAscii(const ByteSource &source, QByteArrayView head)
{
    const auto ascii = [](QByteArrayView bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    };
    if (!ascii(head))
        return false;
    std::vector<char> buf(64 * 1024);
    for (qint64 at = head.size(); at < source.size();) {
        const qsizetype n = source.read(at, buf.data(), qsizetype(buf.size()));
        if (n <= 0)
            break;
        if (!ascii(QByteArrayView(buf.data(), n)))
            return false;
        at += n;
    }
    return true;
}

// Whether `needle` stands anywhere in the source from `from` on (read in parts that overlap by
// the needle's length, so that one across two parts is found).
bool holds(const ByteSource &source, qint64 from, QByteArrayView needle)
{
    if (needle.isEmpty())
        return false;
    std::vector<char> buf(qsizetype(1) << 20);
    const qsizetype keep = needle.size() - 1;
    qsizetype have = 0;
    for (qint64 at = from; at < source.size();) {
        const qsizetype n = source.read(at, buf.data() + have, qsizetype(buf.size()) - have);
        if (n <= 0)
            break;
        at += n;
        have += n;
        if (QByteArrayView(buf.data(), have).contains(needle))
            return true;
        if (have > keep) {
            std::memmove(buf.data(), buf.data() + have - keep, size_t(keep));
            have = keep;
        }
    }
    return false;
}

// For a file that is neither valid UTF-8 nor valid CP932: whether it is mostly CP932.
bool readsAsCp932(const ByteSource &source, qint64 bodyOffset)
{
    const bool utf8Line = holds(source, bodyOffset, utf8Separator());
    const bool cp932Line = holds(source, 0, cp932Separator());
    if (utf8Line != cp932Line)
        return cp932Line;
    return undecodableBytes<EscapingCp932Decoder>(source, 0)
            < undecodableBytes<EscapingUtf8Decoder>(source, bodyOffset);
}

} // namespace

qint64 entriesMemory(qint64 units, qint64 entries, qint64 largestUnits)
{
    // Measured: some 16 bytes an entry beside its text (the pack's end, the store's slot, the
    // list's row); the sub-window's document some 2.5 bytes a unit of the text it shows.
    constexpr qint64 perEntry = 24;
    constexpr qint64 perShownUnit = 3;
    return units * 2 + entries * perEntry + largestUnits * perShownUnit;
}

qint64 leastEntriesMemory(qint64 bytes)
{
    return bytes / 3 * 2;
}

PackedDataFile readPackedDataFile(const ByteSource &source, ReadLimits limits)
{
    // Not begun when even the least such a file can take does not fit.
    if (limits.memory > 0 && leastEntriesMemory(source.size()) > limits.memory)
        throw std::bad_alloc();
    const qsizetype pieceBytes =
            limits.pieceBytes > 0 ? limits.pieceBytes : defaultPieceBytes(source.size());
    // The first bytes tell the byte-order mark and, mostly, whether the file can be UTF-8.
    std::vector<char> head;
    readMore(source, 0, 0, qsizetype(qMin<qint64>(source.size(), 4096 + 3)), head);
    const QByteArrayView first(head.data(), qsizetype(head.size()));
    const bool bom = first.startsWith(utf8Bom);
    const qint64 bodyOffset = bom ? 3 : 0;
    // Valid UTF-8 is read as UTF-8; the probe sends most CP932 files on at once.
    if (mayBeUtf8(first.sliced(bodyOffset))) {
        if (std::optional<PackedDataFile> contents =
                    readPieces<Utf8Decoder>(source, bodyOffset, utf8Separator(), pieceBytes,
                                            limits.threads, limits.memory)) {
            contents->encoding = bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
            if (!bom && contents->entries.size() == 0 && onlyAscii(source, first))
                contents->encoding = newFileEncoding();
            return std::move(*contents);
        }
    }
    // A BOM followed by invalid UTF-8 is no CP932 text either.
    const bool mayBeCp932 = !bom && !cp932Separator().isEmpty();
    if (mayBeCp932) {
        if (std::optional<PackedDataFile> contents = readPieces<Cp932Decoder>(
                    source, 0, cp932Separator(), pieceBytes, limits.threads, limits.memory)) {
            contents->encoding = TextEncoding::Cp932;
            return std::move(*contents);
        }
    }
    // Bytes of neither: one stray byte must not cost the rest of the file. A separator line that
    // stands whole in one encoding only tells the encoding; else the one that leaves fewer bytes
    // undecodable. (Counting alone would read a UTF-8 file whose bad bytes sit in its few
    // separator lines as CP932, and lose every entry.)
    if (mayBeCp932 && readsAsCp932(source, bodyOffset)) {
        PackedDataFile contents = readEscaping<EscapingCp932Decoder>(
                source, 0, cp932Separator(), pieceBytes, limits.threads, limits.memory);
        contents.encoding = TextEncoding::Cp932;
        return contents;
    }
    PackedDataFile contents = readEscaping<EscapingUtf8Decoder>(
            source, bodyOffset, utf8Separator(), pieceBytes, limits.threads, limits.memory);
    contents.encoding = bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
    return contents;
}

PackedDataFile readPackedDataFile(QByteArrayView bytes, ReadLimits limits)
{
    return readPackedDataFile(MemorySource(bytes), limits);
}

} // namespace core
