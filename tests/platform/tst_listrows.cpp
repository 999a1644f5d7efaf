// The rows' store against a plain list: appended labels stay shared with the caller's list until
// their block is edited, and reads, edits and block splits give the same rows either way.

#include "platform/ListRows.h"

#include <QTest>

#include <memory>
#include <tuple>

using platform::ListRows;

namespace {

constexpr qsizetype kBlock = ListRows::kBlockSize;

QStringList numbered(qsizetype from, qsizetype count)
{
    QStringList out;
    for (qsizetype i = 0; i < count; ++i)
        out.append(QStringLiteral("行%1").arg(from + i));
    return out;
}

void compare(const ListRows &rows, const QStringList &labels, const QVector<qint32> &data)
{
    QCOMPARE(rows.size(), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QCOMPARE(rows.label(i), labels.at(i));
        QCOMPARE(rows.data(i), data.at(i));
    }
    QCOMPARE(rows.allData(), data);
}

// Labels as the data file's are appended: shared, each row's data counting up.
class Labels final : public platform::ListLabels
{
public:
    explicit Labels(QStringList labels) : m_labels(std::move(labels)) { }
    qsizetype size() const override { return m_labels.size(); }
    QString label(qsizetype i) const override { return m_labels.at(i); }

private:
    QStringList m_labels;
};

} // namespace

class tst_ListRows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsAfterAppend_data();
    void editsAfterAppend();
    void appendFillsUpALastBlock();
    void callersListChangedLater();
};

// Each edit is (position, insert or remove); positions land in shared blocks, at their ends and
// at the ends of the list.
void tst_ListRows::editsAfterAppend_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QList<qsizetype>>("inserts"); // positions; -1 - p removes at p
    QTest::addColumn<bool>("counted"); // appended as the data file's entries are
    const QList<std::tuple<const char *, qsizetype, QList<qsizetype>>> rows{
            {"insert at the top", 3 * kBlock, {0, 0}},
            {"insert at the end", 2 * kBlock + 5, {2 * kBlock + 5}},
            {"insert splits a full block", 2 * kBlock, {kBlock - 1, kBlock + 1, 3}},
            {"remove in the middle block", 3 * kBlock, {-1 - kBlock - 7}},
            {"remove a block's last row", kBlock + 1, {-1 - kBlock, -1 - (kBlock - 1)}},
            {"remove then insert", 5, {-1, -1 - 3, 2, 0}},
            {"remove everything", 3, {-1 - 2, -1 - 0, -1 - 0, 0}},
    };
    for (const auto &[name, count, inserts] : rows) {
        QTest::newRow(name) << count << inserts << false;
        QTest::addRow("%s, counted data", name) << count << inserts << true;
    }
}

void tst_ListRows::editsAfterAppend()
{
    QFETCH(qsizetype, count);
    QFETCH(QList<qsizetype>, inserts);
    QFETCH(bool, counted);
    QStringList labels = numbered(0, count);
    QVector<qint32> data(count);
    for (qsizetype i = 0; i < count; ++i)
        data[i] = counted ? qint32(5 + i) : qint32(i * 3);
    ListRows rows;
    if (counted)
        rows.append(std::make_shared<Labels>(labels), 5);
    else
        rows.append(labels, data);
    compare(rows, labels, data);
    rows.setData(count / 2, -7); // a row's data changed in a block of counted data
    data[count / 2] = -7;
    compare(rows, labels, data);
    int added = 0;
    for (const qsizetype op : inserts) {
        if (op >= 0) {
            const QString label = QStringLiteral("新%1").arg(++added);
            rows.insert(op, label, -added);
            labels.insert(op, label);
            data.insert(op, -added);
        } else {
            rows.remove(-1 - op);
            labels.removeAt(-1 - op);
            data.removeAt(-1 - op);
        }
        compare(rows, labels, data);
    }
    rows.setData(rows.size() - 1, 99);
    QCOMPARE(rows.data(rows.size() - 1), 99);
}

void tst_ListRows::appendFillsUpALastBlock()
{
    ListRows rows;
    const QStringList first = numbered(0, kBlock - 2);
    const QStringList second = numbered(kBlock - 2, kBlock + 4);
    rows.append(first, {});
    rows.append(second, {7, 8, 9});
    QStringList labels = first + second;
    QVector<qint32> data(labels.size());
    data[kBlock - 2] = 7;
    data[kBlock - 1] = 8;
    data[kBlock] = 9;
    compare(rows, labels, data);
    rows.insert(kBlock - 1, QStringLiteral("新"), 1);
    labels.insert(kBlock - 1, QStringLiteral("新"));
    data.insert(kBlock - 1, 1);
    compare(rows, labels, data);
}

void tst_ListRows::callersListChangedLater()
{
    QStringList labels = numbered(0, 10);
    ListRows rows;
    rows.append(labels, {});
    const QStringList before = labels;
    labels[4] = QStringLiteral("変");
    labels.removeFirst();
    compare(rows, before, QVector<qint32>(10));
    rows.clear();
    QVERIFY(rows.isEmpty());
    QCOMPARE(labels.size(), 9);
}

QTEST_GUILESS_MAIN(tst_ListRows)
#include "tst_listrows.moc"
