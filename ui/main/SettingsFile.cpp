/*
 * Reads the settings file into a short list of raw lines and builds its bytes from the values;
 * giving the lines a meaning is left to the caller.
 */
#include "ui/main/SettingsFile.h"

#include "core/DataFile.h"
#include "ui/main/IniValues.h"

#include <QFile>

namespace {
// A settings file is seven short lines; a huge file is not read past this.
constexpr qint64 kMostBytesRead = 1 << 20;
// One more than the seven lines settingsFileBytes writes. Shorter files are not padded, so check
// the list's size before using a position.
constexpr qsizetype kLinesKept = 8;
} // namespace

std::optional<QStringList> readSettingsLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMostBytesRead);
    // A failed read also gives an empty array; only the error state tells it from an empty file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const std::optional<core::DecodedText> text = core::decodeText(bytes);
    if (!text)
        return std::nullopt;
    QStringList lines = core::splitLines(text->text);
    if (lines.size() > kLinesKept)
        lines.resize(kLinesKept);
    return lines;
}

QByteArray settingsFileBytes(const SettingsValues &v)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString text = settings::formatNumber(v.top) + crlf + settings::formatNumber(v.left)
            + crlf + settings::formatNumber(v.height) + crlf + settings::formatNumber(v.width)
            + crlf + settings::formatNumber(v.subWindowHeight) + crlf
            + settings::formatTruth(v.subWindowShown) + crlf + settings::formatTruth(v.stayOnTop)
            + crlf;
    return text.toUtf8();
}
