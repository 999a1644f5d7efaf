/*
 * Keeps the shown positions in ascending order, a position's index being its view row, so lookups
 * are binary searches. While everything is shown the vector stays empty and a position is its own
 * row. List changes must be reported through inserted and removed, or the later positions no
 * longer match their items.
 */
#include "platform/VisibleRows.h"

#include <algorithm>

namespace platform {

void VisibleRows::showAll()
{
    m_all = true;
    // Swapping with a temporary releases the memory, which clear() would keep.
    std::vector<qint32>().swap(m_shown);
}

void VisibleRows::showOnly(std::vector<qint32> positions)
{
    m_all = false;
    m_shown = std::move(positions);
}

bool VisibleRows::reveal(qint32 position)
{
    if (m_all)
        return false;
    const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), position);
    if (at != m_shown.end() && *at == position)
        return false;
    m_shown.insert(at, position);
    return true;
}

qsizetype VisibleRows::rowOf(qint32 position) const
{
    if (m_all)
        return position;
    const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), position);
    return at != m_shown.end() && *at == position ? at - m_shown.begin() : -1;
}

qsizetype VisibleRows::rowAtOrAfter(qint32 position, qsizetype total) const
{
    if (m_all)
        return std::clamp<qsizetype>(position, 0, total);
    return std::lower_bound(m_shown.begin(), m_shown.end(), position) - m_shown.begin();
}

void VisibleRows::inserted(qint32 first, qint32 n)
{
    if (m_all || n <= 0)
        return;
    const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), first);
    for (auto it = at; it != m_shown.end(); ++it)
        *it += n;
    // With 2, 5, 8 shown, inserted(5, 2) first makes 2, 7, 10, then 2, 5, 6, 7, 10.
    const auto from = m_shown.insert(at, size_t(n), 0);
    for (qint32 k = 0; k < n; ++k)
        from[k] = first + k;
}

void VisibleRows::removed(qint32 first, qint32 n)
{
    if (m_all || n <= 0)
        return;
    const auto begin = std::lower_bound(m_shown.begin(), m_shown.end(), first);
    const auto end = std::lower_bound(begin, m_shown.end(), first + n);
    // Shifted before the erase, which invalidates these iterators.
    for (auto it = end; it != m_shown.end(); ++it)
        *it -= n;
    m_shown.erase(begin, end);
}

} // namespace platform
