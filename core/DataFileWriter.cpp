#include "core/DataFileWriter.h"

#include "core/DataFileCodecs.h"
#include "core/Pieces.h"

#include <algorithm>
#include <cstring>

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

qsizetype defaultPieceEntries(qsizetype entries)
{
    if (entries < 2 * leastPieceEntries)
        return qMax<qsizetype>(entries, 1);
    return qMax(leastPieceEntries, entries / (4 * threadCount()));
}

// Encoders beside the writer. Three keep well ahead of one thread writing into the page cache;
// more only compete with it for memory and make closing a large list slower (bench_datafile's
// write figures show it).
constexpr qsizetype mostEncoders = 3;

// Piece k of `pieceEntries` entries, each followed by the separator, into `bytes`; false when a
// character cannot be encoded.
template<typename Encoder>
bool encodePiece(const TextSequence &entries, QByteArrayView sep, qsizetype pieceEntries,
                 qsizetype k, QByteArray &bytes)
{
    Encoder encoder;
    const qsizetype n = qsizetype(entries.size());
    const qsizetype first = k * pieceEntries;
    const qsizetype end = qMin(n, first + pieceEntries);
    const qsizetype perEntry = sep.size() + 4;
    qsizetype room = 0;
    for (qsizetype i = first; i < end; ++i)
        room += encoder.room(entries.at(i).size()) + perEntry;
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
    const PipelineEnd end = runOrderedPieces<QByteArray>(
            count, encoders,
            [&](qsizetype k, QByteArray &bytes) {
                return encodePiece<Encoder>(entries, sep, pieceEntries, k, bytes);
            },
            [&](const QByteArray &bytes) { return sink(bytes); });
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
