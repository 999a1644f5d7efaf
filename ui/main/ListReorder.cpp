#include "ui/main/ListReorder.h"

#include "platform/ListBox.h"

namespace {
constexpr int kDefaultPointer = 0;
constexpr int kDragPointer = 99;
} // namespace

void ListReorder::mouseDown(int button)
{
    if (button == 1)
        iDragFrom = m_list.ListIndex();
}

void ListReorder::mouseMove(int buttons)
{
    if (buttons != 1)
        return;
    m_list.setMousePointer(m_list.ListIndex() != iDragFrom ? kDragPointer : kDefaultPointer);
}

void ListReorder::mouseUp(int button)
{
    m_list.setMousePointer(kDefaultPointer);
    if (button != 1)
        return;
    const int t = m_list.ListIndex();
    if (t == iDragFrom)
        return;
    // The list may have changed under the drag (Delete while the button was held).
    const int count = m_list.ListCount();
    if (iDragFrom < 0 || iDragFrom >= count || t < 0 || t >= count)
        return;
    const qint32 k = m_list.ItemData(iDragFrom);
    const QString label = m_list.List(iDragFrom);
    m_list.RemoveItem(iDragFrom);
    m_list.AddItem(label, t);
    m_list.setItemData(m_list.NewIndex(), k);
    m_list.setListIndex(iDragFrom < t ? m_list.ListIndex() + 1 : m_list.ListIndex() - 1);
}
