#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace platform {

namespace {

// Every name fontconfig knows for the installed family that has `name` among its names: a
// family has one per language ("IPAGothic", "IPAゴシック"). Empty when none is installed.
QStringList namesOfFamily(const QString &name)
{
    QStringList names;
    const QByteArray utf8 = name.toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet *fonts = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8 *value = nullptr;
            for (int k = 0;
                 FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k) {
                const QString n = QString::fromUtf8(reinterpret_cast<const char *>(value));
                if (!names.contains(n))
                    names.append(n);
            }
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

// The name Qt lists an installed family by: the one of the user's language, so under a Japanese
// locale "IPAゴシック" for "IPAGothic". A substitute must be given by that name, or Qt does not
// find it. Empty when the family is not installed.
QString listedName(const QString &family, const QStringList &listed)
{
    for (const QString &n : namesOfFamily(family))
        if (listed.contains(n, Qt::CaseInsensitive))
            return n;
    return {};
}

void substitute(const QString &family, const QStringList &candidates, const QStringList &listed)
{
    QStringList found;
    for (const QString &c : candidates)
        if (const QString n = listedName(c, listed); !n.isEmpty())
            found.append(n);
    if (!found.isEmpty())
        QFont::insertSubstitutions(family, found);
}

} // namespace

void installJapaneseFontSubstitutes()
{
    const QStringList listed = QFontDatabase::families();
    // IPAGothic first: metric-compatible with the design's font, it draws every double-byte
    // character (Greek, Cyrillic, box drawing, symbols) full-width as faces need; VL Gothic draws
    // ω, Д and ´ half-width.
    substitute(QStringLiteral("ＭＳ ゴシック"),
               {QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("TakaoGothic")},
               listed);
    substitute(QStringLiteral("ＭＳ Ｐゴシック"),
               {QStringLiteral("VL PGothic"), QStringLiteral("IPAPGothic"),
                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("TakaoPGothic")},
               listed);
}

} // namespace platform
