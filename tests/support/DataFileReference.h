#pragma once

// The reference rules of the data file, on whole texts: which lines make which entries, the text
// written for entries, and that text encoded. They are kept plain rather than fast: the
// program's reader and writer work over bytes and must give what these rules give (the data
// file fuzz target checks it on any input).

#include "core/DataFileEncoding.h"
#include "core/DataFileRules.h"

#include <QString>
#include <QStringList>

namespace core {

// What a file's bytes were encoded in, with them.
struct EncodedText
{
    QByteArray bytes;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The text of a file's bytes, every byte that begins no character kept as its escape (U+DC00 +
// byte): in UTF-8 behind a BOM (dropped); else in whichever of UTF-8 and CP932 needs fewer
// escapes, UTF-8 on a tie. Character by character, each checked on its own.
DecodedText decodeLosslessly(QByteArrayView bytes);

// Entries gathered from lines: a separator line ends an entry; empty lines before an entry's
// first non-empty line are dropped; text after the last separator is dropped.
QStringList parseEntries(const QStringList &lines);

// The data file text for entries in list order (each text, CR LF, separator, CR LF).
QString dataFileText(const QStringList &entries);

// Encodes in `preferred` when every character fits there, else in UTF-8 without a BOM. A BOM is
// written for Utf8Bom, and whenever the text itself begins with U+FEFF (reading drops one). CP932
// text read from a file is written back byte for byte, except the few characters that CP932 has
// two codes for (NEC and IBM extension duplicates such as 0x8790 and 0x81E0 for U+2252): those
// are written with the code Windows writes.
EncodedText encodeText(const QString &text, TextEncoding preferred);

} // namespace core
