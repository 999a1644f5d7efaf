#include "core/KaoStore.h"

#include <limits>
#include <new>

namespace core {

namespace {

constexpr qsizetype maxSlots = std::numeric_limits<qint32>::max();
constexpr qsizetype labelLength = 100;

} // namespace

qint32 KaoStore::append(const QString &text)
{
    if (m_failNext) {
        m_failNext = false;
        throw std::bad_alloc();
    }
    // A store index is 32 bits wide; a slot beyond that cannot be handed out.
    if (m_texts.size() >= maxSlots)
        throw std::bad_alloc();
    m_texts.append(text);
    return qint32(m_texts.size() - 1);
}

qint32 KaoStore::appendAll(const QStringList &texts)
{
    if (m_failNext) {
        m_failNext = false;
        throw std::bad_alloc();
    }
    if (texts.size() > maxSlots - m_texts.size())
        throw std::bad_alloc();
    const qint32 first = qint32(m_texts.size());
    if (m_texts.isEmpty())
        m_texts = texts; // shares the list: no copy of a million texts at start-up
    else
        m_texts.append(texts);
    return first;
}

QString kaoLabel(const QString &text)
{
    // Fewer code units than the limit means fewer code points: hand back the same string.
    if (text.size() <= labelLength)
        return text;
    const QChar *const begin = text.constData();
    const QChar *const end = begin + text.size();
    const QChar *p = begin;
    for (qsizetype count = 0; count < labelLength && p != end; ++count) {
        if (p->isHighSurrogate() && p + 1 != end && p[1].isLowSurrogate())
            p += 2;
        else
            ++p;
    }
    if (p == end)
        return text;
    return text.left(p - begin);
}

QStringList kaoLabels(const QStringList &texts)
{
    QStringList labels = texts;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        if (text.size() <= labelLength)
            continue;
        QString label = kaoLabel(text);
        if (label.size() != text.size())
            labels[i] = std::move(label); // the first one detaches the list
    }
    return labels;
}

} // namespace core
