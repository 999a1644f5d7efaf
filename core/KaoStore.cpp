/*
 * Slots below m_packSize are read from the adopted pack unless m_replacedInPack overrides them;
 * later slots live in m_texts, offset by m_packSize. Both append paths check the slot limit before
 * changing anything, so exceeding it leaves the store as it was. Labels are cut by code point.
 */
#include "core/KaoStore.h"

#include <new>

namespace core {

namespace {

constexpr qsizetype labelLength = 100;

// Where the label of `text` ends: after its first labelLength code points.
qsizetype labelEnd(QStringView text)
{
    const QChar *const begin = text.data();
    const QChar *const end = begin + text.size();
    const QChar *p = begin;
    for (qsizetype count = 0; count < labelLength && p != end; ++count) {
        // An unpaired surrogate counts as one character.
        if (p->isHighSurrogate() && p + 1 != end && p[1].isLowSurrogate())
            p += 2;
        else
            ++p;
    }
    return p - begin;
}

} // namespace

void KaoStore::checkRoomFor(qsizetype more)
{
    // Subtracting avoids an overflowing sum: with a limit of 10 and 8 slots used, 2 more pass and
    // 3 throw.
    if (more > m_slotLimit - size())
        throw std::bad_alloc();
}

qint32 KaoStore::append(const QString &text)
{
    checkRoomFor(1);
    m_texts.append(text);
    return size() - 1;
}

qint32 KaoStore::appendPack(const std::shared_ptr<const TextPack> &pack)
{
    const qsizetype n = pack ? pack->size() : 0;
    checkRoomFor(n);
    const qint32 first = size();
    // Pack slots must start at index 0, so a pack arriving later is copied text by text.
    if (first == 0 && !m_pack) {
        m_pack = pack;
        m_packSize = qint32(n);
        return first;
    }
    m_texts.reserve(m_texts.size() + n);
    for (qsizetype i = 0; i < n; ++i)
        m_texts.append(pack->at(i).toString());
    return first;
}

QStringView KaoStore::view(qint32 index) const
{
    if (index >= m_packSize)
        return m_texts.at(index - m_packSize);
    if (!m_replacedInPack.isEmpty()) {
        const auto it = m_replacedInPack.constFind(index);
        if (it != m_replacedInPack.constEnd())
            return *it;
    }
    return m_pack->at(index);
}

void KaoStore::replace(qint32 index, const QString &text)
{
    if (index >= m_packSize)
        m_texts[index - m_packSize] = text;
    else
        m_replacedInPack.insert(index, text);
}

QString kaoLabel(const QString &text)
{
    // Fewer code units than the limit means fewer code points: hand back the same string.
    if (text.size() <= labelLength)
        return text;
    const qsizetype end = labelEnd(text);
    // Over 100 units can still be under 100 code points: 60 surrogate pairs give end 120, the
    // whole text.
    return end == text.size() ? text : text.left(end);
}

QString kaoLabel(QStringView text)
{
    return text.first(text.size() <= labelLength ? text.size() : labelEnd(text)).toString();
}

} // namespace core
