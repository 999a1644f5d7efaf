/*
 * Picks the screen a window belongs to, fits the window's rectangle onto it and applies the result
 * to a form. onNearestScreen works on plain rectangles and returns the window unchanged when one
 * screen holds it whole or no screen has an area; keepOnScreens takes an unchanged rectangle as
 * the sign to leave the form alone.
 */
#include "ui/common/KeepOnScreen.h"

#include "platform/Form.h"

#include <algorithm>
#include <limits>

namespace ui {

namespace {

double coveredArea(const QRectF &a, const QRectF &b)
{
    const QRectF common = a.intersected(b);
    return common.isEmpty() ? 0.0 : common.width() * common.height();
}

// Squared distance between the rectangles' nearest edges (0 where they touch or overlap).
double gap(const QRectF &a, const QRectF &b)
{
    const double dx = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
    const double dy = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QRectF onNearestScreen(const QRectF &window, const QList<QRectF> &screens)
{
    const QRectF *nearest = nullptr;
    double bestArea = 0.0, bestGap = std::numeric_limits<double>::max();
    for (const QRectF &screen : screens) {
        if (screen.isEmpty())
            continue;
        if (screen.contains(window))
            return window;
        const double area = coveredArea(window, screen);
        const double distance = area > 0 ? 0.0 : gap(window, screen);
        // An overlap beats every gap: distance counts only while no overlapping screen has been
        // found. On a tie the earlier screen stays.
        if (area > bestArea || (bestArea == 0.0 && distance < bestGap)) {
            nearest = &screen;
            bestArea = area;
            bestGap = distance;
        }
    }
    if (!nearest)
        return window;
    const QRectF &s = *nearest;
    const double width = std::min(window.width(), s.width());
    const double height = std::min(window.height(), s.height());
    // Left 900 and width 300 on a screen from 0 to 1000 give 700. The bound needs the reduced
    // width: with the window's own, a window wider than the screen would put the upper bound below
    // the lower.
    const double left = std::clamp(window.left(), s.left(), s.right() - width);
    const double top = std::clamp(window.top(), s.top(), s.bottom() - height);
    return QRectF(left, top, width, height);
}

void keepOnScreens(platform::Form &form, const QList<QRectF> &screens)
{
    const QRectF now(form.Left(), form.Top(), form.Width(), form.Height());
    const QRectF there = onNearestScreen(now, screens);
    if (there == now)
        return;
    if (there.size() != now.size()) {
        form.setWidth(float(there.width()));
        form.setHeight(float(there.height()));
    }
    form.setTop(float(there.top()));
    form.setLeft(float(there.left()));
}

} // namespace ui
