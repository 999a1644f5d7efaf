// Any bytes: what the reader takes from them, written back and read again, gives the same
// entries; the reader over bytes agrees with the line-by-line rules on the decoded text, read
// whole or in pieces; the writer entry by entry gives the bytes of the whole text encoded.

#include "core/DataFile.h"
#include "tests/support/DataFileReference.h"
#include "tests/support/WholeDataFile.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader gets the fuzzer's own buffer: reading a byte past its end is caught.
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<core::DataFileContents> first = core::readDataFile(input);
    const std::optional<core::DecodedText> decoded = core::decodeText(input.toByteArray());
    check(first.has_value() == decoded.has_value(), "reader and decoder disagree on validity");
    for (const qsizetype piece : {1, 5}) {
        const std::optional<core::DataFileContents> pieces = core::readDataFile(input, piece);
        check(pieces.has_value() == first.has_value()
                      && (!pieces
                          || (pieces->entries == first->entries
                              && pieces->encoding == first->encoding
                              && pieces->droppedTrailingText == first->droppedTrailingText)),
              "reading in pieces differs from reading whole");
    }
    if (!first)
        return 0;
    check(first->encoding == decoded->encoding, "reader and decoder disagree on the encoding");
    const QStringList lines = core::splitLines(decoded->text);
    check(core::parseEntries(lines) == first->entries, "reader differs from the line rules");
    const qsizetype lastSeparator = lines.lastIndexOf(core::separatorLine());
    bool dropped = false;
    for (qsizetype i = lastSeparator + 1; i < lines.size(); ++i)
        dropped = dropped || !lines.at(i).isEmpty();
    check(first->droppedTrailingText == dropped, "dropped text flag differs from the line rules");

    const core::EncodedText written = core::encodeDataFile(first->entries, first->encoding);
    for (const core::TextEncoding enc :
         {core::TextEncoding::Utf8, core::TextEncoding::Utf8Bom, core::TextEncoding::Cp932}) {
        const core::EncodedText whole = core::encodeText(core::dataFileText(first->entries), enc);
        for (const qsizetype piece : {1, 1000}) {
            const core::EncodedText encoded = core::encodeDataFile(first->entries, enc, piece);
            check(encoded.bytes == whole.bytes && encoded.encoding == whole.encoding,
                  "writing entry by entry differs from encoding the whole text");
        }
    }
    // Every character read from CP932 has a CP932 code to go back to. UTF-8 text that begins
    // with U+FEFF is written behind a byte-order mark, so that reading gives the character back.
    const bool bomAdded = first->encoding == core::TextEncoding::Utf8
            && written.encoding == core::TextEncoding::Utf8Bom && !first->entries.isEmpty()
            && first->entries.first().startsWith(QChar(0xFEFF));
    check(written.encoding == first->encoding || bomAdded, "written in another encoding than read");
    const std::optional<core::DataFileContents> second = core::readDataFile(written.bytes);
    check(second.has_value(), "written file cannot be read");
    check(second->entries == first->entries, "entries changed through writing and reading");
    check(!second->droppedTrailingText, "written file has text after its last separator");
    // The separator line is no valid UTF-8 in CP932, so a written file is read in its encoding.
    if (!first->entries.isEmpty())
        check(second->encoding == written.encoding, "written file read in another encoding");
    return 0;
}
