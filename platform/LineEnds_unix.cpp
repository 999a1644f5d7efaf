#include "platform/LineEnds.h"

// X11 and Wayland programs end lines with LF: a CR LF pasted there is a line end and a stray CR
// (mixed line ends in an editor, two Enters per line in a terminal). A lone CR is nobody's line
// end here and passes unchanged both ways.

namespace platform::lineends {

QString toDesktop(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

QString fromDesktop(const QString &text)
{
    if (!text.contains(u'\n'))
        return text;
    QString out;
    out.reserve(text.size() + text.count(u'\n'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            out.append(u'\r');
        out.append(c);
    }
    return out;
}

} // namespace platform::lineends
