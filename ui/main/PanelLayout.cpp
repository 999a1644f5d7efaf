#include "ui/main/PanelLayout.h"

#include "platform/CommandButton.h"
#include "platform/Form.h"
#include "platform/ListBox.h"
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

Twips *tw(QWidget *w)
{
    return Twips::of(w);
}

} // namespace

bool PanelLayout::isSubWindowShown() const
{
    return !m_c.dLine->isHidden();
}

void PanelLayout::windowResize()
{
    Twips *panel = tw(m_c.picMain);
    Twips *status = tw(m_c.lblHelp);
    const float w = ui::wholeTwips(m_window.ScaleWidth());
    if (w > kLeastClientWidth) {
        panel->setWidth(w);
        if (status->left() < w)
            status->setWidth(std::max(0.0f, w - status->left() - kLeastClientWidth));
    }
    const float h =
            ui::wholeTwips(m_window.ScaleHeight() - panel->top() - tw(m_c.imgMofune)->height());
    if (h > 0)
        panel->setHeight(h);
    const float t = ui::wholeTwips(panel->height() + panel->top() + kBottomGap);
    if (t > 0) {
        tw(m_c.imgMofune)->setTop(t);
        status->setTop(t);
    }
}

void PanelLayout::panelResize()
{
    const float w = ui::wholeTwips(tw(m_c.picMain)->width());
    tw(m_c.dLine)->setWidth(w);
    tw(m_c.txtSub)->setWidth(w);
    tw(m_c.lstmain)->setWidth(w);
    subLayoutPanel();
}

void PanelLayout::subLayoutPanel()
{
    const float panelHeight = tw(m_c.picMain)->height();
    Twips *list = tw(m_c.lstmain);
    if (!isSubWindowShown()) {
        list->setHeight(panelHeight);
        return;
    }
    Twips *line = tw(m_c.dLine);
    Twips *sub = tw(m_c.txtSub);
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
    if (Bunkatsu < kLeastSubHeight) {
        m_c.dLine->hide();
        m_c.txtSub->hide();
        Bunkatsu = qint32(kLeastSubHeight);
    }
    tw(m_c.txtSub)->setHeight(float(Bunkatsu));
    subLayoutPanel();
}

void PanelLayout::toggleSubWindow()
{
    m_c.txtSub->setVisible(m_c.txtSub->isHidden());
    m_c.dLine->setVisible(m_c.dLine->isHidden());
    panelResize();
}

void PanelLayout::splitterDown(int button)
{
    if (button == 1) {
        ui::setBackColor(m_c.dLine, kDraggedColor);
        m_c.dLine->raise(); // the black bar moves over the list and the sub-window
    }
}

void PanelLayout::splitterMove(int buttons, float y)
{
    if (buttons != 1)
        return;
    Twips *line = tw(m_c.dLine);
    const float c = line->top() + y;
    if (c > kLeastListHeight && c < tw(m_c.picMain)->height() - line->height() - kLeastSubHeight)
        line->setTop(c);
}

void PanelLayout::splitterUp(int button)
{
    if (button != 1)
        return;
    ui::setBackColor(m_c.dLine, ui::kPanelColor);
    Twips *line = tw(m_c.dLine);
    Twips *sub = tw(m_c.txtSub);
    const float T = line->top();
    sub->setTop(T + line->height());
    // In a panel under 380 twips this would be negative: no size below zero is set.
    sub->setHeight(std::max(0.0f, tw(m_c.picMain)->height() - T - line->height()));
    tw(m_c.lstmain)->setHeight(T);
}
