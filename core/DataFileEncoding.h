#pragma once

// The data file's bytes and texts: reading detects the encoding (valid UTF-8, else CP932);
// writing uses the encoding the file was read in whenever every text fits, else UTF-8 without a
// byte-order mark (core/DataFileWriter.h). decodeText works on a whole text (the settings file).

#include <QByteArray>
#include <QString>
#include <optional>

namespace core {

// Utf8Bom: UTF-8 behind a byte-order mark, for files that came with one.
enum class TextEncoding { Utf8, Utf8Bom, Cp932 };

// What a data file that this program makes is written in: the system's own narrow code page,
// which its editors and older programs read. That is CP932 on a Japanese Windows and UTF-8 on a
// Unix desktop (and on a Windows of another code page, which CP932 would not suit). A file counts
// as new when there was none, when it could not be read, and when it held only ASCII (no
// separator line, so nothing that tells its encoding). The writer falls back to UTF-8 when an
// entry has a character that CP932 lacks.
TextEncoding newFileEncoding();

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes file bytes: valid UTF-8 as UTF-8 (a leading byte-order mark is dropped and the encoding
// is then Utf8Bom), else CP932.
// nullopt when the bytes are neither.
std::optional<DecodedText> decodeText(const QByteArray &bytes);

} // namespace core
