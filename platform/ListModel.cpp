/*
 * Passes the list box's reads and edits on to ListRows, wrapping each change of the row count in
 * the matching begin/end calls so that attached views and selection models keep their indexes
 * right. Stored labels stay unaltered; only data() sends them through shownLabel. insert() and
 * remove() check no range: the row they announce must be the one ListRows really changes, which
 * ListBox ensures before calling.
 */
#include "platform/ListModel.h"

#include <algorithm>

namespace platform {

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QModelIndex ListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= m_rows.size() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, 0);
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return shownLabel(m_rows.label(index.row()));
}

void ListModel::insert(int row, const QString &label)
{
    beginInsertRows({}, row, row);
    m_rows.insert(row, label, 0);
    endInsertRows();
}

void ListModel::append(const QStringList &labels, const QVector<qint32> &itemData)
{
    if (labels.isEmpty())
        return;
    const int first = int(m_rows.size());
    // The announced range is inclusive: two labels after three rows announce 3 to 4. No labels
    // would put the last row before the first, hence the return above.
    beginInsertRows({}, first, first + int(labels.size()) - 1);
    m_rows.append(labels, itemData);
    endInsertRows();
}

void ListModel::append(const std::shared_ptr<const ListLabels> &labels, qint32 firstItemData)
{
    if (!labels || labels->size() == 0)
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(labels->size()) - 1);
    m_rows.append(labels, firstItemData);
    endInsertRows();
}

void ListModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.remove(row);
    endRemoveRows();
}

void ListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString shownLabel(const QString &label)
{
    const auto plain = [](QChar c) { return c != u'\r' && c != u'\n' && !c.isSurrogate(); };
    if (std::all_of(label.begin(), label.end(), plain))
        return label;
    QString shown;
    shown.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label.at(i);
        if (c.isHighSurrogate() && i + 1 < label.size() && label.at(i + 1).isLowSurrogate()) {
            shown.append(c);
            // Both halves go in one step; otherwise the next round would take the low half for a
            // lone surrogate.
            shown.append(label.at(++i));
        } else if (c.isSurrogate()) {
            shown.append(QChar::ReplacementCharacter); // no glyph: a byte kept from the file
        } else if (c == u'\r' || c == u'\n') {
            shown.append(QChar(0x21B5));
            // CR LF is one break: a, CR, LF, b is shown as a, mark, b, while LF followed by CR
            // gives two marks.
            if (c == u'\r' && i + 1 < label.size() && label.at(i + 1) == u'\n')
                ++i;
        } else {
            shown.append(c);
        }
    }
    return shown;
}

} // namespace platform
