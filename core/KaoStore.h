#pragma once

// The entry store: texts indexed from 0, one slot per append, never removed or reused within a
// run. A deleted entry's slot holds the empty string. The data file's entries stay in the pack
// they were read into (the first slots); later texts and replacements are strings of their own.

#include "core/TextPack.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <limits>
#include <memory>

namespace core {

class KaoStore
{
public:
    // At most `slotLimit` slots: a store index is 32 bits wide, so no more can be handed out.
    explicit KaoStore(qint32 slotLimit = std::numeric_limits<qint32>::max())
        : m_slotLimit(slotLimit)
    { }

    // Appends `text` and returns its store index. Throws std::bad_alloc when the store cannot
    // grow, memory or slots being used up (the caller treats that as fatal).
    qint32 append(const QString &text);
    // Appends the texts of a pack in order (the data file's entries); into an empty store the
    // pack itself is kept, shared, never copied. Returns the index of the first.
    qint32 appendPack(const std::shared_ptr<const TextPack> &pack);

    QString text(qint32 index) const { return view(index).toString(); }
    // The text without a copy, valid until its slot is replaced or the store is gone. Safe from
    // several threads at once while the store does not change.
    QStringView view(qint32 index) const;
    void replace(qint32 index, const QString &text);
    // Number of slots; the highest index plus 1.
    qint32 size() const { return m_packSize + qint32(m_texts.size()); }
    bool isCreated() const { return size() > 0; }

private:
    void checkRoomFor(qsizetype more);

    std::shared_ptr<const TextPack> m_pack; // slots [0, m_packSize)
    qint32 m_packSize = 0;
    QHash<qint32, QString> m_replacedInPack;
    QStringList m_texts; // slots from m_packSize on
    qint32 m_slotLimit;
};

// The label of an entry: its first 100 characters (code points, so no surrogate pair is split),
// line breaks included; the whole text when shorter.
QString kaoLabel(const QString &text);
QString kaoLabel(QStringView text);

} // namespace core
