#pragma once

// The items of a list box in order, each a label and a 32-bit item data. They are held in blocks
// of at most kBlockSize items, so that inserting or removing anywhere moves the items of one
// block only; a Fenwick tree over the block sizes finds the block of a position in O(log N).
// Splitting a full block or dropping an empty one rebuilds the tree (O(N / kBlockSize), once per
// some hundred changes). Appended labels stay with the caller, shared, until their block is
// first edited: filling a million rows then makes no label (each would be an allocation).

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

namespace platform {

// Labels the caller holds, made when a row is drawn or asked for.
class ListLabels
{
public:
    virtual ~ListLabels() = default;
    virtual qsizetype size() const = 0;
    virtual QString label(qsizetype i) const = 0;
};

class ListRows final
{
public:
    static constexpr qsizetype kBlockSize = 1024;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Inserts before `pos` (0 <= pos <= size()).
    void insert(qsizetype pos, const QString &label, qint32 data);
    // Appends labels[i] with data[i] (0 where data is shorter).
    void append(const QStringList &labels, const QVector<qint32> &data);
    // Appends every label of `labels`, item k with the data firstData + k.
    void append(const std::shared_ptr<const ListLabels> &labels, qint32 firstData);
    void remove(qsizetype pos);
    void clear();

    QString label(qsizetype pos) const;
    qint32 data(qsizetype pos) const;
    void setData(qsizetype pos, qint32 value);
    // The data of every row in order, in one pass.
    QVector<qint32> allData() const;

private:
    struct Block
    {
        // Either `labels` holds the block's labels, or they are shared's [sharedFrom, + size()).
        std::vector<QString> labels;
        std::shared_ptr<const ListLabels> shared;
        qsizetype sharedFrom = 0;
        std::vector<qint32> data;
        // While `counted` is not 0 and `data` empty: `counted` rows whose data count up from
        // countedFrom (a block as appended from the file, until an edit), so that a long list
        // appended whole costs no data array.
        qint32 countedFrom = 0;
        qsizetype counted = 0;

        qsizetype size() const { return counted ? counted : qsizetype(data.size()); }
        QString label(qsizetype i) const
        {
            return shared ? shared->label(sharedFrom + i) : labels[size_t(i)];
        }
        qint32 dataAt(qsizetype i) const
        {
            return counted ? countedFrom + qint32(i) : data[size_t(i)];
        }
        // Copies counted data into `data`, before its data changes.
        void ownData();
        // The same, and copies shared labels into `labels`, before rows come or go.
        void own();
    };
    struct Place
    {
        qsizetype block;
        qsizetype offset;
    };

    // The block holding `pos` and the offset inside it; for pos == size(), the end of the last.
    Place find(qsizetype pos) const;
    // counted: dataAt(k) is dataAt(0) + k.
    template<typename DataAt>
    void appendShared(const std::shared_ptr<const ListLabels> &labels, const DataAt &dataAt,
                      bool counted);
    void fenwickAdd(qsizetype block, qsizetype delta);
    void rebuildFenwick();

    std::vector<Block> m_blocks;
    std::vector<qsizetype> m_fenwick; // 1-based partial sums of the block sizes
    qsizetype m_size = 0;
};

} // namespace platform
