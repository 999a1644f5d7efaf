#include "core/DataFileWriter.h"

#include "core/DataFileCodecs.h"
#include "core/Pieces.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace core {

namespace {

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

// And no more than this: the pieces encoded ahead of the writing are held at once, and at ten
// million entries pieces of a sixtieth each (19 MB) took 75 MB more at the close.
constexpr qsizetype mostPieceEntries = 32768;

qsizetype defaultPieceEntries(qsizetype entries)
{
    if (entries < 2 * leastPieceEntries)
        return qMax<qsizetype>(entries, 1);
    return qBound(leastPieceEntries, entries / (4 * threadCount()), mostPieceEntries);
}

// Encoders beside the writer. Three keep well ahead of one thread writing into the page cache;
// more only compete with it for memory and make closing a large list slower (bench_datafile's
// write figures show it).
constexpr qsizetype mostEncoders = 3;

// A piece holding an entry whose bytes could pass this is not encoded ahead: the writing thread
// encodes it itself, slice by slice, so that one huge entry costs a slice of memory at the close
// and not its whole encoded size. Pieces of many small entries are encoded ahead as ever.
constexpr qsizetype mostEntryRoom = qsizetype(4) << 20;
constexpr qsizetype sliceUnits = qsizetype(1) << 20;

struct EncodedPiece
{
    QByteArray bytes;
    bool large = false; // left to writeLargePiece
    qsizetype k = 0;
};

// The room the entries [first, end) need, and the largest that one of them needs.
template<typename Encoder>
std::pair<qsizetype, qsizetype> pieceRoom(const Encoder &encoder, const TextSequence &entries,
                                          QByteArrayView sep, qsizetype first, qsizetype end)
{
    const qsizetype perEntry = sep.size() + 4;
    qsizetype room = 0, largest = 0;
    for (qsizetype i = first; i < end; ++i) {
        const qsizetype one = encoder.room(entries.at(i).size()) + perEntry;
        room += one;
        largest = qMax(largest, one);
    }
    return {room, largest};
}

// Piece k of `pieceEntries` entries, each followed by the separator, into `piece`; false when a
// character cannot be encoded.
template<typename Encoder>
bool encodePiece(const TextSequence &entries, QByteArrayView sep, qsizetype pieceEntries,
                 qsizetype k, EncodedPiece &piece)
{
    Encoder encoder;
    const qsizetype n = qsizetype(entries.size());
    const qsizetype first = k * pieceEntries;
    const qsizetype end = qMin(n, first + pieceEntries);
    const auto [room, largest] = pieceRoom(encoder, entries, sep, first, end);
    piece.k = k;
    piece.large = largest > mostEntryRoom;
    if (piece.large)
        return true;
    QByteArray &bytes = piece.bytes;
    bytes.resize(room);
    char *out = bytes.data();
    for (qsizetype i = first; i < end; ++i) {
        out = encoder.encode(entries.at(i), out);
        if (!out)
            return false;
        out = appendSeparator(out, sep);
    }
    bytes.truncate(out - bytes.data());
    return true;
}

// The same piece handed to `sink` in parts of about a slice each. *unencodable is set when a
// character cannot be encoded.
template<typename Encoder>
bool writeLargePiece(const TextSequence &entries, QByteArrayView sep, qsizetype pieceEntries,
                     qsizetype k, const PartSink &sink, bool *unencodable)
{
    Encoder encoder;
    const qsizetype n = qsizetype(entries.size());
    const qsizetype first = k * pieceEntries;
    const qsizetype end = qMin(n, first + pieceEntries);
    const qsizetype flushAt = encoder.room(sliceUnits);
    QByteArray bytes;
    const auto add = [&](QStringView text) {
        const qsizetype at = bytes.size();
        bytes.resize(at + encoder.room(text.size()));
        char *out = encoder.encode(text, bytes.data() + at);
        if (!out)
            return false;
        bytes.truncate(out - bytes.data());
        return true;
    };
    for (qsizetype i = first; i < end; ++i) {
        const QStringView text = entries.at(i);
        for (qsizetype from = 0; from < text.size();) {
            qsizetype units = qMin(sliceUnits, text.size() - from);
            // A surrogate pair stays in one slice.
            if (from + units < text.size() && text[from + units - 1].isHighSurrogate())
                ++units;
            if (!add(text.sliced(from, units))) {
                *unencodable = true;
                return false;
            }
            from += units;
            if (bytes.size() >= flushAt) {
                if (!sink(bytes))
                    return false;
                bytes.resize(0);
            }
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + sep.size() + 4);
        bytes.truncate(appendSeparator(bytes.data() + at, sep) - bytes.data());
    }
    return bytes.isEmpty() || sink(bytes);
}

enum class Streamed { Done, Unencodable, Refused };

// `start` (when not empty), then every entry followed by the separator, handed to `sink` in
// pieces of `pieceEntries` entries in file order on this thread, while other threads encode the
// pieces after it.
template<typename Encoder>
Streamed streamPieces(const TextSequence &entries, QByteArrayView sep, QByteArrayView start,
                      qsizetype pieceEntries, const PartSink &sink)
{
    if (!start.isEmpty() && !sink(start))
        return Streamed::Refused;
    const qsizetype n = qsizetype(entries.size());
    const qsizetype count = (n + pieceEntries - 1) / pieceEntries;
    const qsizetype encoders =
            n >= 2 * leastPieceEntries ? std::min({count, threadCount() - 1, mostEncoders}) : 0;
    bool unencodable = false;
    const PipelineEnd end = runOrderedPieces<EncodedPiece>(
            count, encoders,
            [&](qsizetype k, EncodedPiece &piece) {
                return encodePiece<Encoder>(entries, sep, pieceEntries, k, piece);
            },
            [&](const EncodedPiece &piece) {
                return piece.large ? writeLargePiece<Encoder>(entries, sep, pieceEntries, piece.k,
                                                              sink, &unencodable)
                                   : sink(piece.bytes);
            });
    if (unencodable)
        return Streamed::Unencodable;
    switch (end) {
    case PipelineEnd::Done:
        return Streamed::Done;
    case PipelineEnd::MakeStopped:
        return Streamed::Unencodable;
    case PipelineEnd::ConsumeStopped:
        break;
    }
    return Streamed::Refused;
}

} // namespace

std::optional<TextEncoding> streamDataFile(const TextSequence &entries, TextEncoding preferred,
                                           const PartSink &sink,
                                           const std::function<bool()> &restart)
{
    return streamDataFile(entries, preferred, defaultPieceEntries(qsizetype(entries.size())), sink,
                          restart);
}

std::optional<TextEncoding> streamDataFile(const TextSequence &entries, TextEncoding preferred,
                                           qsizetype pieceEntries, const PartSink &sink,
                                           const std::function<bool()> &restart)
{
    pieceEntries = qMax<qsizetype>(pieceEntries, 1);
    if (preferred == TextEncoding::Cp932 && !cp932Separator().isEmpty()) {
        switch (streamPieces<Cp932Encoder>(entries, cp932Separator(), {}, pieceEntries, sink)) {
        case Streamed::Done:
            return TextEncoding::Cp932;
        case Streamed::Refused:
            return std::nullopt;
        case Streamed::Unencodable:
            if (!restart())
                return std::nullopt;
            break;
        }
    }
    // Reading drops a leading BOM: a first entry that begins with U+FEFF keeps it behind one.
    const bool bom = preferred == TextEncoding::Utf8Bom
            || (entries.size() > 0 && entries.at(0).startsWith(QChar(0xFEFF)));
    const Streamed done = streamPieces<Utf8Encoder>(
            entries, utf8Separator(), bom ? QByteArrayView(utf8Bom, 3) : QByteArrayView(),
            pieceEntries, sink);
    if (done != Streamed::Done)
        return std::nullopt;
    return bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
}

} // namespace core
