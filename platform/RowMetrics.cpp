#include "platform/RowMetrics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace platform {

QString rowProbeText()
{
    // Per script that faces borrow from, characters reaching high or low, and combining marks
    // above and below their base, stacked as faces stack them.
    QString text =
            QStringLiteral("Ag|()[]{}_^~´`¨°¬¯·×÷ʕʔʖɛʘˊˋ˘˚ΩωεДдШЖЪ☆★♪♡♥☉☻◕◔◉●○◎▽△▼▲◞◟◡◠‿⁀‾•∀∇∩∪≧≦⊂⊃"
                           "┻┳━┛┗ᴥᴗᵔᵕᕕᐛᕗあぁ益皿罒ﾟﾉヽ｀＼／ツ ( ͡° ͜ʖ ͡°) (̀ώ) (ə̯) (ʘ̆ʚʘ̆)");
    // Scripts that need shaping only where a font has them: without one Qt searches every
    // font for each, and draws the characters as boxes of the list font anyway. No Thai: its
    // line breaking loads a dictionary, 5 ms of the start-up for a few faces' eyes.
    struct Borrowed
    {
        QFontDatabase::WritingSystem system;
        QString characters;
    };
    const Borrowed borrowed[] = {
            {QFontDatabase::Kannada, QStringLiteral("ಠ_ಠ")},
            {QFontDatabase::Arabic, QStringLiteral("٩۶")},
            {QFontDatabase::Tibetan, QStringLiteral("༼༽")},
    };
    for (const Borrowed &b : borrowed)
        if (!QFontDatabase::families(b.system).isEmpty())
            text += u' ' + b.characters;
    return text;
}

RowMetrics measureRow(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Whole pixels from the baseline, up and down. The fonts' ascents and descents count as
    // their metrics round them; the glyphs' ink, which can reach past them, counts to the last
    // pixel it touches, since antialiasing inks that pixel.
    int up = std::max(fm.ascent(), qRound(line.ascent()));
    int down = std::max(fm.descent(), qRound(line.descent()));
    const double baselineY = line.y() + line.ascent();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        up = std::max(up, qRound(raw.ascent()));
        down = std::max(down, qRound(raw.descent()));
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = raw.boundingRect(glyphs[i]).translated(positions[i]);
            if (ink.isEmpty())
                continue;
            up = std::max(up, int(std::ceil(baselineY - ink.top())));
            down = std::max(down, int(std::ceil(ink.bottom() - baselineY)));
        }
    }
    RowMetrics m;
    m.height = std::max({1, fm.lineSpacing(), up + down});
    m.baseline = up + (m.height - up - down) / 2;
    return m;
}

RowMetrics rowMetricsFor(const QFont &font)
{
    return measureRow(font, rowProbeText());
}

} // namespace platform
