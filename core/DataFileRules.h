#pragma once

// The line rules of the data file and the settings file, on whole texts, and the data file's
// separator line.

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

} // namespace core
