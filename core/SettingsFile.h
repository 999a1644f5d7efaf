#pragma once

// The settings file mofunekao.ini: seven lines by position, each ending with CR LF. The order of
// the lines is kept in one table that both the reader and the writer follow.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace core::settings {

enum class Line { Top, Left, Height, Width, SubWindowHeight, SubWindowShown, StayOnTop };

// The lines in file order: window top, left, height, width in twips, sub-window height,
// sub-window shown, stay-on-top.
inline constexpr std::array<Line, 7> fileOrder = {Line::Top,
                                                  Line::Left,
                                                  Line::Height,
                                                  Line::Width,
                                                  Line::SubWindowHeight,
                                                  Line::SubWindowShown,
                                                  Line::StayOnTop};

// The line's position in the file, from 0.
constexpr int position(Line line)
{
    for (int i = 0; i < int(fileOrder.size()); ++i)
        if (fileOrder[size_t(i)] == line)
            return i;
    return -1;
}

struct Values
{
    float top = 0, left = 0, height = 0, width = 0;
    float subWindowHeight = 0;
    bool subWindowShown = false;
    bool stayOnTop = false;
};

// The lines of the file (at most the first eight are kept); nullopt when it cannot be read.
std::optional<QStringList> readLines(const QString &path);

// A number line / truth line of what readLines gave; nullopt when the file has no such line or
// the line does not convert.
std::optional<qint32> number(const QStringList &lines, Line line);
std::optional<bool> truth(const QStringList &lines, Line line);

// The file's bytes for the values.
QByteArray fileBytes(const Values &v);

} // namespace core::settings
