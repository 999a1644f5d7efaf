#include "platform/ListBox.h"

#include "platform/ListModel.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

// Typing into the list box to find entries, and the rows a filter leaves in view.

namespace platform {

namespace {

bool isPrintable(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QList<uint> points = text.toUcs4();
    return std::all_of(points.begin(), points.end(), [](uint c) { return QChar::isPrint(c); });
}

// The text without its last code point (a surrogate pair as one).
QString withoutLastCharacter(const QString &text)
{
    qsizetype n = text.size() - 1;
    if (n > 0 && text.at(n).isLowSurrogate() && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(std::max<qsizetype>(n, 0));
}

} // namespace

int ListBox::visibleRowCount() const
{
    return int(m_visible.count(ListCount()));
}

int ListBox::positionOfVisibleRow(int row) const
{
    return row >= 0 && row < visibleRowCount() ? m_visible.position(row) : -1;
}

int ListBox::visibleRowOf(int position) const
{
    return position >= 0 && position < ListCount() ? int(m_visible.rowOf(position)) : -1;
}

void ListBox::showOnly(std::vector<qint32> positions)
{
    m_visible.showOnly(std::move(positions));
    verticalScrollBar()->setValue(0);
    rowsChanged();
}

void ListBox::showAll()
{
    if (!isFiltered())
        return;
    m_visible.showAll();
    rowsChanged();
    Q_EMIT VisibleRowsChanged();
    if (ListIndex() >= 0)
        scrollTo(m_model->index(ListIndex()), PositionAtCenter);
}

void ListBox::revealSelection()
{
    const int selected = ListIndex();
    if (selected >= 0 && m_visible.reveal(selected))
        rowsChanged();
}

void ListBox::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    Q_EMIT FilterTyped();
}

void ListBox::clearFilterText()
{
    m_filterPreedit.clear();
    setFilterText(QString());
}

bool ListBox::typeIntoFilter(const QKeyEvent *e)
{
    // Shift for capitals; Ctrl+Alt is AltGr on Windows and gives text like any key.
    const Qt::KeyboardModifiers held =
            e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (held != Qt::NoModifier && held != (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape) {
        if (m_filterText.isEmpty())
            return false;
        setFilterText(e->key() == Qt::Key_Escape ? QString() : withoutLastCharacter(m_filterText));
        return true;
    }
    if (!isPrintable(e->text()))
        return false;
    setFilterText(m_filterText + e->text());
    return true;
}

void ListBox::inputMethodEvent(QInputMethodEvent *e)
{
    const QString preedit = e->preeditString();
    const QString committed = isPrintable(e->commitString()) ? e->commitString() : QString();
    e->accept();
    if (preedit == m_filterPreedit && committed.isEmpty())
        return;
    m_filterPreedit = preedit;
    if (committed.isEmpty())
        Q_EMIT FilterTyped(); // the composition shows with the filter
    else
        setFilterText(m_filterText + committed);
}

QVariant ListBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The filter is the text the input method edits: it may read it back (reconversion).
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImSurroundingText:
        return m_filterText;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return int(m_filterText.size());
    case Qt::ImCurrentSelection:
        return QString();
    default:
        return QAbstractItemView::inputMethodQuery(query);
    }
}

void ListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The view offers the input method only to an item editor; typing into the list needs it
    // with or without a current item.
    setAttribute(Qt::WA_InputMethodEnabled);
    if (current.isValid() && hasFocus())
        announce(QAccessible::Focus, current.row());
}

void ListBox::focusOutEvent(QFocusEvent *e)
{
    QAbstractItemView::focusOutEvent(e);
    if (!m_filterPreedit.isEmpty()) {
        m_filterPreedit.clear();
        Q_EMIT FilterTyped();
    }
}

} // namespace platform
