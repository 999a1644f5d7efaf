/*
 * Runs the data file's piecewise reader and writer and gathers their results into whole values.
 * Reading unpacks the packed entries into a string list; encoding collects the emitted parts
 * through a sink and then copies them into one array. Both encoding overloads meet in
 * encodeInPieces, where a count of 0 leaves the piece size to the writer.
 */
#include "tests/support/WholeDataFile.h"

#include "core/Pieces.h"

#include <cstring>
#include <vector>

namespace core {

namespace {

DataFileContents unpacked(const PackedDataFile &packed)
{
    return DataFileContents{packed.entries.toStringList(), packed.encoding,
                            packed.droppedTrailingText, packed.entriesWithEscapes};
}

QByteArray joined(const QByteArrayList &parts)
{
    if (parts.size() == 1)
        return parts.front();
    // Where each part starts, with the total in the last slot: sizes 3, 0, 4 give 0, 3, 3, 7. Each
    // copy has its own range of the array, so the pieces may run in any order.
    std::vector<qsizetype> offsets(size_t(parts.size()) + 1, 0);
    for (qsizetype k = 0; k < parts.size(); ++k)
        offsets[size_t(k) + 1] = offsets[size_t(k)] + parts[k].size();
    QByteArray bytes(offsets.back(), Qt::Uninitialized);
    char *const data = bytes.data();
    runPieces(parts.size(), offsets.back() >= 2 * 1024 * 1024, [&](qsizetype k) {
        std::memcpy(data + offsets[size_t(k)], parts[k].constData(), size_t(parts[k].size()));
    });
    return bytes;
}

// pieceEntries 0: the pieces the program writes in.
EncodedText encodeInPieces(const QStringList &entries, TextEncoding preferred,
                           qsizetype pieceEntries)
{
    QByteArrayList parts;
    const PartSink sink = [&](QByteArrayView part) {
        parts.append(part.toByteArray());
        return true;
    };
    // Drops the parts collected so far when the writer starts over; otherwise the bytes of the
    // abandoned attempt would stand before the new ones.
    const auto restart = [&] {
        parts.clear();
        return true;
    };
    const StringListTexts texts(entries);
    const std::optional<TextEncoding> encoding = pieceEntries > 0
            ? streamDataFile(texts, preferred, pieceEntries, sink, restart)
            : streamDataFile(texts, preferred, sink, restart);
    return EncodedText{joined(parts), *encoding};
}

} // namespace

DataFileContents readDataFile(QByteArrayView bytes)
{
    return unpacked(readPackedDataFile(bytes));
}

DataFileContents readDataFile(QByteArrayView bytes, qsizetype pieceBytes)
{
    return unpacked(readPackedDataFile(bytes, ReadLimits{pieceBytes}));
}

EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred)
{
    return encodeInPieces(entries, preferred, 0);
}

EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred,
                           qsizetype pieceEntries)
{
    // At least 1, because 0 or less would make encodeInPieces choose the writer's own piece size.
    return encodeInPieces(entries, preferred, qMax<qsizetype>(pieceEntries, 1));
}

} // namespace core
