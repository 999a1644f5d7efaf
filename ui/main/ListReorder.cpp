#include "ui/main/ListReorder.h"

#include "platform/ListBox.h"
#include "platform/MouseEvents.h"
#include "platform/Twips.h"

using platform::ListBox;
using platform::vbLeftButton;

namespace {
// While an entry is dragged the list shows the drag cursor (its MouseIcon).
constexpr int kDefaultPointer = ListBox::DefaultArrow;
constexpr int kDragPointer = ListBox::CustomIcon;
constexpr qint32 kNoOrigin = -1;
} // namespace

void ListReorder::mouseDown(int button, float x, float y)
{
    if (button != vbLeftButton)
        return;
    // While a filter hides entries no move could show where the entry goes: nothing is grabbed.
    if (m_list.isFiltered()) {
        iDragFrom = kNoOrigin;
        return;
    }
    // A press in the blank area under the last entry grabs nothing: the selection still follows
    // the pointer, but the release moves no entry.
    const QPoint at = m_list.viewport()->mapFrom(
            &m_list, QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    iDragFrom = m_list.indexAt(at).isValid() ? m_list.ListIndex() : kNoOrigin;
}

void ListReorder::mouseMove(int buttons)
{
    if (buttons != vbLeftButton || iDragFrom == kNoOrigin)
        return;
    m_list.setMousePointer(m_list.ListIndex() != iDragFrom ? kDragPointer : kDefaultPointer);
}

void ListReorder::mouseUp(int button)
{
    m_list.setMousePointer(kDefaultPointer);
    if (button != vbLeftButton)
        return;
    move(iDragFrom, m_list.ListIndex());
}

void ListReorder::moveSelected(int step)
{
    const int from = m_list.ListIndex();
    if (from >= 0)
        move(from, from + step);
}

// The moved entry ends at `to`, selected and shown; the entries between shift towards `from`.
void ListReorder::move(int from, int to)
{
    if (to == from || m_list.isFiltered())
        return;
    // The list may have changed under the drag (Delete while the button was held).
    const int count = m_list.ListCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    const qint32 storeIndex = m_list.ItemData(from);
    const QString label = m_list.List(from);
    m_list.RemoveItem(from);
    m_list.AddItem(label, to);
    m_list.setItemData(m_list.NewIndex(), storeIndex);
    // Selected by its place: removing the entry that a key moved leaves no selection to follow.
    m_list.setListIndex(to);
}
