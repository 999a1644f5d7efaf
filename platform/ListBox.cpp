#include "platform/ListBox.h"

#include "platform/Accessibility.h"
#include "platform/ListModel.h"
#include "platform/MouseEvents.h"

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace platform {

ListBox::ListBox(const QString &objectName, QWidget *parent)
    : QAbstractItemView(parent),
      m_model(new ListModel(this))
{
    installAccessibility();
    setObjectName(objectName);
    setModel(m_model);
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
    // White with black text whatever the theme: a dark theme's light text on white is unreadable.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    // Typed text, the input method's included, finds entries.
    setAttribute(Qt::WA_InputMethodEnabled);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ListBox::rowsChanged);
    // Mouse events are reported from the handlers below, after the selection moved.
    MouseEvents::manual(this);
}

const RowMetrics &ListBox::rowMetrics() const
{
    if (!m_rowMetricsKnown) {
        m_rowMetrics = rowMetricsFor(font());
        m_rowMetricsKnown = true;
    }
    return m_rowMetrics;
}

int ListBox::rowHeight() const
{
    return rowMetrics().height;
}

int ListBox::topRow() const
{
    return verticalScrollBar()->value();
}

int ListBox::wholeRowsInView() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

int ListBox::rowAt(int y) const
{
    if (y < 0 || visibleRowCount() == 0)
        return -1;
    const qint64 row = qint64(topRow()) + y / rowHeight();
    return row < visibleRowCount() ? int(row) : -1;
}

QRect ListBox::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model)
        return {};
    const int row = visibleRowOf(index.row());
    if (row < 0)
        return {};
    const int h = rowHeight();
    return {0, (row - topRow()) * h, viewport()->width(), h};
}

QModelIndex ListBox::indexAt(const QPoint &point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = rowAt(point.y());
    return row < 0 ? QModelIndex() : m_model->index(positionOfVisibleRow(row));
}

void ListBox::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = visibleRowOf(index.row());
    if (row < 0)
        return;
    const int whole = wholeRowsInView();
    QScrollBar *bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        bar->setValue(row - whole + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - whole / 2);
        break;
    case EnsureVisible:
        if (row < topRow())
            bar->setValue(row);
        else if (row >= topRow() + whole)
            bar->setValue(row - whole + 1);
        break;
    }
}

QModelIndex ListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    // In rows in view: a filter's hidden items are passed over.
    const int count = visibleRowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(positionOfVisibleRow(0));
    const int page = std::max(1, wholeRowsInView() - 1);
    int row = visibleRowOf(current.row());
    if (row < 0) // the current item is hidden: from the row after it
        row = int(m_visible.rowAtOrAfter(current.row(), ListCount()));
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return m_model->index(positionOfVisibleRow(std::clamp(row, 0, count - 1)));
}

int ListBox::horizontalOffset() const
{
    return 0;
}

int ListBox::verticalOffset() const
{
    // Rows are measured once there are rows: an empty list needs no height.
    const int top = topRow();
    return top == 0 ? 0 : top * rowHeight();
}

bool ListBox::isIndexHidden(const QModelIndex &index) const
{
    return index.isValid() && visibleRowOf(index.row()) < 0;
}

void ListBox::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // One item at most: the one under the rectangle's centre (a point, for the mouse and keys).
    const int row = rowAt(rect.normalized().center().y());
    QItemSelection selection;
    if (row >= 0) {
        const QModelIndex item = m_model->index(positionOfVisibleRow(row));
        selection.select(item, item);
    }
    selectionModel()->select(selection, command);
}

QRegion ListBox::visualRegionForSelection(const QItemSelection &selection) const
{
    const int first = topRow();
    const int last = first + wholeRowsInView();
    QRegion region;
    const qsizetype total = ListCount();
    for (const QItemSelectionRange &range : selection) {
        const int top = std::max(int(m_visible.rowAtOrAfter(range.top(), total)), first);
        const int bottom =
                std::min(int(m_visible.rowAtOrAfter(range.bottom() + 1, total)) - 1, last);
        if (top <= bottom)
            region += QRect(0, (top - first) * rowHeight(), viewport()->width(),
                            (bottom - top + 1) * rowHeight());
    }
    return region;
}

void ListBox::updateGeometries()
{
    QAbstractItemView::updateGeometries();
    // Measuring the rows lays out the fallback fonts of many scripts: an empty list, as every
    // list is while it is built and while its font is set, is left unmeasured. Adding rows
    // comes back here.
    const int count = visibleRowCount();
    const int whole = count == 0 ? 1 : wholeRowsInView();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(whole);
    bar->setRange(0, std::max(0, count - whole));
}

void ListBox::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy * rowHeight());
}

void ListBox::rowsInserted(const QModelIndex &parent, int start, int end)
{
    m_visible.inserted(start, end - start + 1);
    QAbstractItemView::rowsInserted(parent, start, end);
    rowsChanged();
}

void ListBox::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_visible.removed(start, end - start + 1);
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void ListBox::reset()
{
    if (isFiltered())
        m_visible.showOnly({});
    QAbstractItemView::reset();
    rowsChanged();
}

void ListBox::rowsChanged()
{
    updateGeometries();
    viewport()->update();
    if (isFiltered())
        Q_EMIT VisibleRowsChanged();
    // The rows a screen reader knows are numbered as shown: any change may move them all.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void ListBox::changeEvent(QEvent *e)
{
    QAbstractItemView::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        m_rowMetricsKnown = false;
        rowsChanged();
    }
}

void ListBox::paintEvent(QPaintEvent *e)
{
    const int count = visibleRowCount();
    if (count == 0)
        return;
    QPainter p(viewport());
    const RowMetrics &metrics = rowMetrics();
    const int h = metrics.height;
    const int top = topRow();
    const QRect area = e->rect();
    const int first = top + std::max(0, area.top()) / h;
    const int last = std::min(count - 1, top + std::max(0, area.bottom()) / h);
    if (first > last)
        return;

    // The colours an item view's rows take from the style: the inactive group while the window
    // is not active.
    QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    if (group == QPalette::Active && !isActiveWindow())
        group = QPalette::Inactive;
    const QPalette &pal = palette();
    const QItemSelectionModel *sm = selectionModel();
    const int width = viewport()->width();
    const int textLeft = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const auto rowRect = [&](int row) { return QRect(0, (row - top) * h, width, h); };

    // Every background first, then every text: a glyph that reaches past its row (a label
    // stacking more marks than the row was measured for) stays whole over its neighbour's
    // highlight.
    for (int row = first; row <= last; ++row) {
        const int item = positionOfVisibleRow(row);
        const QRect rect = rowRect(row);
        const bool selected = sm->isRowSelected(item, QModelIndex());
        if (selected)
            p.fillRect(rect, pal.brush(group, QPalette::Highlight));
        if (item == current && hasFocus()) {
            QStyleOptionFocusRect o;
            o.initFrom(this);
            o.rect = rect;
            o.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            o.backgroundColor = pal.color(group, selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
        }
    }
    // The neighbours' texts too, for what of their glyphs reaches into the repainted rows.
    for (int row = std::max(0, first - 1); row <= std::min(count - 1, last + 1); ++row) {
        const int item = positionOfVisibleRow(row);
        const bool selected = sm->isRowSelected(item, QModelIndex());
        p.setPen(pal.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Every glyph on one baseline, so that a row keeps its place whichever fallback fonts
        // its label needs.
        p.drawText(QPoint(textLeft, rowRect(row).top() + metrics.baseline),
                   shownLabel(m_model->label(item)));
    }
}

void ListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    revealSelection();
    if (QAccessible::isActive()) {
        if (!deselected.isEmpty())
            announce(QAccessible::SelectionRemove, deselected.first().top());
        if (!selected.isEmpty())
            announce(QAccessible::Selection, selected.first().top());
    }
    if (!m_quiet)
        Q_EMIT Click();
}

void ListBox::announce(QAccessible::Event type, int position)
{
    if (!QAccessible::isActive())
        return;
    const int row = visibleRowOf(position);
    if (row < 0)
        return;
    QAccessibleEvent event(this, type);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

} // namespace platform
