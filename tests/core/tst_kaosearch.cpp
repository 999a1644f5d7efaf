// Finding entries by typed text: what folds to what, and which texts a search finds.

#include "core/KaoSearch.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Holds its own copy of the list, so the views that at() hands out stay valid as long as this
// object lives and don't depend on the caller's list.
class Texts final : public core::TextSequence
{
public:
    explicit Texts(QStringList texts) : m_texts(std::move(texts)) { }
    qsizetype size() const override { return m_texts.size(); }
    QStringView at(qsizetype i) const override { return m_texts.at(i); }

private:
    QStringList m_texts;
};

// Only the typed text is folded here. The texts go in as written, so a match between different
// spellings shows that the search folds them too. A null among searches all texts. The temporary
// Texts dies with the call, which is fine because the result holds positions, not views.
std::vector<qint32> find(const QStringList &texts, const QString &typed,
                         const std::vector<qint32> *among = nullptr)
{
    return core::findTexts(Texts(texts), core::foldedForSearch(typed), among);
}

} // namespace

class tst_KaoSearch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsEachOther_data();
    void findsEachOther();
    void keepsApart_data();
    void keepsApart();
    void halfWidthKanaFoldsAsNormalisedKana();
    void findsInTheWholeText();
    void searchesAmongGivenPositions();
    void largeSequenceIsSearchedAlikeOnThreads();
};

void tst_KaoSearch::findsEachOther_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ASCII case") << u"(*^_^*)Hello"_s << u"hELLO"_s;
    QTest::newRow("full-width letter finds ASCII") << u"www"_s << u"Ｗ"_s;
    QTest::newRow("ASCII finds full-width letter") << u"ｗｗｗ"_s << u"W"_s;
    QTest::newRow("full-width symbols") << u"(^o^)/"_s << u"（＾ｏ＾）／"_s;
    QTest::newRow("half-width kana finds katakana") << u"ショボーン"_s << u"ｼｮﾎﾞｰﾝ"_s;
    QTest::newRow("katakana finds half-width kana") << u"ｼｮﾎﾞｰﾝ"_s << u"ショボーン"_s;
    QTest::newRow("hiragana finds half-width kana") << u"(´・ω・`)ｼｮﾎﾞｰﾝ"_s << u"しょぼーん"_s;
    QTest::newRow("half-width kana finds hiragana") << u"しょぼーん"_s << u"ｼｮﾎﾞｰﾝ"_s;
    // Ten half-width units fold to five kana here, so text and typed text can match although their
    // lengths differ.
    QTest::newRow("semi-voiced mark") << u"パピプペポ"_s << u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_s;
    QTest::newRow("ｳﾞ is ゔ") << u"ヴィヴィ"_s << u"ｳﾞｨ"_s;
    // The typed text is two units, the kana and U+3099, and has to match the single unit ぼ.
    QTest::newRow("combining mark composes") << u"ぼーん"_s << u"ほ\u3099"_s;
    // Neither mark follows a kana it could compose with, so the half-width mark must match the
    // full-width one by itself.
    QTest::newRow("mark on its own") << u"ﾟ∀ﾟ"_s << u"゜∀゜"_s;
    QTest::newRow("ideographic space") << u"( ﾟдﾟ)"_s << u"(　ﾟдﾟ)"_s;
    QTest::newRow("half-width punctuation") << u"｢ﾊｲ｣･"_s << u"「はい」・"_s;
    QTest::newRow("full-width yen") << u"¥100"_s << u"￥１００"_s;
    QTest::newRow("surrogate pair") << u"🐈ねこ"_s << u"🐈"_s;
    // An empty typed text matches even an empty text, so position 0 is still reported.
    QTest::newRow("empty finds anything") << u""_s << u""_s;
}

void tst_KaoSearch::findsEachOther()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QCOMPARE(find({text}, typed), std::vector<qint32>{0});
}

void tst_KaoSearch::keepsApart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    // Only ASCII folds case: an emoticon's Greek and Cyrillic are other characters.
    QTest::newRow("Greek case") << u"(´・Ω・`)"_s << u"ω"_s;
    QTest::newRow("Cyrillic case") << u"(ﾟДﾟ)"_s << u"д"_s;
    // If the fold split ボ into ほ and a mark, ほ would be found inside it. Composed kana keep the
    // two apart.
    QTest::newRow("voiced is not plain") << u"ショボーン"_s << u"ほ"_s;
    QTest::newRow("plain is not voiced") << u"ホ"_s << u"ぼ"_s;
    QTest::newRow("semi-voiced is not voiced") << u"パ"_s << u"ば"_s;
    QTest::newRow("longer than the text") << u"ab"_s << u"abc"_s;
}

void tst_KaoSearch::keepsApart()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QCOMPARE(find({text}, typed), std::vector<qint32>{});
}

void tst_KaoSearch::halfWidthKanaFoldsAsNormalisedKana()
{
    // Every half-width katakana (the marks apart) folds as its compatibility form, in hiragana
    // where there is one: the fold is NFKC's width rule without NFKC's cost.
    for (char16_t c = 0xFF66; c <= 0xFF9D; ++c) {
        const QString nfkc = QString(QChar(c)).normalized(QString::NormalizationForm_KC);
        QString expected = nfkc;
        // Katakana in this range lie 0x60 above their hiragana: ｱ normalises to ア (U+30A2) and is
        // expected as あ (U+3042). The long vowel mark ｰ becomes U+30FC, outside the range, and is
        // expected unchanged.
        if (nfkc.at(0).unicode() >= 0x30A1 && nfkc.at(0).unicode() <= 0x30F6)
            expected = QChar(nfkc.at(0).unicode() - 0x60);
        QCOMPARE(core::foldedForSearch(QString(QChar(c))), expected);
    }
    // With a mark: as NFKC composes them.
    for (const QString &pair : {u"ｶﾞ"_s, u"ﾄﾞ"_s, u"ﾊﾟ"_s, u"ﾎﾟ"_s, u"ｳﾞ"_s}) {
        const QString nfkc = pair.normalized(QString::NormalizationForm_KC);
        QCOMPARE(nfkc.size(), 1);
        QCOMPARE(core::foldedForSearch(pair),
                 core::foldedForSearch(nfkc)); // ガ ド パ ポ ヴ folded to hiragana alike
        // The comparison above would also hold if both folds came out as kana plus mark, so the
        // length is checked separately.
        QCOMPARE(core::foldedForSearch(pair).size(), 1);
    }
}

void tst_KaoSearch::findsInTheWholeText()
{
    // Past the 100 characters of the label, and on a later line.
    const QString longText = QString(120, u'x') + u"ねこ"_s;
    const QStringList texts{u"いぬ"_s, longText, u"（＾ω＾）\r\nおっおっ\r\nネコ"_s, u"ね\r\nこ"_s};
    // Entry 1 matches at offset 120 and entry 2 through the katakana on its third line. Entry 3
    // has a line break between the two kana, which the search doesn't skip.
    QCOMPARE(find(texts, u"ねこ"_s), (std::vector<qint32>{1, 2}));
}

void tst_KaoSearch::searchesAmongGivenPositions()
{
    const QStringList texts{u"ab"_s, u"abc"_s, u"x"_s, u"abcd"_s, u"abc"_s};
    // Position 4 also contains "abc" but isn't listed, and position 0 is listed but holds only
    // "ab", so 1 and 3 remain.
    const std::vector<qint32> among{0, 1, 3};
    QCOMPARE(find(texts, u"abc"_s, &among), (std::vector<qint32>{1, 3}));
    // An empty list means that nothing is searched, unlike a null pointer: "a" occurs in four of
    // these texts and none is reported.
    const std::vector<qint32> none;
    QCOMPARE(find(texts, u"a"_s, &none), std::vector<qint32>{});
}

void tst_KaoSearch::largeSequenceIsSearchedAlikeOnThreads()
{
    // Enough texts for several pieces on several threads; the positions come back in order.
    QStringList texts;
    std::vector<qint32> expected;
    std::vector<qint32> everyOther;
    for (int i = 0; i < 200000; ++i) {
        // Hits fall on 3, 10, 17, 24 and so on, spread evenly, so a piece lost or returned out of
        // order would change the result.
        const bool hit = i % 7 == 3;
        texts.append(hit ? u"(´・ω・`)ｼｮﾎﾞｰﾝ %1"_s.arg(i) : u"(・∀・) %1"_s.arg(i));
        if (hit)
            expected.push_back(i);
        if (i % 2 == 0)
            everyOther.push_back(i);
    }
    QCOMPARE(find(texts, u"しょぼーん"_s), expected);
    // Hits that are also in everyOther: 10, 24, 38 and so on, still ascending.
    std::vector<qint32> evenHits;
    for (qint32 p : expected)
        if (p % 2 == 0)
            evenHits.push_back(p);
    QCOMPARE(find(texts, u"ショボーン"_s, &everyOther), evenHits);
}

QTEST_GUILESS_MAIN(tst_KaoSearch)
#include "tst_kaosearch.moc"
