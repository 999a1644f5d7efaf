// The list box's input as the forms see it: the mouse pointer, presses and releases reported
// after the selection moved, keys (typed text goes to the filter), and drops from other programs.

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

namespace platform {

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
        QAbstractItemView::mousePressEvent(e);
    MouseEvents::of(this)->report(e, viewport());
}

void ListBox::mouseMoveEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton || e->buttons() == Qt::NoButton)
        QAbstractItemView::mouseMoveEvent(e);
    MouseEvents::of(this)->report(e, viewport());
}

void ListBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        QAbstractItemView::mouseReleaseEvent(e);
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
    // Typed text finds entries instead of the view's own search.
    if (typeIntoFilter(e)) {
        e->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(e);
}

void ListBox::focusInEvent(QFocusEvent *e)
{
    QAbstractItemView::focusInEvent(e);
    // Qt makes the first row current on focus; without a selection the list has no current
    // item, so that the first arrow key selects the first item.
    if (ListIndex() < 0 && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else if (currentIndex().isValid())
        announce(QAccessible::Focus, currentIndex().row());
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

} // namespace platform
