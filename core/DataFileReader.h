#pragma once

// The fast reader of the data file: it works on the bytes, decodes only the entries (never the
// separator lines), and reads a large file in pieces on several threads. It must give what the
// reference rules give for the decoded text (parseEntries(splitLines(decodeText(bytes)))).

#include "core/DataFileEncoding.h"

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

// Reads entries from the bytes of a data file: the entries of parseEntries(splitLines(text)) for
// the text and encoding of decodeText(bytes), nullopt when decodeText gives none. A large file is
// read in pieces, split at separator lines, on several threads.
std::optional<DataFileContents> readDataFile(QByteArrayView bytes);
// The same with pieces of about `pieceBytes` bytes (tests: the piecewise path on small input).
std::optional<DataFileContents> readDataFile(QByteArrayView bytes, qsizetype pieceBytes);

} // namespace core
