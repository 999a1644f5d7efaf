#pragma once

// The list box of the forms over a QListView with uniform rows and a model of our own (labels and
// item data in two vectors: no object per item). Its rules, which Qt does not have by itself:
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

#include <QAbstractListModel>
#include <QCursor>
#include <QListView>
#include <QStringList>
#include <QVector>

namespace platform {

class DataObject;

class ListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Without the base class's two virtual calls per index: the view asks for one per row
    // when it lays out all rows.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;

    void insert(int row, const QString &label);
    void append(const QStringList &labels, const QVector<qint32> &itemData);
    void remove(int row);
    void clear();

    const QString &label(int row) const { return m_labels.at(row); }
    qint32 itemData(int row) const { return m_data.at(row); }
    void setItemData(int row, qint32 v) { m_data[row] = v; }

private:
    QStringList m_labels;
    QVector<qint32> m_data;
};

class ListBox final : public QListView
{
    Q_OBJECT
public:
    explicit ListBox(const QString &objectName, QWidget *parent);

    // Inserts before `index`, or appends when index is -1.
    void AddItem(const QString &label, int index = -1);
    // Appends many items at once (reading the data file); NewIndex becomes the last one.
    void AddItems(const QStringList &labels, const QVector<qint32> &itemData);
    void RemoveItem(int index);
    void Clear();

    int ListCount() const;
    int ListIndex() const;
    void setListIndex(int index);
    int NewIndex() const { return m_newIndex; }
    QString List(int index) const;
    qint32 ItemData(int index) const;
    void setItemData(int index, qint32 value);

    // The forms' MousePointer values.
    enum Pointer : int { DefaultArrow = 0, NorthSouthArrow = 7, CustomIcon = 99 };
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    void setMouseIcon(const QCursor &icon);

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void OLEDragOver(const platform::DataObject &data, int *effect);
    void OLEDragDrop(const platform::DataObject &data);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private:
    void selectQuietly(int index);

    ListModel *m_model;
    bool m_quiet = false; // changes made by code raise no Click here
    int m_newIndex = -1;
    int m_mousePointer = 0;
    QCursor m_mouseIcon;
};

// The forms' key code for a Qt key (13 Enter for Return and Enter, 46 Delete, ...).
int keyCode(int qtKey);

} // namespace platform
