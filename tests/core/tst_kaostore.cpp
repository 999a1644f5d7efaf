// The entry store's index rules and the label rule.

#include "core/KaoStore.h"

#include <QTest>
#include <memory>
#include <new>

using namespace Qt::StringLiterals;

namespace {

// The texts in one part of a pack, as the data file's reading makes them.
std::shared_ptr<const core::TextPack> pack(const QStringList &texts)
{
    // A single part is enough here. An empty list gives a pack with one empty part, and so a pack
    // without texts.
    std::vector<core::TextPack::Part> parts(1);
    for (const QString &t : texts)
        parts[0].add(t);
    return std::make_shared<const core::TextPack>(std::move(parts));
}

} // namespace

class tst_KaoStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indexesAreHandedOutInAppendOrder();
    void deletedSlotIsNeverReused();
    void appendPackContinuesTheNumbering();
    void failedAppendThrowsAndLeavesTheStore();
    void failedAppendPackLeavesTheStore();
    void packedTextsKeepTheirSlots();
    void label_data();
    void label();
    void shortLabelSharesTheText();
};

void tst_KaoStore::indexesAreHandedOutInAppendOrder()
{
    core::KaoStore store;
    // A store counts as created only once something has been appended to it.
    QVERIFY(!store.isCreated());
    QCOMPARE(store.size(), 0);
    QCOMPARE(store.append(u"a"_s), 0);
    QVERIFY(store.isCreated());
    // A null text takes a slot like any other, so the next append gets 2. The comparison of
    // text(1) below treats null and empty strings as equal.
    QCOMPARE(store.append(QString()), 1);
    QCOMPARE(store.append(u"c"_s), 2);
    QCOMPARE(store.size(), 3);
    QCOMPARE(store.text(0), u"a"_s);
    QCOMPARE(store.text(1), QString());
    QCOMPARE(store.text(2), u"c"_s);
}

void tst_KaoStore::deletedSlotIsNeverReused()
{
    core::KaoStore store;
    for (int i = 0; i < 5; ++i)
        QCOMPARE(store.append(QString::number(i)), i);
    store.replace(3, QString()); // deleting an entry empties its slot
    // The emptied slot 3 isn't handed out again: the new text gets 5, and index 4 still means the
    // same entry.
    QCOMPARE(store.append(u"new"_s), 5);
    QCOMPARE(store.text(3), QString());
    QCOMPARE(store.text(4), u"4"_s);
    QCOMPARE(store.text(5), u"new"_s);

    store.replace(5, u"overwritten"_s);
    QCOMPARE(store.text(5), u"overwritten"_s);
    QCOMPARE(store.size(), 6);
}

void tst_KaoStore::appendPackContinuesTheNumbering()
{
    core::KaoStore store;
    // appendPack returns the index of the pack's first text. Two texts take 0 and 1, so the single
    // append gets 2 and the next pack starts at 3.
    QCOMPARE(store.appendPack(pack({u"a"_s, u"b"_s})), 0);
    QCOMPARE(store.append(u"c"_s), 2);
    QCOMPARE(store.appendPack(pack({u"d"_s, u"e"_s})), 3);
    // An empty pack returns the index that would come next, 5, and takes no slot.
    QCOMPARE(store.appendPack(pack({})), 5);
    QCOMPARE(store.size(), 5);
    QCOMPARE(store.text(4), u"e"_s);
}

void tst_KaoStore::failedAppendThrowsAndLeavesTheStore()
{
    // The argument limits the store to one text, so the second append has to throw.
    core::KaoStore store(1);
    store.append(u"a"_s);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, store.append(u"b"_s));
    QCOMPARE(store.size(), 1);
    QCOMPARE(store.text(0), u"a"_s);
    // Replacing needs no new slot, so it still works in a full store after the failed append.
    store.replace(0, u"c"_s);
    QCOMPARE(store.text(0), u"c"_s);
}

void tst_KaoStore::failedAppendPackLeavesTheStore()
{
    // Two texts don't fit into a store for one. The pack is refused as a whole: the store isn't
    // even created, and the smaller pack afterwards starts at 0.
    core::KaoStore store(1);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, store.appendPack(pack({u"a"_s, u"b"_s})));
    QVERIFY(!store.isCreated());
    QCOMPARE(store.appendPack(pack({u"b"_s})), 0);
}

void tst_KaoStore::packedTextsKeepTheirSlots()
{
    // Numbering runs on across the parts: "a" is 0, the empty text 1, 顔 2 and the text with the
    // emoji 3. The empty text counts, while the empty part adds nothing.
    std::vector<core::TextPack::Part> parts(3);
    parts[0].add(u"a");
    parts[0].add(u"");
    // parts[1] holds nothing: the pack skips it.
    parts[2].add(u"顔");
    parts[2].add(u"😀x");
    const auto texts = std::make_shared<const core::TextPack>(std::move(parts));
    QCOMPARE(texts->size(), 4);
    QCOMPARE(texts->toStringList(), (QStringList{u"a"_s, QString(), u"顔"_s, u"😀x"_s}));

    core::KaoStore store;
    QCOMPARE(store.appendPack(texts), 0);
    QCOMPARE(store.append(u"new"_s), 4);
    store.replace(2, u"replaced"_s);
    store.replace(4, u"again"_s);
    // Slots 0, 1 and 3 still show the pack's texts, slot 2 its replacement, and slot 4 the single
    // text after its own replacement.
    const QStringList expected{u"a"_s, QString(), u"replaced"_s, u"😀x"_s, u"again"_s};
    for (qint32 i = 0; i < store.size(); ++i)
        QCOMPARE(store.text(i), expected.at(i));
    QCOMPARE(texts->at(2), u"顔"); // the pack itself never changes

    // A pack appended after other slots is copied in behind them.
    QCOMPARE(store.appendPack(texts), 5);
    // Five slots and four more texts make nine. The pack's text 2 lands at 5 + 2 = 7 with its
    // original content, although slot 2 was replaced earlier.
    QCOMPARE(store.size(), 9);
    QCOMPARE(store.text(7), u"顔"_s);
    QCOMPARE(store.text(2), u"replaced"_s);
}

// A label is the first 100 characters of the text, where a surrogate pair counts as one character
// although it takes two UTF-16 units.
void tst_KaoStore::label_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");

    const QString hundred = QString(100, u'あ');
    const QString pair = u"😀"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("exactly 100") << hundred << hundred;
    QTest::newRow("150 characters") << QString(150, u'x') << QString(100, u'x');
    // The beginning is seven characters long, with \r and \n counted separately, so 93 of the
    // following ones still fit.
    QTest::newRow("line breaks are kept")
            << (u"a\r\nb\nc\r"_s + QString(200, u'y')) << (u"a\r\nb\nc\r"_s + QString(93, u'y'));
    // 99 characters and then a pair: the pair is the 100th character and stays whole.
    QTest::newRow("pair as 100th character")
            << (QString(99, u'x') + pair + u"zz"_s) << (QString(99, u'x') + pair);
    QTest::newRow("pair as 101st character is cut whole")
            << (QString(100, u'x') + pair) << QString(100, u'x');
    QString pairs;
    for (int i = 0; i < 120; ++i)
        pairs += pair;
    // One hundred pairs are 200 units, hence left(200).
    QTest::newRow("100 pairs of 120") << pairs << pairs.left(200);
    QString seventyPairs;
    for (int i = 0; i < 70; ++i)
        seventyPairs += pair;
    QTest::newRow("140 units but 70 characters") << seventyPairs << seventyPairs;
    // Combining marks are characters of their own.
    QString combining;
    for (int i = 0; i < 60; ++i)
        combining += u"e\u0301"_s;
    // Sixty letters with a mark each are 120 characters. The cut after 100 leaves 50 letters with
    // their marks.
    QTest::newRow("combining marks count") << combining << combining.left(100);
    // The high surrogate is the 100th unit and no low one follows it, so it counts alone and ends
    // the label.
    const QString lone = QString(99, u'x') + QChar(0xD800) + u"abc"_s;
    QTest::newRow("lone high surrogate counts as one") << lone << lone.left(100);
}

void tst_KaoStore::label()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(core::kaoLabel(text), label);
    // The data file's entries are labelled where they lie, through a view.
    QCOMPARE(core::kaoLabel(QStringView(text)), label);
}

void tst_KaoStore::shortLabelSharesTheText()
{
    const QString text = QString(100, u'顔');
    // Equal data pointers prove that a text within the limit is returned without copying its
    // characters; comparing the contents wouldn't show that.
    QCOMPARE(core::kaoLabel(text).constData(), text.constData());
    QString pairs;
    for (int i = 0; i < 60; ++i)
        pairs += u"😀"_s;
    // These 60 pairs take 120 units. A limit checked in units alone would treat the text as too
    // long, so this covers sharing when characters and units differ.
    QCOMPARE(core::kaoLabel(pairs).constData(), pairs.constData());
}

QTEST_APPLESS_MAIN(tst_KaoStore)
#include "tst_kaostore.moc"
