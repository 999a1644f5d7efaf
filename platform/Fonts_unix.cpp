#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

namespace {

void substitute(const QString &family, const QStringList &candidates, const QStringList &installed)
{
    QStringList found;
    for (const QString &c : candidates)
        if (installed.contains(c, Qt::CaseInsensitive))
            found.append(c);
    if (!found.isEmpty())
        QFont::insertSubstitutions(family, found);
}

} // namespace

void installJapaneseFontSubstitutes()
{
    const QStringList installed = QFontDatabase::families();
    // IPAGothic first: metric-compatible with the design's font, it draws every double-byte
    // character (Greek, Cyrillic, box drawing, symbols) full-width as faces need; VL Gothic draws
    // ω, Д and ´ half-width.
    substitute(QStringLiteral("ＭＳ ゴシック"),
               {QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("TakaoGothic")},
               installed);
    substitute(QStringLiteral("ＭＳ Ｐゴシック"),
               {QStringLiteral("VL PGothic"), QStringLiteral("IPAPGothic"),
                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("TakaoPGothic")},
               installed);
}

} // namespace platform
