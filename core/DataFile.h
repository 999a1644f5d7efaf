#pragma once

// The data file kao.txt as bytes and texts: every entry's text, then the separator line, each
// followed by CR LF. Reading detects the encoding (valid UTF-8, else CP932); writing uses the
// encoding the file was read in whenever every text fits, else UTF-8 without a byte-order mark.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

inline const QString &separatorLine()
{
    static const QString s =
            QStringLiteral("-----asdfghjデータ区切りです。編集しないでくださいqweert-----");
    return s;
}

// Utf8Bom: UTF-8 behind a byte-order mark, for files that came with one.
enum class TextEncoding { Utf8, Utf8Bom, Cp932 };

// Lines of a text: a line ends at CR LF or at a CR that no LF follows; a lone LF stays in the
// line; the last line needs no end; an empty text has no lines.
QStringList splitLines(const QString &text);

// Entries gathered from lines: a separator line ends an entry; empty lines before an entry's
// first non-empty line are dropped; text after the last separator is dropped.
QStringList parseEntries(const QStringList &lines);

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes file bytes: valid UTF-8 as UTF-8 (a leading byte-order mark is dropped and the encoding
// is then Utf8Bom), else CP932.
// nullopt when the bytes are neither.
std::optional<DecodedText> decodeText(const QByteArray &bytes);

struct DataFileContents
{
    QStringList entries;
    TextEncoding encoding = TextEncoding::Utf8;
    // Non-empty text after the last separator line was dropped (it never becomes an entry).
    bool droppedTrailingText = false;
};

// Reads entries from the bytes of a data file: the entries of parseEntries(splitLines(text)) for
// the text and encoding of decodeText(bytes), nullopt when decodeText gives none. Works on the
// bytes: only the entries are decoded, never the separator lines; a large file is read in
// pieces, split at separator lines, on several threads.
std::optional<DataFileContents> readDataFile(QByteArrayView bytes);
// The same with pieces of about `pieceBytes` bytes (tests: the piecewise path on small input).
std::optional<DataFileContents> readDataFile(QByteArrayView bytes, qsizetype pieceBytes);

// The data file text for entries in list order (each text, CR LF, separator, CR LF).
QString dataFileText(const QStringList &entries);

struct EncodedText
{
    QByteArray bytes;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Encodes in `preferred` when every character fits there, else in UTF-8 without a BOM. A BOM is
// written for Utf8Bom, and whenever the text itself begins with U+FEFF (reading drops one). CP932
// text read from a file is written back byte for byte, except the few characters that CP932 has
// two codes for (NEC and IBM extension duplicates such as 0x8790 and 0x81E0 for U+2252): those
// are written with the code Windows writes.
EncodedText encodeText(const QString &text, TextEncoding preferred);

// encodeText(dataFileText(entries), preferred), made entry by entry without the whole text; the
// separator's bytes are encoded once. Many entries are encoded in pieces on several threads.
EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred);
// The same with pieces of `pieceEntries` entries (tests: the piecewise path on small input).
EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred,
                           qsizetype pieceEntries);

} // namespace core
