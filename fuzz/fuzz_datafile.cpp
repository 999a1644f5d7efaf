// Any bytes: what the reader takes from them, written back and read again, gives the same
// entries, and the same bytes when the reader kept all the text; the reader over bytes agrees with
// the line-by-line rules on the decoded text, read whole or in pieces; the writer entry by entry
// gives the bytes of the whole text encoded.

#include "core/Cp932.h"
#include "core/DataFile.h"
#include "core/DataFileCodecs.h"
#include "tests/support/DataFileReference.h"
#include "tests/support/WholeDataFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

// CP932 bytes that decode to a character Windows writes with another of its codes (the NEC and
// IBM duplicates): a file holding one cannot come back byte for byte.
bool holdsSecondCode(QByteArrayView bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const std::optional<QString> c = core::cp932::decode(bytes.sliced(i, 2));
        if (c && core::cp932::encode(*c) != bytes.sliced(i, 2).toByteArray())
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader gets the fuzzer's own buffer: reading a byte past its end is caught.
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const core::DataFileContents first = core::readDataFile(input);
    const core::DecodedText decoded = core::decodeLosslessly(input);
    for (const qsizetype piece : {1, 5}) {
        const core::DataFileContents pieces = core::readDataFile(input, piece);
        check(pieces.entries == first.entries && pieces.encoding == first.encoding
                      && pieces.droppedTrailingText == first.droppedTrailingText
                      && pieces.entriesWithEscapes == first.entriesWithEscapes,
              "reading in pieces differs from reading whole");
    }
    // ASCII alone tells no encoding: such a file is written as a new one.
    const bool ascii =
            std::all_of(input.begin(), input.end(), [](char c) { return uchar(c) < 0x80; });
    check(first.encoding == (ascii ? core::newFileEncoding() : decoded.encoding),
          "reader and decoder disagree on the encoding");
    const QStringList lines = core::splitLines(decoded.text);
    check(core::parseEntries(lines) == first.entries, "reader differs from the line rules");
    const qsizetype lastSeparator = lines.lastIndexOf(core::separatorLine());
    bool dropped = false;
    for (qsizetype i = lastSeparator + 1; i < lines.size(); ++i)
        dropped = dropped || !lines.at(i).isEmpty();
    check(first.droppedTrailingText == dropped, "dropped text flag differs from the line rules");
    std::vector<qsizetype> escaped;
    for (qsizetype i = 0; i < first.entries.size(); ++i) {
        if (core::holdsEscapes(first.entries.at(i)))
            escaped.push_back(i);
    }
    check(first.entriesWithEscapes == escaped, "entries with escapes misnamed");

    const core::EncodedText written = core::encodeDataFile(first.entries, first.encoding);
    for (const core::TextEncoding enc :
         {core::TextEncoding::Utf8, core::TextEncoding::Utf8Bom, core::TextEncoding::Cp932}) {
        const core::EncodedText whole = core::encodeText(core::dataFileText(first.entries), enc);
        for (const qsizetype piece : {1, 1000}) {
            const core::EncodedText encoded = core::encodeDataFile(first.entries, enc, piece);
            check(encoded.bytes == whole.bytes && encoded.encoding == whole.encoding,
                  "writing entry by entry differs from encoding the whole text");
        }
    }
    // Every character read from CP932 has a CP932 code to go back to, and every escape its
    // byte. UTF-8 text that begins with U+FEFF is written behind a byte-order mark, so that
    // reading gives the character back.
    const bool bomAdded = first.encoding == core::TextEncoding::Utf8
            && written.encoding == core::TextEncoding::Utf8Bom && !first.entries.isEmpty()
            && first.entries.first().startsWith(QChar(0xFEFF));
    check(written.encoding == first.encoding || bomAdded, "written in another encoding than read");
    // A file whose text the reader kept whole (nothing after the last separator, no line breaks
    // dropped or made CR LF) comes back byte for byte, bad bytes and all.
    const bool secondCodes = first.encoding == core::TextEncoding::Cp932 && holdsSecondCode(input);
    if (core::dataFileText(first.entries) == decoded.text && !secondCodes)
        check(written.bytes == input.toByteArray(), "file read whole not written back as read");
    const core::DataFileContents second = core::readDataFile(written.bytes);
    // An escaped lead byte before a character whose code changed may pair with the new code. A
    // CP932 file whose first entry begins with the bytes of a UTF-8 byte-order mark once its
    // leading empty lines are dropped cannot be told from UTF-8 behind one.
    const bool bomLike = first.encoding == core::TextEncoding::Cp932
            && written.bytes.startsWith(QByteArrayView("\xEF\xBB\xBF"));
    if (bomLike)
        return 0;
    if (!(secondCodes && !escaped.empty()))
        check(second.entries == first.entries, "entries changed through writing and reading");
    check(!second.droppedTrailingText, "written file has text after its last separator");
    // The separator line is no valid UTF-8 in CP932, so a written file is read in its encoding.
    if (!first.entries.isEmpty())
        check(second.encoding == written.encoding, "written file read in another encoding");
    return 0;
}
