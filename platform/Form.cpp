#include "platform/Form.h"

#include "platform/Accessibility.h"

#include "platform/MouseEvents.h"
#include "platform/Twips.h"
#include "platform/WindowSystem.h"
#include "platform/WindowTitle.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {
constexpr int kLeastClientPixels = 1;
} // namespace

Form::Form(const QString &objectName, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    installAccessibility();
    setObjectName(objectName);
    setMouseTracking(true);
    const double tpp = twipsPerPixel();
    // The frame the window manager will add, so that Width and Height include it from the
    // start (a placement computed before the first display needs it); checked again at Show.
    QMargins px;
    if (isWindow() && windowsystem::estimateFrameMargins(windowFlags(), false, &px))
        m_frame = QMarginsF(px.left() * tpp, px.top() * tpp, px.right() * tpp, px.bottom() * tpp);
    const QRect g = geometry();
    m_normal = QRectF(g.x() * tpp, g.y() * tpp, g.width() * tpp + m_frame.left() + m_frame.right(),
                      g.height() * tpp + m_frame.top() + m_frame.bottom());
    m_reported = QSizeF(ScaleWidth(), ScaleHeight());
}

void Form::requestFrame(Qt::WindowFlags flags)
{
    windowsystem::requestFrameEstimate(flags, false);
}

bool Form::isNormalState() const
{
    return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The frame's place and size on the pixel grid.
QRect Form::normalPixels() const
{
    const double tpp = twipsPerPixel();
    const auto px = [tpp](double v) { return qRound(v / tpp); };
    return QRect(px(m_normal.left()), px(m_normal.top()), px(m_normal.width()),
                 px(m_normal.height()));
}

void Form::setTop(float v)
{
    m_normal.moveTop(v);
    applyGeometry();
}

void Form::setLeft(float v)
{
    m_normal.moveLeft(v);
    applyGeometry();
}

void Form::setWidth(float v)
{
    const float oldW = ScaleWidth(), oldH = ScaleHeight();
    m_normal.setWidth(v);
    m_clientPinned = false;
    applyGeometry();
    clientChanged(oldW, oldH);
}

void Form::setHeight(float v)
{
    const float oldW = ScaleWidth(), oldH = ScaleHeight();
    m_normal.setHeight(v);
    m_clientPinned = false;
    applyGeometry();
    clientChanged(oldW, oldH);
}

void Form::setClientSize(float width, float height)
{
    const float oldW = ScaleWidth(), oldH = ScaleHeight();
    m_normal.setWidth(double(width) + m_frame.left() + m_frame.right());
    m_normal.setHeight(double(height) + m_frame.top() + m_frame.bottom());
    m_clientPinned = true;
    applyGeometry();
    clientChanged(oldW, oldH);
}

void Form::setCaption(const QString &caption)
{
    m_caption = caption;
    setWindowTitle(literalWindowTitle(caption));
    // Qt shows the program's name for an empty title; the caption is empty after copying an
    // empty entry, and the window system should show exactly that.
    if (caption.isEmpty())
        windowsystem::setEmptyTitle(this);
}

void Form::setFixedClientSize(float width, float height)
{
    setFixedSize(twipsToPixels(width), twipsToPixels(height));
    QMargins px;
    if (isWindow() && windowsystem::estimateFrameMargins(windowFlags(), true, &px)) {
        const double tpp = twipsPerPixel();
        m_frame = QMarginsF(px.left() * tpp, px.top() * tpp, px.right() * tpp, px.bottom() * tpp);
    }
    setClientSize(width, height);
}

float Form::ScaleWidth() const
{
    if (isMinimized())
        return 0;
    if (!isNormalState())
        return float(width() * twipsPerPixel());
    return float(std::max(0.0, m_normal.width() - m_frame.left() - m_frame.right()));
}

float Form::ScaleHeight() const
{
    if (isMinimized())
        return 0;
    if (!isNormalState())
        return float(height() * twipsPerPixel());
    return float(std::max(0.0, m_normal.height() - m_frame.top() - m_frame.bottom()));
}

int Form::WindowState() const
{
    if (isMinimized())
        return vbMinimized;
    if (isMaximized())
        return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(int state)
{
    const Qt::WindowState qt = state == vbMinimized ? Qt::WindowMinimized
            : state == vbMaximized                  ? Qt::WindowMaximized
                                                    : Qt::WindowNoState;
    if (isVisible()) {
        switch (qt) {
        case Qt::WindowMinimized:
            showMinimized();
            break;
        case Qt::WindowMaximized:
            showMaximized();
            break;
        default:
            showNormal();
            break;
        }
    } else {
        QWidget::setWindowState(qt);
    }
    if (qt == Qt::WindowNoState)
        applyGeometry();
    clientChanged(float(m_reported.width()), float(m_reported.height()));
}

void Form::applyGeometry()
{
    // While minimised or maximised the normal geometry is only kept, for the restore.
    if (!isNormalState())
        return;
    const QRect outer = normalPixels();
    const double tpp = twipsPerPixel();
    const int fl = qRound(m_frame.left() / tpp), fr = qRound(m_frame.right() / tpp);
    const int ft = qRound(m_frame.top() / tpp), fb = qRound(m_frame.bottom() / tpp);
    m_applying = true;
    move(outer.topLeft()); // a window's position is its frame's
    // A window with an empty client area is never mapped: an outer size within the frame gets a
    // client area of one pixel, so that the window shows and can be made larger.
    resize(std::max(kLeastClientPixels, outer.width() - fl - fr),
           std::max(kLeastClientPixels, outer.height() - ft - fb));
    m_applying = false;
}

void Form::clientChanged(float oldW, float oldH)
{
    const float w = ScaleWidth(), h = ScaleHeight();
    m_reported = QSizeF(w, h);
    if (w != oldW || h != oldH)
        Q_EMIT Resize();
}

void Form::refreshFrame()
{
    QMargins px;
    if (!windowsystem::frameMargins(this, &px))
        return;
    m_frameKnown = true;
    const double tpp = twipsPerPixel();
    const QMarginsF frame(px.left() * tpp, px.top() * tpp, px.right() * tpp, px.bottom() * tpp);
    if (frame == m_frame)
        return;
    const float oldW = ScaleWidth(), oldH = ScaleHeight();
    if (m_clientPinned) {
        m_normal.setWidth(m_normal.width() - m_frame.left() - m_frame.right() + frame.left()
                          + frame.right());
        m_normal.setHeight(m_normal.height() - m_frame.top() - m_frame.bottom() + frame.top()
                           + frame.bottom());
    }
    m_frame = frame;
    applyGeometry();
    clientChanged(oldW, oldH);
}

void Form::Show()
{
    show();
    if (!windowsystem::frameArrivesAfterShow()) {
        m_frameKnown = true;
        return;
    }
    // Wait for the map and the frame so that the caller lays out the final client area.
    m_settling = true;
    windowsystem::waitForFrame(this);
    m_settling = false;
    refreshFrame();
    applyGeometry();
    clientChanged(float(m_reported.width()), float(m_reported.height()));
}

void Form::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    Show();
    if (!isVisible())
        return;
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
}

void Form::Unload()
{
    close();
}

void Form::setCloseDeferred(bool deferred)
{
    m_closeDeferred = deferred;
    if (!deferred && m_closePending) {
        m_closePending = false;
        close();
    }
}

void Form::closeEvent(QCloseEvent *e)
{
    if (m_closeDeferred) {
        m_closePending = true;
        e->ignore();
        return;
    }
    Q_EMIT QueryUnload();
    e->accept();
}

void Form::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // A spontaneous hide is the window being minimised; the modal form is still open.
    if (m_modalLoop && !e->spontaneous())
        m_modalLoop->quit();
}

void Form::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_applying || m_settling || !isVisible())
        return;
    if (!m_frameKnown) {
        refreshFrame();
        if (!m_frameKnown)
            return; // not managed yet: nothing of this is the user's
    }
    if (isNormalState()) {
        const double tpp = twipsPerPixel();
        const QRect outer = normalPixels();
        const int fw = qRound((m_frame.left() + m_frame.right()) / tpp);
        const int fh = qRound((m_frame.top() + m_frame.bottom()) / tpp);
        // The stored twips stay while the window has the size they round to.
        if (e->size()
            != QSize(std::max(kLeastClientPixels, outer.width() - fw),
                     std::max(kLeastClientPixels, outer.height() - fh))) {
            m_normal.setWidth((e->size().width() + fw) * tpp);
            m_normal.setHeight((e->size().height() + fh) * tpp);
            m_clientPinned = false;
        }
    }
    clientChanged(float(m_reported.width()), float(m_reported.height()));
}

void Form::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    // Where the window system does not tell positions, Top and Left keep what was set.
    if (m_applying || m_settling || !isVisible() || !isNormalState()
        || !windowsystem::windowPositionsKnown())
        return;
    if (!m_frameKnown) {
        refreshFrame();
        if (!m_frameKnown)
            return;
    }
    const QPoint framePos = pos();
    if (framePos != normalPixels().topLeft()) {
        const double tpp = twipsPerPixel();
        m_normal.moveTopLeft(QPointF(framePos.x() * tpp, framePos.y() * tpp));
    }
}

void Form::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        clientChanged(float(m_reported.width()), float(m_reported.height()));
}

void Form::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!windowsystem::frameArrivesAfterShow())
        m_frameKnown = true;
    if (!m_shownOnce && !e->spontaneous()) {
        m_shownOnce = true;
        m_reported = QSizeF(ScaleWidth(), ScaleHeight());
        Q_EMIT Resize();
    }
}

void Form::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    // Moves a child ignored bubble up here; only the background's own are the form's.
    if (childAt(p))
        return;
    const double tpp = twipsPerPixel();
    Q_EMIT MouseMove(buttonCodes(e->buttons()), shiftCode(e->modifiers()), float(p.x() * tpp),
                     float(p.y() * tpp));
}

} // namespace platform
