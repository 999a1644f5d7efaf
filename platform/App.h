#pragma once

// The application's title and version (App.Title, App.Major, App.Minor).

#include "platform/Version.h"

#include <QString>

namespace platform::App {

inline QString Title()
{
    return QStringLiteral("もふね顔文字");
}
inline constexpr int Major = MOFUNE_VERSION_MAJOR;
inline constexpr int Minor = MOFUNE_VERSION_MINOR;

// "1.47": both numbers in plain decimal, no leading zeros (minor 5 gives "1.5").
inline QString versionText(int major = Major, int minor = Minor)
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

} // namespace platform::App
