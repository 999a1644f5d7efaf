#pragma once

// The entry store: texts indexed from 0, one slot per append, never removed or reused within a
// run. A deleted entry's slot holds the empty string.

#include <QString>
#include <QStringList>

namespace core {

class KaoStore
{
public:
    // Appends `text` and returns its store index. Throws std::bad_alloc when the store cannot
    // grow (the caller treats that as fatal).
    qint32 append(const QString &text);
    // Appends many texts in order (reading the data file); returns the index of the first.
    qint32 appendAll(const QStringList &texts);

    const QString &text(qint32 index) const { return m_texts.at(index); }
    // All slots in index order (shared, not copied).
    const QStringList &texts() const { return m_texts; }
    void replace(qint32 index, const QString &text) { m_texts[index] = text; }
    // Number of slots; the highest index plus 1.
    qint32 size() const { return qint32(m_texts.size()); }
    bool isCreated() const { return !m_texts.isEmpty(); }

    // Test seam: the next append throws std::bad_alloc as if memory had run out.
    void failNextAppendForTest() { m_failNext = true; }

private:
    QStringList m_texts;
    bool m_failNext = false;
};

// The label of an entry: its first 100 characters (code points, so no surrogate pair is split),
// line breaks included; the whole text when shorter.
QString kaoLabel(const QString &text);
// The labels of many texts, in order. Where every text is its own label (the usual case: no text
// longer than the label), the list of texts itself, shared.
QStringList kaoLabels(const QStringList &texts);

} // namespace core
