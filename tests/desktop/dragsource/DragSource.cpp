/*
 * Turns a left press into one complete drag and reports how it ended. The press handler has
 * payload() build fresh data for the kind chosen at construction, runs the drag to its end and
 * only then prints the result. Painting just fills the window and labels it.
 */
#include "tests/desktop/dragsource/DragSource.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {

// The default covers Qt::IgnoreAction, the result of a refused or cancelled drag.
const char *actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "ignore";
    }
}

} // namespace

DragSource::DragSource(Kind kind, const QString &text, const QUrl &url, const QImage &image)
    : m_kind(kind),
      m_text(text),
      m_url(url),
      m_image(image)
{
    setWindowTitle(QStringLiteral("mofune drag source"));
    setFixedSize(160, 120);
}

QMimeData *DragSource::payload() const
{
    // Belongs to the caller; QDrag takes it over in setMimeData.
    auto *mime = new QMimeData;
    switch (m_kind) {
    case Kind::Text:
        mime->setText(m_text);
        break;
    case Kind::Url:
        mime->setUrls({m_url});
        break;
    case Kind::Image:
        mime->setImageData(m_image);
        break;
    }
    return mime;
}

void DragSource::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The drag starts at the press: the suite moves the pointer with the button held.
    auto *drag = new QDrag(this);
    drag->setMimeData(payload());
    // Returns only when the drag is over. Copy and move are offered, with copy as the default.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    std::printf("dropped:%s\n", actionName(result));
    // Output to a pipe is buffered in blocks, so without the flush a waiting reader wouldn't see
    // the line yet.
    std::fflush(stdout);
}

void DragSource::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF, 0xF0, 0xC0));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("drag source"));
}
