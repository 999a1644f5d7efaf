/*
 * Divides the window between the panel and the bottom row, and the panel between the list, the
 * splitter bar and the text box. The text box's current height is the stored state of the split:
 * subLayoutPanel derives the other places from it, so the list takes up a change in panel height.
 * Dragging moves only the bar; the release turns its place into new heights, which the next layout
 * pass starts from.
 */
#include "ui/main/PanelLayout.h"

#include "platform/CommandButton.h"
#include "platform/Form.h"
#include "platform/ListBox.h"
#include "platform/MouseEvents.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "ui/common/FormLook.h"
#include "ui/common/Rounding.h"
#include "ui/main/MainControls.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

using platform::Twips;

namespace {
constexpr float kLeastClientWidth = 15; // also the margin right of the status line
constexpr float kBottomGap = 10;
constexpr float kLeastListHeight = 300;
constexpr float kLeastSubHeight = 600;
constexpr float kListShortfall = 1;
constexpr QRgb kDraggedColor = 0x000000;

Twips *twipsOf(QWidget *w)
{
    return Twips::of(w);
}

} // namespace

bool PanelLayout::isSubWindowShown() const
{
    // isHidden reports the bar's own setting, whereas isVisible would also be false while the
    // window is not shown yet.
    return !m_controls.dLine->isHidden();
}

void PanelLayout::windowResize()
{
    Twips *panel = twipsOf(m_controls.picMain);
    Twips *status = twipsOf(m_controls.lblHelp);
    const float w = ui::wholeTwips(m_window.ScaleWidth());
    // At or below the limit the last widths stay.
    if (w > kLeastClientWidth) {
        panel->setWidth(w);
        // With the label at 1200 and a width of 3000 this gives 1785.
        if (status->left() < w)
            status->setWidth(std::max(0.0f, w - status->left() - kLeastClientWidth));
    }
    const float h = ui::wholeTwips(m_window.ScaleHeight() - panel->top()
                                   - twipsOf(m_controls.imgMofune)->height());
    if (h > 0)
        panel->setHeight(h);
    // Uses the height the panel really has, so the bottom row follows it even when h was not
    // applied.
    const float t = ui::wholeTwips(panel->height() + panel->top() + kBottomGap);
    if (t > 0) {
        twipsOf(m_controls.imgMofune)->setTop(t);
        status->setTop(t);
    }
}

void PanelLayout::panelResize()
{
    const float w = ui::wholeTwips(twipsOf(m_controls.picMain)->width());
    twipsOf(m_controls.dLine)->setWidth(w);
    twipsOf(m_controls.txtSub)->setWidth(w);
    twipsOf(m_controls.lstmain)->setWidth(w);
    subLayoutPanel();
}

void PanelLayout::subLayoutPanel()
{
    const float panelHeight = twipsOf(m_controls.picMain)->height();
    Twips *list = twipsOf(m_controls.lstmain);
    if (!isSubWindowShown()) {
        list->setHeight(panelHeight);
        return;
    }
    Twips *line = twipsOf(m_controls.dLine);
    Twips *sub = twipsOf(m_controls.txtSub);
    // A panel of 3255 with a text box of 855 and a bar of 80 gives a list of 2319. The box then
    // starts at 2399 and gets 856, one more than before; reading sizes back on the pixel grid
    // keeps that from adding up.
    float h = panelHeight - sub->height() - line->height() - kListShortfall;
    if (h < kLeastListHeight)
        h = kLeastListHeight;
    line->setTop(h);
    list->setHeight(h);
    sub->setTop(h + line->height());
    float s = panelHeight - sub->top();
    if (s < kLeastSubHeight)
        s = kLeastSubHeight;
    sub->setHeight(s);
}

void PanelLayout::firstLayout(qint32 Bunkatsu)
{
    // A smaller value, such as the 0 left when the settings were not read that far, means hidden.
    // The height is still set to 600, so that toggleSubWindow has a usable one to show.
    if (Bunkatsu < kLeastSubHeight) {
        m_controls.dLine->hide();
        m_controls.txtSub->hide();
        Bunkatsu = qint32(kLeastSubHeight);
    }
    twipsOf(m_controls.txtSub)->setHeight(float(Bunkatsu));
    subLayoutPanel();
}

void PanelLayout::toggleSubWindow()
{
    // Each widget flips its own flag, so the two must always be hidden and shown together.
    m_controls.txtSub->setVisible(m_controls.txtSub->isHidden());
    m_controls.dLine->setVisible(m_controls.dLine->isHidden());
    panelResize();
}

void PanelLayout::splitterDown(int button)
{
    if (button == platform::vbLeftButton) {
        ui::setBackColor(m_controls.dLine, kDraggedColor);
        m_controls.dLine->raise(); // the black bar moves over the list and the sub-window
    }
}

void PanelLayout::splitterMove(int buttons, float y)
{
    if (buttons != 1)
        return;
    Twips *line = twipsOf(m_controls.dLine);
    // y counts from the bar's own top, hence the sum. In a panel of 3255 the bar moves between 300
    // and 2575; beyond that it stays where it was last.
    const float c = line->top() + y;
    if (c > kLeastListHeight
        && c < twipsOf(m_controls.picMain)->height() - line->height() - kLeastSubHeight)
        line->setTop(c);
}

void PanelLayout::splitterUp(int button)
{
    if (button != 1)
        return;
    ui::setBackColor(m_controls.dLine, ui::kPanelColor);
    Twips *line = twipsOf(m_controls.dLine);
    Twips *sub = twipsOf(m_controls.txtSub);
    // With T at 2000 in a panel of 3255, the box goes to 2080 with a height of 1175 and the list
    // gets 2000.
    const float T = line->top();
    sub->setTop(T + line->height());
    // In a panel under 380 twips this would be negative: no size below zero is set.
    sub->setHeight(std::max(0.0f, twipsOf(m_controls.picMain)->height() - T - line->height()));
    twipsOf(m_controls.lstmain)->setHeight(T);
}
