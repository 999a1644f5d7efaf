#include "platform/LineEnds.h"

// The desktop ends lines with CR LF, as the entries do: nothing to convert.

namespace platform::lineends {

QString toDesktop(const QString &text)
{
    return text;
}

QString fromDesktop(const QString &text)
{
    return text;
}

} // namespace platform::lineends
