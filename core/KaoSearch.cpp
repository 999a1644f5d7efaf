#include "core/KaoSearch.h"

#include "core/Pieces.h"

#include <QChar>
#include <array>
#include <string_view>

namespace core {

namespace {

constexpr char16_t kVoicedMark = 0x3099; // combining dakuten
constexpr char16_t kSemiVoicedMark = 0x309A; // combining handakuten
constexpr char16_t kFirstKatakana = 0x30A1; // ァ
constexpr char16_t kLastKatakana = 0x30F6; // ヶ
constexpr char16_t kKatakanaToHiragana = 0x60;
constexpr char16_t kHiraganaBlock = 0x3040;

// One code unit to one: the Unicode width decompositions (full-width ASCII and symbols, the
// ideographic space, half-width katakana and its marks), then katakana to hiragana, then ASCII
// upper case to lower case. The spacing voiced marks ゛ ゜ count as the combining ones, so
// that a mark typed on its own finds a half-width one.
using FoldTable = std::array<char16_t, 0x10000>;

char16_t foldOne(char16_t c)
{
    const QChar q(c);
    if (q.decompositionTag() == QChar::Wide || q.decompositionTag() == QChar::Narrow) {
        const QString d = q.decomposition();
        if (d.size() == 1)
            c = d.at(0).unicode();
    }
    if (c == 0x309B)
        c = kVoicedMark;
    else if (c == 0x309C)
        c = kSemiVoicedMark;
    if (c >= kFirstKatakana && c <= kLastKatakana)
        c -= kKatakanaToHiragana;
    else if (c == 0x30FD || c == 0x30FE) // ヽ ヾ
        c -= kKatakanaToHiragana;
    if (c >= u'A' && c <= u'Z')
        c += u'a' - u'A';
    return c;
}

const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable t{};
        for (size_t c = 0; c < t.size(); ++c)
            t[c] = foldOne(char16_t(c));
        return t;
    }();
    return table;
}

// Hiragana (after folding) with a voiced or semi-voiced mark after it, as one character; 0 when
// the pair has no composed form.
struct MarkTables
{
    std::array<char16_t, 0x60> voiced{};
    std::array<char16_t, 0x60> semiVoiced{};
};

const MarkTables &markTables()
{
    static const MarkTables tables = [] {
        MarkTables m;
        auto voiced = [&m](char16_t base, char16_t composed) {
            m.voiced[size_t(base - kHiraganaBlock)] = composed;
        };
        // か to ぢ: every second character takes the mark; つ て と; は to ほ, each three apart.
        for (char16_t c = 0x304B; c <= 0x3061; c += 2)
            voiced(c, c + 1);
        for (char16_t c : {u'\u3064', u'\u3066', u'\u3068'})
            voiced(c, c + 1);
        for (char16_t c = 0x306F; c <= 0x307B; c += 3) {
            voiced(c, c + 1);
            m.semiVoiced[size_t(c - kHiraganaBlock)] = c + 2;
        }
        voiced(0x3046, 0x3094); // う ゔ
        voiced(0x309D, 0x309E); // ゝ ゞ
        return m;
    }();
    return tables;
}

char16_t composed(char16_t base, char16_t mark)
{
    if (base < kHiraganaBlock || base >= kHiraganaBlock + 0x60)
        return 0;
    const MarkTables &m = markTables();
    const size_t i = size_t(base - kHiraganaBlock);
    return mark == kVoicedMark ? m.voiced[i] : m.semiVoiced[i];
}

bool holds(QStringView text, std::u16string &folded, std::u16string_view needle)
{
    foldForSearch(text, folded);
    return std::u16string_view(folded).find(needle) != std::u16string_view::npos;
}

// Below this many texts one thread is quicker; pieces of this many keep the threads busy alike.
// Narrowed matches lie scattered over the store, each text a cache miss: 12,000 of them took
// 5 ms on one thread and 3 ms spread (bench/listfilter, 15 cores).
constexpr qsizetype kTextsForThreads = 8 * 1024;
constexpr qsizetype kPieceTexts = 4 * 1024;

} // namespace

void foldForSearch(QStringView text, std::u16string &out)
{
    const FoldTable &table = foldTable();
    out.resize(size_t(text.size()));
    const char16_t *in = text.utf16();
    char16_t *const begin = out.data();
    char16_t *at = begin;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = table[in[i]];
        if ((c == kVoicedMark || c == kSemiVoicedMark) && at != begin) {
            if (const char16_t both = composed(at[-1], c)) {
                at[-1] = both;
                continue;
            }
        }
        *at++ = c;
    }
    out.resize(size_t(at - begin));
}

QString foldedForSearch(QStringView text)
{
    std::u16string folded;
    foldForSearch(text, folded);
    return QString::fromUtf16(folded.data(), qsizetype(folded.size()));
}

std::vector<qint32> findTexts(const TextSequence &texts, QStringView foldedNeedle,
                              const std::vector<qint32> *among)
{
    const qsizetype count = among ? qsizetype(among->size()) : texts.size();
    const std::u16string_view needle(foldedNeedle.utf16(), size_t(foldedNeedle.size()));
    const qsizetype pieces = (count + kPieceTexts - 1) / kPieceTexts;
    std::vector<std::vector<qint32>> found(static_cast<size_t>(pieces));
    runPieces(pieces, count >= kTextsForThreads, [&](qsizetype piece) {
        std::u16string folded;
        std::vector<qint32> &out = found[size_t(piece)];
        const qsizetype end = qMin(count, (piece + 1) * kPieceTexts);
        for (qsizetype k = piece * kPieceTexts; k < end; ++k) {
            const qint32 position = among ? (*among)[size_t(k)] : qint32(k);
            if (holds(texts.at(position), folded, needle))
                out.push_back(position);
        }
    });
    std::vector<qint32> all;
    size_t total = 0;
    for (const auto &f : found)
        total += f.size();
    all.reserve(total);
    for (const auto &f : found)
        all.insert(all.end(), f.begin(), f.end());
    return all;
}

} // namespace core
