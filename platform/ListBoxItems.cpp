#include "platform/ListBox.h"

#include "platform/ListModel.h"

#include <QItemSelectionModel>

// The forms' item API of the list box: adding, removing and reading items and the selection.
// Code's changes raise no Click, except assigning ListIndex.

namespace platform {

void ListBox::AddItem(const QString &label, int index)
{
    const int count = ListCount();
    const int row = index < 0 || index > count ? count : index;
    const int selected = ListIndex();
    m_quiet = true;
    m_model->insert(row, label);
    // The selection model keeps the selection on its item; make sure of it anyway.
    selectQuietly(selected < 0 ? -1 : selected >= row ? selected + 1 : selected);
    m_quiet = false;
    m_newIndex = row;
}

void ListBox::AddItems(const QStringList &labels, const QVector<qint32> &itemData)
{
    if (labels.isEmpty())
        return;
    m_quiet = true;
    m_model->append(labels, itemData);
    m_quiet = false;
    m_newIndex = ListCount() - 1;
}

void ListBox::AddItems(const std::shared_ptr<const ListLabels> &labels, qint32 firstItemData)
{
    if (!labels || labels->size() == 0)
        return;
    m_quiet = true;
    m_model->append(labels, firstItemData);
    m_quiet = false;
    m_newIndex = ListCount() - 1;
}

QVector<qint32> ListBox::AllItemData() const
{
    return m_model->allItemData();
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= ListCount())
        return;
    const int selected = ListIndex();
    m_quiet = true;
    m_model->remove(index);
    // Qt moves the current item (and in single selection the selection) to a neighbour of a
    // removed current item; the list keeps no selection instead.
    selectQuietly(selected < 0 || selected == index ? -1
                          : selected > index        ? selected - 1
                                                    : selected);
    m_quiet = false;
    m_newIndex = -1;
}

void ListBox::Clear()
{
    m_quiet = true;
    m_model->clear();
    selectQuietly(-1);
    m_quiet = false;
    m_newIndex = -1;
}

int ListBox::ListCount() const
{
    return m_model->rowCount();
}

int ListBox::ListIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= ListCount())
        return;
    m_quiet = true;
    selectQuietly(index);
    m_quiet = false;
    if (index >= 0)
        scrollTo(m_model->index(index));
    Q_EMIT Click();
}

void ListBox::selectQuietly(int index)
{
    QItemSelectionModel *sm = selectionModel();
    if (index < 0) {
        if (sm->hasSelection() || sm->currentIndex().isValid())
            sm->clear();
        return;
    }
    const QModelIndex idx = m_model->index(index);
    if (ListIndex() != index || sm->currentIndex() != idx)
        sm->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString ListBox::List(int index) const
{
    return index >= 0 && index < ListCount() ? m_model->label(index) : QString();
}

qint32 ListBox::ItemData(int index) const
{
    return index >= 0 && index < ListCount() ? m_model->itemData(index) : 0;
}

void ListBox::setItemData(int index, qint32 value)
{
    if (index >= 0 && index < ListCount())
        m_model->setItemData(index, value);
}

} // namespace platform
