#pragma once

// The list box of the forms: an item view that draws its own rows. Every row has one height,
// measured once per font (RowMetrics) to hold the glyphs faces are drawn with, fallback fonts
// included, whatever a label holds; the scroll bar counts rows; a paint draws
// only the rows in view, and no change lays out rows: with the model's blocks (ListRows), what a
// change costs hardly grows with the list (bench/listchange times it at several list sizes). Its
// rules, which Qt does not have by itself:
// - assigning ListIndex selects and raises Click synchronously, also for the same index;
//   AddItem, RemoveItem, Clear and setItemData raise none;
// - the selection stays on its item when another is inserted or removed before it; removing the
//   selected item leaves no selection;
// - a left press selects the item under the pointer before MouseDown; while the left button is
//   held the selection follows the pointer (each change raises Click); right and middle presses
//   never change the selection;
// - Click for every selection change by mouse or keys, DblClick for a double-click only,
//   KeyDown(key code, shift) for every key press, auto-repeat included, before the list's own
//   handling (arrow keys then move the selection and raise Click);
// - drops are manual: OLEDragOver/OLEDragDrop are raised and nothing else happens by itself.
// Key codes are the forms' (13 Enter, 46 Delete, 38/40 arrows, ...), shift 1 Shift, 2 Ctrl, 4 Alt.
//
// Typing finds entries: printable keys and the input method's committed text build FilterText
// (Backspace takes its last character, Esc empties it; both only while there is one), raising
// FilterTyped; KeyDown is raised before, as for every key. The owner answers with showOnly() or
// showAll(). A filter only hides rows: ListIndex, ListCount, List, ItemData, AddItem and
// RemoveItem keep meaning the whole list. Inserted items are shown, and an item that becomes
// selected while hidden is shown, so that the selection is always in view. Views of the rows
// (painting, accessibility) go through visibleRowCount() and positionOfVisibleRow().

#include "platform/RowMetrics.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCursor>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

#include "platform/VisibleRows.h"

namespace platform {

class ListLabels;

class DataObject;
class ListModel;

class ListBox final : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit ListBox(const QString &objectName, QWidget *parent);

    // Inserts before `index`, or appends when index is -1.
    void AddItem(const QString &label, int index = -1);
    // Appends many items at once (reading the data file); NewIndex becomes the last one.
    void AddItems(const QStringList &labels, const QVector<qint32> &itemData);
    // The same with labels made when drawn (the caller's texts stay where they are), item k
    // with the item data firstItemData + k.
    void AddItems(const std::shared_ptr<const ListLabels> &labels, qint32 firstItemData);
    void RemoveItem(int index);
    void Clear();

    int ListCount() const;
    int ListIndex() const;
    void setListIndex(int index);
    int NewIndex() const { return m_newIndex; }
    QString List(int index) const;
    qint32 ItemData(int index) const;
    // The item data of every item in list order, in one pass.
    QVector<qint32> AllItemData() const;
    void setItemData(int index, qint32 value);

    // The forms' MousePointer values.
    enum Pointer : int { DefaultArrow = 0, NorthSouthArrow = 7, CustomIcon = 99 };
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    void setMouseIcon(const QCursor &icon);

    // The height of every row, in pixels.
    int rowHeight() const;

    QString FilterText() const { return m_filterText; }
    // What the input method is composing, not yet part of FilterText.
    QString FilterPreedit() const { return m_filterPreedit; }
    // Empties FilterText (raising FilterTyped when it held text).
    void clearFilterText();
    // Shows only the items at `positions` (ascending list positions), or every item again.
    void showOnly(std::vector<qint32> positions);
    void showAll();
    bool isFiltered() const { return !m_visible.isAll(); }
    // The rows in view, top to bottom: how many, and the list position each shows.
    int visibleRowCount() const;
    int positionOfVisibleRow(int row) const;
    // The row showing list position `position`, or -1 when it is hidden.
    int visibleRowOf(int position) const;
    // The shown positions while filtered.
    const std::vector<qint32> &shownPositions() const { return m_visible.shown(); }

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void FilterTyped();
    // The rows in view changed in number (a filter shown, an item inserted or removed under it).
    void VisibleRowsChanged();
    void OLEDragOver(const platform::DataObject &data, int *effect);
    void OLEDragDrop(const platform::DataObject &data);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void reset() override;
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void selectQuietly(int index);
    // The first row in view (the vertical scroll bar's value) and how many rows fit whole.
    int topRow() const;
    int wholeRowsInView() const;
    // The row at viewport height y, or -1 outside the items.
    int rowAt(int y) const;
    void rowsChanged();
    // Tells a screen reader, when one listens, of an event on the item at a list position.
    void announce(QAccessible::Event event, int position);
    const RowMetrics &rowMetrics() const;
    // Printable text, Backspace and Esc edit FilterText; true when the key did.
    bool typeIntoFilter(const QKeyEvent *e);
    void setFilterText(const QString &text);
    // The selection, when it went to a hidden item, brought into view.
    void revealSelection();

    ListModel *m_model;
    bool m_quiet = false; // changes made by code raise no Click here
    int m_newIndex = -1;
    int m_mousePointer = 0;
    QCursor m_mouseIcon;
    mutable RowMetrics m_rowMetrics;
    mutable bool m_rowMetricsKnown = false; // measured for the current font
    VisibleRows m_visible;
    QString m_filterText;
    QString m_filterPreedit;
};

} // namespace platform
