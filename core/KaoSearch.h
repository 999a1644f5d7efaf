#pragma once

// Finding entries by a piece of their text, the way a Japanese user types it: both sides are
// folded first, so that ASCII letters match in either case, full-width and half-width forms
// match each other (Ｗ, W and w; ｼｮﾎﾞｰﾝ and ショボーン, the half-width voiced mark joining its
// kana), and katakana matches hiragana (ショボーン and しょぼーん). Nothing else is folded: an
// emoticon's Greek, Cyrillic and symbols are compared as they are. Texts are folded again on
// each search rather than kept folded, so that searching costs no memory beside the store.

#include "core/TextSequence.h"

#include <QString>
#include <QStringView>
#include <string>
#include <vector>

namespace core {

// `text` folded into `out` (emptied first); `out` is never longer than `text`.
void foldForSearch(QStringView text, std::u16string &out);
QString foldedForSearch(QStringView text);

// The positions of the texts holding `foldedNeedle` (made by foldedForSearch), ascending: among
// `among` (ascending positions) when it is given, else among all. An empty needle finds every
// text. Large sequences are searched on several threads.
std::vector<qint32> findTexts(const TextSequence &texts, QStringView foldedNeedle,
                              const std::vector<qint32> *among = nullptr);

} // namespace core
