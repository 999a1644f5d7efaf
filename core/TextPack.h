#pragma once

// Many texts held compactly: their UTF-16 code units one after another in a few large parts,
// with the end of each text, instead of one string (one allocation, its header and its list
// slot) per text. A million entries of the data file take 42 MB this way against some 110 MB as
// strings, are decoded without an allocation each and are freed at once. Read-only once built.

#include "core/UnitBuffer.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace core {

class TextPack
{
public:
    // The texts of one piece of input, built by one thread.
    class Part
    {
    public:
        // Appends one text.
        void add(QStringView text);
        // Room for a text of up to `units` units at the end: write the text there, then
        // endText with where it ends. Nothing is added until then.
        char16_t *textRoom(qsizetype units);
        void endText(const char16_t *end);
        // Empties the part, keeping its memory for the next texts.
        void clear();
        // The texts in memory just what they take, this part left empty: a small part is
        // copied and keeps its memory for the next texts, a large one is handed over whole and
        // shrunk where it stands (a huge entry is never held twice).
        Part takeFitted();
        qsizetype size() const { return qsizetype(m_ends.size()); }
        qsizetype units() const { return m_units.size(); }
        qsizetype largestUnits() const;
        QStringView at(qsizetype i) const
        {
            const quint32 begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
            return QStringView(m_units.data() + begin, qsizetype(m_ends[size_t(i)] - begin));
        }

    private:
        UnitBuffer m_units;
        std::vector<quint32> m_ends; // a part stays well below 4 G units
    };

    TextPack() = default;
    // The parts' texts in order.
    explicit TextPack(std::vector<Part> parts);

    qsizetype size() const { return m_firsts.empty() ? 0 : m_firsts.back(); }
    bool isEmpty() const { return size() == 0; }
    QStringView at(qsizetype i) const;
    QStringList toStringList() const;

private:
    std::vector<Part> m_parts;
    std::vector<qsizetype> m_firsts; // index of each part's first text; one more at the end
};

} // namespace core
