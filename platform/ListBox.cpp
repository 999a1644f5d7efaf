#include "platform/ListBox.h"

#include "platform/DataObject.h"
#include "platform/MouseEvents.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPalette>

namespace platform {

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_labels.size());
}

QModelIndex ListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= m_labels.size() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, 0);
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_labels.size())
        return {};
    const QString &label = m_labels.at(index.row());
    if (!label.contains(u'\r') && !label.contains(u'\n'))
        return label;
    // One row per item: each line break shows as a mark.
    QString shown;
    shown.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label.at(i);
        if (c == u'\r' || c == u'\n') {
            shown.append(QChar(0x21B5));
            if (c == u'\r' && i + 1 < label.size() && label.at(i + 1) == u'\n')
                ++i;
        } else {
            shown.append(c);
        }
    }
    return shown;
}

void ListModel::insert(int row, const QString &label)
{
    beginInsertRows({}, row, row);
    m_labels.insert(row, label);
    m_data.insert(row, 0);
    endInsertRows();
}

void ListModel::append(const QStringList &labels, const QVector<qint32> &itemData)
{
    if (labels.isEmpty())
        return;
    const int first = int(m_labels.size());
    beginInsertRows({}, first, first + int(labels.size()) - 1);
    // Into an empty list (reading the data file) the lists are shared, not copied.
    if (m_labels.isEmpty())
        m_labels = labels;
    else
        m_labels.append(labels);
    if (m_data.isEmpty() && itemData.size() == labels.size())
        m_data = itemData;
    else
        m_data.append(itemData.mid(0, labels.size()));
    m_data.resize(m_labels.size()); // missing item data is 0
    endInsertRows();
}

void ListModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_labels.removeAt(row);
    m_data.removeAt(row);
    endRemoveRows();
}

void ListModel::clear()
{
    beginResetModel();
    m_labels.clear();
    m_data.clear();
    endResetModel();
}

ListBox::ListBox(const QString &objectName, QWidget *parent)
    : QListView(parent),
      m_model(new ListModel(this))
{
    setObjectName(objectName);
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No drag-and-drop of items; drops from other programs are received by hand.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    // Mouse events are reported from the handlers below, after the selection moved.
    MouseEvents::manual(this);
}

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

void ListBox::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    switch (pointer) {
    case CustomIcon:
        viewport()->setCursor(m_mouseIcon);
        break;
    case NorthSouthArrow:
        viewport()->setCursor(Qt::SizeVerCursor);
        break;
    default:
        viewport()->unsetCursor();
        break;
    }
}

void ListBox::setMouseIcon(const QCursor &icon)
{
    m_mouseIcon = icon;
    if (m_mousePointer == CustomIcon)
        viewport()->setCursor(m_mouseIcon);
}

void ListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (!m_quiet)
        Q_EMIT Click();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index,
                                                              const QEvent *event) const
{
    // A single-selection list box: every selecting action selects the one item; Ctrl never
    // deselects, and nothing but the left button selects with the mouse.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    if (event) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            return QItemSelectionModel::NoUpdate;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<const QMouseEvent *>(event)->button() != Qt::LeftButton)
                return QItemSelectionModel::NoUpdate;
            break;
        case QEvent::MouseMove:
            if (!(static_cast<const QMouseEvent *>(event)->buttons() & Qt::LeftButton))
                return QItemSelectionModel::NoUpdate;
            break;
        default:
            break;
        }
    }
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void ListBox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        QListView::mousePressEvent(e);
    MouseEvents::of(this)->report(e, viewport());
}

void ListBox::mouseMoveEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton || e->buttons() == Qt::NoButton)
        QListView::mouseMoveEvent(e);
    MouseEvents::of(this)->report(e, viewport());
}

void ListBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        QListView::mouseReleaseEvent(e);
    MouseEvents::of(this)->report(e, viewport());
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double-click: no MouseDown, and none of Qt's activation.
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid())
        return;
    if (ListIndex() != idx.row()) {
        selectQuietly(idx.row());
        Q_EMIT Click();
    }
    Q_EMIT DblClick();
}

void ListBox::keyPressEvent(QKeyEvent *e)
{
    Q_EMIT KeyDown(keyCode(e->key()), shiftCode(e->modifiers()));
    // Enter does nothing more: the view would emit activated() and pass the key on to the
    // window, where a default button could take it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    // The view's own copy would put the drawn label (line-break marks, 100 characters) on the
    // clipboard; only the entry commands write it.
    if (e->matches(QKeySequence::Copy)) {
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

void ListBox::focusInEvent(QFocusEvent *e)
{
    QListView::focusInEvent(e);
    // Qt makes the first row current on focus; without a selection the list has no current
    // item, so that the first arrow key selects the first item.
    if (ListIndex() < 0 && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void ListBox::dragEnterEvent(QDragEnterEvent *e)
{
    dragMoveEvent(e);
}

void ListBox::dragMoveEvent(QDragMoveEvent *e)
{
    int effect = vbDropEffectNone;
    Q_EMIT OLEDragOver(DataObject(e->mimeData()), &effect);
    answerDragOver(e, effect);
}

void ListBox::dragLeaveEvent(QDragLeaveEvent *e)
{
    e->accept();
}

void ListBox::dropEvent(QDropEvent *e)
{
    acceptDropAsCopy(e);
    Q_EMIT OLEDragDrop(DataObject(e->mimeData()));
}

int keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // the same codes as ASCII
    return 0;
}

} // namespace platform
