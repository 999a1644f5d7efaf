/*
 * Turns settings values into the file's bytes and the file back into single settings. readLines
 * loads and splits the file once; number and truth then pick a line by its place in fileOrder and
 * convert it. fileBytes walks the same table, so a change of order there moves reading and writing
 * together.
 */
#include "core/SettingsFile.h"

#include "core/DataFile.h"
#include "core/SettingsConversions.h"

#include <QFile>

namespace core::settings {

namespace {
// A settings file is seven short lines; a huge file is not read past this.
constexpr qint64 kMostBytesRead = 1 << 20;
constexpr qsizetype kLinesKept = 8;

QString lineText(const Values &v, Line line)
{
    switch (line) {
    case Line::Top:
        return formatNumber(v.top);
    case Line::Left:
        return formatNumber(v.left);
    case Line::Height:
        return formatNumber(v.height);
    case Line::Width:
        return formatNumber(v.width);
    case Line::SubWindowHeight:
        return formatNumber(v.subWindowHeight);
    case Line::SubWindowShown:
        return formatTruth(v.subWindowShown);
    case Line::StayOnTop:
        return formatTruth(v.stayOnTop);
    }
    return {};
}

// The pointer goes into `lines` and is good only while that list lives unchanged. Null when the
// file is too short: with three lines, Width at position 3 has none.
const QString *lineOf(const QStringList &lines, Line line)
{
    const int at = position(line);
    return at >= 0 && at < lines.size() ? &lines.at(at) : nullptr;
}
} // namespace

std::optional<QStringList> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMostBytesRead);
    // read gives an empty array for an empty file and for a failed read alike; only the error
    // state tells them apart.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const std::optional<DecodedText> text = decodeText(bytes);
    if (!text)
        return std::nullopt;
    QStringList lines = splitLines(text->text);
    if (lines.size() > kLinesKept)
        lines.resize(kLinesKept);
    return lines;
}

std::optional<qint32> number(const QStringList &lines, Line line)
{
    const QString *text = lineOf(lines, line);
    return text ? toNumber(*text) : std::nullopt;
}

std::optional<bool> truth(const QStringList &lines, Line line)
{
    const QString *text = lineOf(lines, line);
    return text ? toTruth(*text) : std::nullopt;
}

QByteArray fileBytes(const Values &v)
{
    QString text;
    for (const Line line : fileOrder)
        text += lineText(v, line) + QStringLiteral("\r\n");
    return text.toUtf8();
}

} // namespace core::settings
