#pragma once

// The box of a start that must not run: another program holds the program directory's lock
// and cannot be reached.

#include <QString>

namespace platform {
class Services;
}

inline const QString &startRefusedTitle()
{
    static const QString t = QStringLiteral("もふね顔文字 - 起動できません");
    return t;
}

QString startRefusedMessage(const QString &directory);
void tellStartRefused(platform::Services &services, const QString &directory);
