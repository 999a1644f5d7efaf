#include "ui/main/ListReorder.h"

#include "platform/ListBox.h"
#include "platform/MouseEvents.h"

using platform::ListBox;
using platform::vbLeftButton;

namespace {
// While an entry is dragged the list shows the drag cursor (its MouseIcon).
constexpr int kDefaultPointer = ListBox::DefaultArrow;
constexpr int kDragPointer = ListBox::CustomIcon;
} // namespace

void ListReorder::mouseDown(int button)
{
    if (button == vbLeftButton)
        iDragFrom = m_list.ListIndex();
}

void ListReorder::mouseMove(int buttons)
{
    if (buttons != vbLeftButton)
        return;
    m_list.setMousePointer(m_list.ListIndex() != iDragFrom ? kDragPointer : kDefaultPointer);
}

void ListReorder::mouseUp(int button)
{
    m_list.setMousePointer(kDefaultPointer);
    if (button != vbLeftButton)
        return;
    const int target = m_list.ListIndex();
    if (target == iDragFrom)
        return;
    // The list may have changed under the drag (Delete while the button was held).
    const int count = m_list.ListCount();
    if (iDragFrom < 0 || iDragFrom >= count || target < 0 || target >= count)
        return;
    const qint32 storeIndex = m_list.ItemData(iDragFrom);
    const QString label = m_list.List(iDragFrom);
    m_list.RemoveItem(iDragFrom);
    m_list.AddItem(label, target);
    m_list.setItemData(m_list.NewIndex(), storeIndex);
    m_list.setListIndex(iDragFrom < target ? m_list.ListIndex() + 1 : m_list.ListIndex() - 1);
}
