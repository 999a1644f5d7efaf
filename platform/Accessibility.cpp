/*
 * Lets screen readers read the list box and the forms through Qt's accessibility interfaces.
 * QAccessible asks the installed factory for an object's interface; the list's interface then
 * makes row items on request and remembers their ids under the shown row. An item stores just the
 * view and its row, and reads label, place and state live. Two numberings meet here: interfaces
 * speak of shown rows, while model, selection and current index use positions, so
 * positionOfVisibleRow and visibleRowOf convert between them. The remembered items must be dropped
 * whenever shown rows may move.
 */
#include "platform/Accessibility.h"

#include "platform/Form.h"
#include "platform/ListBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <memory>

namespace platform {

namespace {

class ListAccessible;

// One row of the list as shown (a filter hides rows), read through the view's model.
class ListItemAccessible final : public QAccessibleInterface
{
public:
    ListItemAccessible(ListBox *view, int row) : m_view(view), m_row(row) { }

    // A screen reader may hold an item for long: it turns invalid once the list is destroyed (the
    // QPointer is then null) or too few rows are shown, so row 5 is invalid when 5 rows remain.
    bool isValid() const override { return m_view && m_row < m_view->visibleRowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // Qt hands back the interface it already keeps for the list, which is why indexOfChild can
    // compare this result with its own address.
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect counts from the viewport's corner, inside any frame, so the viewport and not
        // the list maps it to the screen.
        const QRect r = m_view->visualRect(index());
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const int position = m_view->positionOfVisibleRow(m_row);
        s.selected = m_view->selectionModel()->isRowSelected(position, QModelIndex());
        s.focused = m_view->hasFocus() && m_view->currentIndex().row() == position;
        const QRect r = m_view->visualRect(index());
        if (!r.intersects(m_view->viewport()->rect()))
            s.offscreen = s.invisible = true;
        return s;
    }

    int row() const { return m_row; }

private:
    // Needs a live view and a shown row: text(), rect() and state() test isValid() before they
    // come here.
    QModelIndex index() const
    {
        return m_view->model()->index(m_view->positionOfVisibleRow(m_row), 0);
    }

    QPointer<ListBox> m_view;
    int m_row;
};

// The list: role list, its rows as shown as children made when asked for, the selection as a
// table's selected rows (the rows are one column).
class ListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ListAccessible(ListBox *view)
        : QAccessibleWidget(view, QAccessible::List),
          m_guard(std::make_unique<QObject>())
    { }
    // QAccessible keeps the registered items, so they must be deleted by id; they would outlive
    // the list otherwise.
    ~ListAccessible() override { forgetItems(); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast picks the second base, whose address differs from that of the first; a plain
        // this in the void pointer would be misread.
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return rowCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= rowCount())
            return nullptr;
        // Must precede the lookup: after a change of model this empties m_items, and a hit would
        // be a row of the old one.
        watchModel();
        if (const auto it = m_items.constFind(index); it != m_items.cend())
            return QAccessible::accessibleInterface(*it);
        auto *item = new ListItemAccessible(view(), index);
        // Registering passes ownership to QAccessible; the id is kept to find the same item again
        // and to delete it.
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->role() == QAccessible::ListItem && child->parent() == this)
            return static_cast<const ListItemAccessible *>(child)->row();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? child(view()->visibleRowOf(index.row())) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(view()->visibleRowOf(current.row()))
                                                       : nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        return column == 0 ? child(row) : nullptr;
    }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int row : selectedRows())
            cells.append(child(row));
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return 1; }
    int rowCount() const override { return view()->visibleRowCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    // Selected rows with a negative shown row are left out, so the result, the count and the cells
    // name only rows that child() can give.
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (const QItemSelectionModel *sm = view()->selectionModel())
            for (const QModelIndex &index : sm->selectedRows())
                if (const int row = view()->visibleRowOf(index.row()); row >= 0)
                    rows.append(row);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const QItemSelectionModel *sm = view()->selectionModel();
        return sm && row >= 0 && row < rowCount()
                && sm->isRowSelected(view()->positionOfVisibleRow(row), QModelIndex());
    }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        // As the user selects: Click follows.
        view()->setCurrentIndex(view()->model()->index(view()->positionOfVisibleRow(row), 0));
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; } // a list box keeps its selection
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetItems(); }

private:
    ListBox *view() const { return static_cast<ListBox *>(widget()); }

    // Rows move with every insert, removal and filter: the items made so far are dropped then.
    void watchModel() const
    {
        QAbstractItemModel *model = view()->model();
        if (model == m_watched)
            return;
        // Destroying the old guard cuts its connections, so the former model can no longer trigger
        // forgetItems().
        m_guard = std::make_unique<QObject>();
        m_watched = model;
        forgetItems();
        if (!model)
            return;
        // The lambda holds a bare this; with the guard as context, the connections end when this
        // object and its guard go.
        auto forget = [this] { forgetItems(); };
        QObject *guard = m_guard.get();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, guard, forget);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, guard, forget);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, guard, forget);
        QObject::connect(model, &QAbstractItemModel::modelReset, guard, forget);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, guard, forget);
        // A filter can change the shown rows without the model saying so. Changed labels need no
        // signal, since items read them live.
        QObject::connect(view(), &ListBox::VisibleRowsChanged, guard, forget);
    }
    void forgetItems() const
    {
        // The hash is emptied before the deletions, so a nested call finds nothing to delete
        // twice. Pointers that child() gave earlier are dead afterwards.
        const auto items = std::exchange(m_items, {});
        for (QAccessible::Id id : items)
            QAccessible::deleteAccessibleInterface(id);
    }

    mutable std::unique_ptr<QObject> m_guard; // holds the model connections
    mutable QPointer<QAbstractItemModel> m_watched;
    mutable QHash<int, QAccessible::Id> m_items;
};

// Qt tries the class name of the object and then those of its base classes, so a subclass matches
// by its base's name. The name is what justifies each static_cast; null leaves the object to other
// factories.
QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String("platform::ListBox"))
        return new ListAccessible(static_cast<ListBox *>(object));
    if (className == QLatin1String("platform::Form")) {
        auto *form = static_cast<Form *>(object);
        return new QAccessibleWidget(
                form, form->parentWidget() ? QAccessible::Dialog : QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // The comma expression installs the factory while the static is initialised, which C++ does
    // once, even with several threads.
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(installed);
}

} // namespace platform
