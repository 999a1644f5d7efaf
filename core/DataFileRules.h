#pragma once

// The reference rules of the data file, on whole texts: how a text splits into lines, which lines
// make which entries, and the text written for entries. They are kept plain rather than fast:
// readDataFile and encodeDataFile are the fast paths over bytes and must give what these rules
// give (the data file fuzz target checks it on any input).

#include <QString>
#include <QStringList>

namespace core {

inline const QString &separatorLine()
{
    static const QString s =
            QStringLiteral("-----asdfghjデータ区切りです。編集しないでくださいqweert-----");
    return s;
}

// Lines of a text: a line ends at CR LF or at a CR that no LF follows; a lone LF stays in the
// line; the last line needs no end; an empty text has no lines.
QStringList splitLines(const QString &text);

// Entries gathered from lines: a separator line ends an entry; empty lines before an entry's
// first non-empty line are dropped; text after the last separator is dropped.
QStringList parseEntries(const QStringList &lines);

// The data file text for entries in list order (each text, CR LF, separator, CR LF).
QString dataFileText(const QStringList &entries);

} // namespace core
