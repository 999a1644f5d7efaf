// Any bytes: what the reader takes from them, written back and read again, gives the same
// entries; and the reader's one-pass parse agrees with the line-by-line rules.

#include "DataFile.h"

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<core::DataFileContents> first = core::readDataFile(bytes);
    const std::optional<core::DecodedText> decoded = core::decodeText(bytes);
    check(first.has_value() == decoded.has_value(), "reader and decoder disagree on validity");
    if (!first)
        return 0;
    check(first->encoding == decoded->encoding, "reader and decoder disagree on the encoding");
    check(core::parseEntries(core::splitLines(decoded->text)) == first->entries,
          "one-pass parse differs from the line rules");

    const core::EncodedText written =
            core::encodeText(core::dataFileText(first->entries), first->encoding);
    // Every character read from CP932 has a CP932 code to go back to. UTF-8 text that begins
    // with U+FEFF is written behind a byte-order mark, so that reading gives the character back.
    const bool bomAdded = first->encoding == core::TextEncoding::Utf8
                          && written.encoding == core::TextEncoding::Utf8Bom
                          && !first->entries.isEmpty() && first->entries.first().startsWith(QChar(0xFEFF));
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
