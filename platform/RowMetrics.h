#pragma once

// The one height every row of a list box has, and where its baseline lies. A row's text is drawn
// with the list font and, for the characters that font lacks, with whatever fonts the system
// falls back to: combining marks, IPA letters and symbols often come from fonts that reach
// higher or lower than the list font. The height is measured once per font on a fixed set of
// characters that faces are made of, never on the entries themselves, so that it costs the same
// for a list of a million entries as for an empty one.

#include <QFont>
#include <QString>

namespace platform {

struct RowMetrics
{
    int height = 1;
    int baseline = 0; // from the row's top
};

// The characters the height is measured on: those of the scripts some installed font draws.
QString rowProbeText();

// What a row needs for `text` drawn with `font` and its fallback fonts.
RowMetrics measureRow(const QFont &font, const QString &text);

// measureRow on rowProbeText().
RowMetrics rowMetricsFor(const QFont &font);

} // namespace platform
