#pragma once

// The writer of the data file: entry by entry, in pieces encoded on several threads, the bytes
// handed on as they are made.

#include "core/DataFileEncoding.h"
#include "core/TextSequence.h"

#include <QByteArrayView>
#include <functional>
#include <optional>

namespace core {

// Takes the next part of a file's bytes; false when it cannot (the writing stops there).
using PartSink = std::function<bool(QByteArrayView part)>;

// The data file for `entries` (each text, CR LF, separator, CR LF) encoded in `preferred` when
// every character fits there, else in UTF-8 without a BOM. A BOM is written for Utf8Bom, and
// whenever the first entry begins with U+FEFF (reading drops one). CP932 text read from a file is
// written back byte for byte, except the few characters that CP932 has two codes for (NEC and IBM
// extension duplicates such as 0x8790 and 0x81E0 for U+2252): those are written with the code
// Windows writes. The separator's bytes are encoded once.
//
// The bytes are handed to `sink` part after part, in file order, on the calling thread while
// other threads encode the parts after it, so that writing overlaps encoding and the bytes are
// never all held at once. When an entry has no code in CP932 (preferred), the
// parts already handed over are void: `restart` is called (the sink's file emptied) and the
// UTF-8 file's parts follow. The encoding written; nullopt when the sink or restart refused.
std::optional<TextEncoding> streamDataFile(const TextSequence &entries, TextEncoding preferred,
                                           const PartSink &sink,
                                           const std::function<bool()> &restart);
// The same with pieces of `pieceEntries` entries each (the form above picks the size).
std::optional<TextEncoding> streamDataFile(const TextSequence &entries, TextEncoding preferred,
                                           qsizetype pieceEntries, const PartSink &sink,
                                           const std::function<bool()> &restart);

} // namespace core
