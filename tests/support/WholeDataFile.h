#pragma once

// The program's reader and writer of the data file with whole values in and out (a string list,
// one byte array), so that tests and the fuzz target can hold them against the reference rules.

#include "core/DataFileReader.h"
#include "core/DataFileWriter.h"
#include "core/TextSequence.h"
#include "tests/support/DataFileReference.h"

#include <QByteArrayView>
#include <QStringList>
#include <optional>
#include <vector>

namespace core {

struct DataFileContents
{
    QStringList entries;
    TextEncoding encoding = TextEncoding::Utf8;
    // Non-empty text after the last separator line was dropped (it never becomes an entry).
    bool droppedTrailingText = false;
    std::vector<qsizetype> entriesWithEscapes;
};

// readPackedDataFile with the entries as strings: those of parseEntries(splitLines(text)) for the
// text and encoding of decodeLosslessly(bytes).
DataFileContents readDataFile(QByteArrayView bytes);
// The same with pieces of about `pieceBytes` bytes (the piecewise path on small input).
DataFileContents readDataFile(QByteArrayView bytes, qsizetype pieceBytes);

// The bytes of streamDataFile in one array: encodeText(dataFileText(entries), preferred)
// gives the same.
EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred);
// The same with pieces of `pieceEntries` entries (the piecewise path on small input).
EncodedText encodeDataFile(const QStringList &entries, TextEncoding preferred,
                           qsizetype pieceEntries);

// The texts of a string list, which must outlive it.
class StringListTexts final : public TextSequence
{
public:
    explicit StringListTexts(const QStringList &texts) : m_texts(texts) { }
    qsizetype size() const override { return m_texts.size(); }
    QStringView at(qsizetype i) const override { return m_texts.at(i); }

private:
    const QStringList &m_texts;
};

} // namespace core
