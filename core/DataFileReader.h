#pragma once

// The fast reader of the data file: it works on the bytes, decodes only the entries (never the
// separator lines), and reads a large file in pieces on several threads. It must give what the
// reference rules give for the decoded text (parseEntries(splitLines(decodeText(bytes)))).

#include "core/DataFileEncoding.h"
#include "core/TextPack.h"

#include <QByteArrayView>
#include <QStringList>
#include <optional>

namespace core {

struct DataFileContents
{
    QStringList entries;
    TextEncoding encoding = TextEncoding::Utf8;
    // Non-empty text after the last separator line was dropped (it never becomes an entry).
    bool droppedTrailingText = false;
};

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

// What readPackedDataFile gives: the entries held compactly (the program's own reading).
struct PackedDataFile
{
    TextPack entries;
    TextEncoding encoding = TextEncoding::Utf8;
    bool droppedTrailingText = false;
};

// Reads entries from the bytes of a data file: the entries of parseEntries(splitLines(text)) for
// the text and encoding of decodeText(bytes), nullopt when decodeText gives none. A large file is
// read in pieces, split at separator lines, on several threads.
std::optional<DataFileContents> readDataFile(QByteArrayView bytes);
// The same with pieces of about `pieceBytes` bytes (tests: the piecewise path on small input).
std::optional<DataFileContents> readDataFile(QByteArrayView bytes, qsizetype pieceBytes);
// The same from a source: each piece is read on the thread that decodes it and let go once
// decoded, so that the bytes of a large file are never all held at once.
std::optional<DataFileContents> readDataFile(const ByteSource &source);
std::optional<DataFileContents> readDataFile(const ByteSource &source, qsizetype pieceBytes);
// How a large file is read: pieces of about `pieceBytes` (0: a size that suits the file) on at
// most `threads` threads (0: one per processor).
struct ReadLimits
{
    qsizetype pieceBytes = 0;
    qsizetype threads = 0;
};

// The same entries, each piece's texts packed as it is decoded (readDataFile gives them as
// strings).
std::optional<PackedDataFile> readPackedDataFile(const ByteSource &source, ReadLimits limits = {});
std::optional<PackedDataFile> readPackedDataFile(QByteArrayView bytes);

} // namespace core
