#pragma once

// The item model behind the list box: its rows (labels and item data) in ListRows, one column,
// shown as the label with each line break drawn as a mark. Changes tell the views through the
// usual begin/end signals; none costs more than the rows' own edit.

#include "platform/ListRows.h"

#include <QAbstractListModel>

namespace platform {

class ListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Without the base class's two virtual calls per index.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;

    void insert(int row, const QString &label);
    void append(const QStringList &labels, const QVector<qint32> &itemData);
    void append(const std::shared_ptr<const ListLabels> &labels, qint32 firstItemData);
    void remove(int row);
    void clear();

    QString label(int row) const { return m_rows.label(row); }
    QVector<qint32> allItemData() const { return m_rows.allData(); }
    qint32 itemData(int row) const { return m_rows.data(row); }
    void setItemData(int row, qint32 v) { m_rows.setData(row, v); }

private:
    ListRows m_rows;
};

// A label as one row shows it: each line break (CR LF, a lone CR or a lone LF) as one mark, and
// each surrogate without its partner (a byte of the file kept as it was) as U+FFFD.
QString shownLabel(const QString &label);

} // namespace platform
