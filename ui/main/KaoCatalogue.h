#pragma once

// The entries as the main window holds them: the list lstmain is the index and the order (each
// item shows a label and carries a store index as item data), the store sKaoData holds the texts.
// Every access to an entry's text goes through the item data.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

namespace core {
class KaoStore;
class TextPack;
} // namespace core
namespace platform {
class ListBox;
}

class KaoCatalogue final
{
public:
    KaoCatalogue(platform::ListBox &list, core::KaoStore &store) : m_list(list), m_store(store) { }

    // Appends a text to the store and returns its index. Running out of memory here is fatal:
    // the "System Error" box, then the program ends at once, writing no file.
    qint32 fncAddKaoData(const QString &text);

    // Inserts the text's label at `position` (-1: at the end), appends the text to the store and
    // sets the new item's store index. Selects nothing (callers select afterwards).
    void addEntry(const QString &text, int position);
    // The data file's entries, appended in file order; the list draws its labels from them.
    void appendEntries(const std::shared_ptr<const core::TextPack> &texts);

    QString textAt(int listIndex) const;
    void replaceText(int listIndex, const QString &text);
    // The texts of all items, in list order (what the data file gets); valid until the next
    // change.
    std::vector<QStringView> textsInListOrder() const;

private:
    [[noreturn]] void fatalOutOfMemory();

    platform::ListBox &m_list;
    core::KaoStore &m_store;
};
