#include "platform/DataObject.h"

#include "platform/LineEnds.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <QStringList>

namespace platform {

namespace {

// Plain text proper. QMimeData::hasText() also says yes for a list of URLs, and on X11 a dragged
// file offers its path as text/plain besides its URL: files are no text for the forms.
bool offersPlainText(const QMimeData &mime)
{
    if (mime.hasUrls()) {
        const QList<QUrl> urls = mime.urls();
        if (!urls.isEmpty()
            && std::all_of(urls.begin(), urls.end(), [](const QUrl &u) { return u.isLocalFile(); }))
            return false;
    }
    const QStringList formats = mime.formats();
    for (const QString &f : formats)
        if (f == QLatin1String("text/plain") || f.startsWith(QLatin1String("text/plain;")))
            return true;
    return false;
}

} // namespace

bool DataObject::GetFormat(int format) const
{
    return format == vbCFText && m_mime && offersPlainText(*m_mime);
}

std::optional<QString> DataObject::GetData(int format) const
{
    if (!GetFormat(format))
        return std::nullopt;
    const QString text = m_mime->text();
    // The data said it holds text, yet reading it gave nothing at all: the read failed.
    if (text.isNull())
        return std::nullopt;
    return lineends::fromDesktop(text);
}

void answerDragOver(QDragMoveEvent *e, int effect)
{
    if (effect == vbDropEffectCopy) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void acceptDropAsCopy(QDropEvent *e)
{
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

} // namespace platform
