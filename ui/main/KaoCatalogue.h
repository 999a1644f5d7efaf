#pragma once

// The entries as the main window holds them: the list lstmain is the index and the order (each
// item shows a label and carries a store index as item data), the store sKaoData holds the texts.
// Every access to an entry's text goes through the item data.

#include "core/TextSequence.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace core {
class KaoStore;
class TextPack;
} // namespace core
namespace platform {
class ListBox;
class Services;
} // namespace platform

// The texts of the list's items in list order, as the store holds them.
class ListOrderTexts final : public core::TextSequence
{
public:
    ListOrderTexts(QVector<qint32> slots, const core::KaoStore &store)
        : m_slots(std::move(slots)),
          m_store(store)
    { }
    qsizetype size() const override { return m_slots.size(); }
    QStringView at(qsizetype i) const override;

private:
    QVector<qint32> m_slots;
    const core::KaoStore &m_store;
};

class KaoCatalogue final
{
public:
    KaoCatalogue(platform::Services &services, platform::ListBox &list, core::KaoStore &store)
        : m_services(services),
          m_list(list),
          m_store(store)
    { }

    // Appends a text to the store and returns its index. Running out of memory here is fatal:
    // the "System Error" box, then the program ends at once, writing no file.
    qint32 fncAddKaoData(const QString &text);

    // Inserts the text's label at `position` (-1: at the end), appends the text to the store and
    // sets the new item's store index. Selects nothing (callers select afterwards).
    void addEntry(const QString &text, int position);
    // The data file's entries, appended in file order; the list draws its labels from them.
    void appendEntries(const std::shared_ptr<const core::TextPack> &texts);

    QString textAt(int listIndex) const;
    // The text itself, valid until the store next changes.
    QStringView viewAt(int listIndex) const;
    void replaceText(int listIndex, const QString &text);
    // The texts of all items, in list order (what the data file gets); valid until the next
    // change.
    ListOrderTexts textsInListOrder() const;

private:
    [[noreturn]] void fatalOutOfMemory();

    platform::Services &m_services;
    platform::ListBox &m_list;
    core::KaoStore &m_store;
};
