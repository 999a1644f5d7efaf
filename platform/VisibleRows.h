#pragma once

// Which items of a list are in view, in list order: all of them, or only those at chosen
// positions (a filter). Items inserted while a filter is shown are shown, so that a new entry is
// seen where it went; positions follow inserts and removals. Each view row has one list position;
// a shown subset costs 4 bytes an item.

#include <QtGlobal>
#include <vector>

namespace platform {

class VisibleRows final
{
public:
    bool isAll() const { return m_all; }
    void showAll();
    // `positions` ascending, without repeats.
    void showOnly(std::vector<qint32> positions);
    // Adds a hidden position to the shown ones; true when it was hidden.
    bool reveal(qint32 position);

    qsizetype count(qsizetype total) const { return m_all ? total : qsizetype(m_shown.size()); }
    qint32 position(qsizetype row) const { return m_all ? qint32(row) : m_shown[size_t(row)]; }
    // The row that shows `position`, or -1 when it is hidden.
    qsizetype rowOf(qint32 position) const;
    // The first row showing `position` or a later one (the row count when there is none).
    qsizetype rowAtOrAfter(qint32 position, qsizetype total) const;
    // The shown positions while filtered (empty when all are shown).
    const std::vector<qint32> &shown() const { return m_shown; }

    // Items [first, first + n) were inserted / removed.
    void inserted(qint32 first, qint32 n);
    void removed(qint32 first, qint32 n);

private:
    bool m_all = true;
    std::vector<qint32> m_shown;
};

} // namespace platform
