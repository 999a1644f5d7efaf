#include "core/TextPack.h"

#include <algorithm>
#include <limits>
#include <new>

namespace core {

void TextPack::Part::add(QStringView text)
{
    endText(std::copy(text.utf16(), text.utf16() + text.size(), textRoom(text.size())));
}

char16_t *TextPack::Part::textRoom(qsizetype units)
{
    // The ends are 32 bits wide: a part that would outgrow them cannot be held.
    if (units > qsizetype(std::numeric_limits<quint32>::max()) - m_units.size())
        throw std::bad_alloc();
    return m_units.room(units);
}

void TextPack::Part::endText(const char16_t *end)
{
    m_units.setSize(end - m_units.data());
    m_ends.push_back(quint32(m_units.size()));
}

qsizetype TextPack::Part::largestUnits() const
{
    qsizetype largest = 0;
    quint32 begin = 0;
    for (const quint32 end : m_ends) {
        largest = qMax<qsizetype>(largest, end - begin);
        begin = end;
    }
    return largest;
}

void TextPack::Part::clear()
{
    m_units.clear();
    m_ends.clear();
}

TextPack::Part TextPack::Part::takeFitted()
{
    // Above this a part is more than any piece of a data file read in pieces holds: an entry
    // that large is handed over rather than copied.
    constexpr qsizetype largeUnits = qsizetype(8) << 20;
    Part out;
    if (m_units.size() <= largeUnits) {
        out = *this;
        out.m_ends.shrink_to_fit();
        clear();
        return out;
    }
    out.m_units = std::move(m_units);
    out.m_ends = std::move(m_ends);
    out.m_units.shrinkToFit();
    out.m_ends.shrink_to_fit();
    clear();
    return out;
}

TextPack::TextPack(std::vector<Part> parts)
{
    m_firsts.reserve(parts.size() + 1);
    m_firsts.push_back(0);
    for (Part &part : parts) {
        if (part.size() == 0)
            continue;
        m_firsts.push_back(m_firsts.back() + part.size());
        m_parts.push_back(std::move(part));
    }
}

QStringView TextPack::at(qsizetype i) const
{
    // The last part whose first text is at or before i.
    const auto it = std::upper_bound(m_firsts.begin(), m_firsts.end(), i) - 1;
    const size_t part = size_t(it - m_firsts.begin());
    return m_parts[part].at(i - *it);
}

QStringList TextPack::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (const Part &part : m_parts)
        for (qsizetype i = 0; i < part.size(); ++i)
            out.append(part.at(i).toString());
    return out;
}

} // namespace core
