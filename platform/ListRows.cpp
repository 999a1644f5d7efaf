/*
 * Keeps the rows in a sequence of blocks and reaches a position by descending the Fenwick tree to
 * a block and an offset. An edit makes its block own what is about to change, then brings m_size
 * and the tree up to date: fenwickAdd when one block's size changed, rebuildFenwick when blocks
 * came or went. find() relies on both agreeing with the blocks.
 */
#include "platform/ListRows.h"

#include <algorithm>
#include <numeric>
#include <bit>

namespace platform {

namespace {

class StringListLabels final : public ListLabels
{
public:
    explicit StringListLabels(const QStringList &labels) : m_labels(labels) { }
    qsizetype size() const override { return m_labels.size(); }
    QString label(qsizetype i) const override { return m_labels.at(i); }

private:
    QStringList m_labels;
};

} // namespace

void ListRows::Block::ownData()
{
    if (!counted)
        return;
    data.resize(size_t(counted));
    std::iota(data.begin(), data.end(), countedFrom);
    // size() and dataAt() look at counted first, so it must be 0 before the filled array is used.
    // With countedFrom 10 and counted 3, data now holds 10, 11, 12.
    counted = 0;
}

void ListRows::Block::own()
{
    ownData();
    if (!shared)
        return;
    labels.reserve(size_t(size()));
    for (qsizetype i = 0; i < size(); ++i)
        labels.push_back(shared->label(sharedFrom + i));
    shared.reset();
}

ListRows::Place ListRows::find(qsizetype pos) const
{
    if (m_blocks.empty())
        return {0, 0};
    // The descent would end one block past the last here, so the end position is answered
    // separately.
    if (pos >= m_size)
        return {qsizetype(m_blocks.size()) - 1, m_blocks.back().size()};
    // Descend the tree: the last block whose preceding sizes sum to at most pos.
    const qsizetype n = qsizetype(m_fenwick.size()) - 1;
    qsizetype at = 0;
    qsizetype rest = pos;
    // With block sizes 1024, 1024 and 500 the tree holds 1024, 2048 and 500. For pos 2100, step 2
    // takes 2048 and leaves 52; step 1 refuses 500. Two whole blocks are skipped, so the place is
    // block 2, offset 52.
    for (qsizetype step = qsizetype(std::bit_floor(size_t(n))); step > 0; step >>= 1) {
        const qsizetype next = at + step;
        if (next <= n && m_fenwick[size_t(next)] <= rest) {
            at = next;
            rest -= m_fenwick[size_t(next)];
        }
    }
    return {at, rest};
}

void ListRows::fenwickAdd(qsizetype block, qsizetype delta)
{
    const qsizetype n = qsizetype(m_fenwick.size()) - 1;
    // Adding the lowest set bit leads to the next entry that covers the block: with four blocks, a
    // change in block 0 updates entries 1, 2 and 4.
    for (qsizetype i = block + 1; i <= n; i += i & -i)
        m_fenwick[size_t(i)] += delta;
}

void ListRows::rebuildFenwick()
{
    const qsizetype n = qsizetype(m_blocks.size());
    m_fenwick.assign(size_t(n + 1), 0);
    for (qsizetype i = 1; i <= n; ++i) {
        m_fenwick[size_t(i)] += m_blocks[size_t(i - 1)].size();
        const qsizetype parent = i + (i & -i);
        if (parent <= n)
            m_fenwick[size_t(parent)] += m_fenwick[size_t(i)];
    }
}

void ListRows::insert(qsizetype pos, const QString &label, qint32 data)
{
    pos = std::clamp<qsizetype>(pos, 0, m_size);
    if (m_blocks.empty()) {
        m_blocks.emplace_back();
        rebuildFenwick();
    }
    const Place p = find(pos);
    Block &b = m_blocks[size_t(p.block)];
    b.own();
    b.labels.insert(b.labels.begin() + p.offset, label);
    b.data.insert(b.data.begin() + p.offset, data);
    ++m_size;
    if (b.size() <= kBlockSize) {
        fenwickAdd(p.block, 1);
        return;
    }
    // A full block gives its upper half to a new block after it.
    Block upper;
    // The 1025 rows split into 512 that stay and 513 that move. Work on b must end before the new
    // block goes in, since that insertion can move the blocks in memory and leave b dangling.
    const auto half = b.labels.begin() + kBlockSize / 2;
    upper.labels.assign(std::make_move_iterator(half), std::make_move_iterator(b.labels.end()));
    upper.data.assign(b.data.begin() + kBlockSize / 2, b.data.end());
    b.labels.erase(half, b.labels.end());
    b.data.erase(b.data.begin() + kBlockSize / 2, b.data.end());
    m_blocks.insert(m_blocks.begin() + p.block + 1, std::move(upper));
    rebuildFenwick();
}

void ListRows::append(const QStringList &labels, const QVector<qint32> &data)
{
    if (!labels.isEmpty())
        appendShared(
                std::make_shared<StringListLabels>(labels),
                [&](qsizetype k) { return k < data.size() ? data.at(k) : 0; }, false);
}

void ListRows::append(const std::shared_ptr<const ListLabels> &labels, qint32 firstData)
{
    appendShared(
            labels, [firstData](qsizetype k) { return firstData + qint32(k); }, true);
}

// Appending 3000 labels after a last block of 1000 rows copies 24 into that block, then adds
// blocks of 1024, 1024 and 928 that refer to the labels from 24, 1048 and 2072 on. The next append
// makes the 928-row block own its labels to fill it up.
template<typename DataAt>
void ListRows::appendShared(const std::shared_ptr<const ListLabels> &labels, const DataAt &dataAt,
                            bool counted)
{
    const qsizetype count = labels ? labels->size() : 0;
    qsizetype i = 0;
    // A partly filled last block is filled up first, with its own copies.
    if (count > 0 && !m_blocks.empty() && m_blocks.back().size() < kBlockSize) {
        Block &b = m_blocks.back();
        b.own();
        const qsizetype take = std::min(kBlockSize - b.size(), count);
        for (; i < take; ++i) {
            b.labels.push_back(labels->label(i));
            b.data.push_back(dataAt(i));
        }
        m_size += take;
    }
    while (i < count) {
        const qsizetype take = std::min(kBlockSize, count - i);
        Block &b = m_blocks.emplace_back();
        b.shared = labels;
        b.sharedFrom = i;
        if (counted) {
            b.countedFrom = dataAt(i);
            b.counted = take;
        } else {
            b.data.reserve(size_t(take));
            for (qsizetype k = i; k < i + take; ++k)
                b.data.push_back(dataAt(k));
        }
        i += take;
        m_size += take;
    }
    rebuildFenwick();
}

void ListRows::remove(qsizetype pos)
{
    if (pos < 0 || pos >= m_size)
        return;
    const Place p = find(pos);
    Block &b = m_blocks[size_t(p.block)];
    b.own();
    b.labels.erase(b.labels.begin() + p.offset);
    b.data.erase(b.data.begin() + p.offset);
    --m_size;
    if (b.size() > 0) {
        fenwickAdd(p.block, -1);
        return;
    }
    // An emptied block goes at once, but small neighbouring blocks are not merged.
    m_blocks.erase(m_blocks.begin() + p.block);
    rebuildFenwick();
}

void ListRows::clear()
{
    m_blocks.clear();
    m_fenwick.clear();
    m_size = 0;
}

// pos must be below size(): find() answers a larger one with the end of the last block, where no
// label is. The same holds for data() and setData().
QString ListRows::label(qsizetype pos) const
{
    const Place p = find(pos);
    return m_blocks[size_t(p.block)].label(p.offset);
}

QVector<qint32> ListRows::allData() const
{
    QVector<qint32> out(m_size);
    qint32 *at = out.data();
    for (const Block &b : m_blocks) {
        if (b.counted) {
            std::iota(at, at + b.counted, b.countedFrom);
            at += b.counted;
        } else {
            at = std::copy(b.data.begin(), b.data.end(), at);
        }
    }
    return out;
}

qint32 ListRows::data(qsizetype pos) const
{
    const Place p = find(pos);
    return m_blocks[size_t(p.block)].dataAt(p.offset);
}

void ListRows::setData(qsizetype pos, qint32 value)
{
    const Place p = find(pos);
    Block &b = m_blocks[size_t(p.block)];
    // Only the data become the block's own: no row moves, so shared labels and the tree stay
    // valid.
    b.ownData();
    b.data[size_t(p.offset)] = value;
}

} // namespace platform
