#pragma once

// The fast reader of the data file: it works on the bytes, decodes only the entries (never the
// separator lines), and reads a large file in pieces on several threads.

#include "core/DataFileEncoding.h"
#include "core/TextPack.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace core {

// Bytes read where they lie (a file), a part at a time, from any thread.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Fills `out` with up to `count` bytes from `offset` and returns how many it gave: fewer only
    // where the source ends.
    virtual qsizetype read(qint64 offset, char *out, qsizetype count) const = 0;
};

// The entries of a data file, held compactly.
struct PackedDataFile
{
    TextPack entries;
    // What it was read in, and so what it is written back in; newFileEncoding for a file of
    // ASCII only (an empty one included), which is as new.
    TextEncoding encoding = TextEncoding::Utf8;
    // Non-empty text after the last separator line was dropped (it never becomes an entry).
    bool droppedTrailingText = false;
    // The positions of the entries that hold bytes of neither encoding, kept as escapes
    // (escapeOf in core/DataFileCodecs.h), in order.
    std::vector<qsizetype> entriesWithEscapes;
};

// How a large file is read: pieces of about `pieceBytes` (0: a size that suits the file) on at
// most `threads` threads (0: one per processor).
struct ReadLimits
{
    qsizetype pieceBytes = 0;
    qsizetype threads = 0;
    // The most the entries may take in memory once read and shown (entriesMemory); 0: no bound.
    qint64 memory = 0;
};

// What entries take in memory once read and shown: their UTF-16 units, the index and list row of
// each, and the sub-window's document of the largest (it shows the first entry at start-up).
qint64 entriesMemory(qint64 units, qint64 entries, qint64 largestUnits);
// The least a file of `bytes` can take that way: a UTF-16 unit for every three bytes (a
// character of three UTF-8 bytes) and nothing else.
qint64 leastEntriesMemory(qint64 bytes);

// Reads the entries of a data file, each piece's texts packed as it is decoded. The bytes are
// valid UTF-8 (a leading byte-order mark dropped, the encoding then Utf8Bom), else CP932, else
// whichever of the two leaves fewer bytes undecodable (UTF-8 on a tie, and always behind a
// byte-order mark), each such byte kept as its escape so that writing gives it back; a file of
// ASCII only gives newFileEncoding. Lines end at CR LF or at a CR that no LF follows
// (splitLines); a separator line ends an entry, empty lines before an entry's first non-empty
// line are dropped, and text after the last separator line is dropped. A large file is read in
// pieces, split at separator lines, on several threads; from a source, each piece is read on the
// thread that decodes it and let go once decoded, so that the bytes of a large file are never all
// held at once. Throws std::bad_alloc as soon as the entries read would take more than
// limits.memory, and before reading when leastEntriesMemory already does.
PackedDataFile readPackedDataFile(const ByteSource &source, ReadLimits limits = {});
PackedDataFile readPackedDataFile(QByteArrayView bytes, ReadLimits limits = {});

} // namespace core
