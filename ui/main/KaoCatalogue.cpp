/*
 * Ties the rows of the list box to the texts in the store: a row's item data is the index of its
 * text there, so reading and replacing go from row to item data to store. New entries enter both
 * sides, singly through addEntry or as a whole pack through appendEntries. Running out of memory
 * while the store grows ends the program.
 */
#include "ui/main/KaoCatalogue.h"

#include "core/KaoStore.h"
#include "core/TextPack.h"
#include "platform/ListBox.h"
#include "platform/ListRows.h"
#include "platform/Services.h"

#include <QVector>
#include <cstdlib>
#include <new>

namespace {
// The run-time error number and description of running out of memory.
constexpr int kOutOfMemoryNumber = 7;
const QString kOutOfMemoryText = QStringLiteral("メモリが不足しています。");

// The labels of the data file's entries, made from the texts when a row is drawn.
class PackLabels final : public platform::ListLabels
{
public:
    // Shares ownership of the pack, because labels are still asked for when rows are drawn, after
    // appendEntries has returned.
    explicit PackLabels(std::shared_ptr<const core::TextPack> texts) : m_texts(std::move(texts)) { }
    qsizetype size() const override { return m_texts->size(); }
    QString label(qsizetype i) const override { return core::kaoLabel(m_texts->at(i)); }

private:
    std::shared_ptr<const core::TextPack> m_texts;
};

} // namespace

void KaoCatalogue::fatalOutOfMemory()
{
    auto &s = m_services;
    s.msgBox(nullptr, QString::number(kOutOfMemoryNumber) + QLatin1Char(':') + kOutOfMemoryText,
             platform::vbCritical, QStringLiteral("System Error"));
    s.endProgramNow(1);
    std::abort(); // not reached: endProgramNow does not return
}

qint32 KaoCatalogue::fncAddKaoData(const QString &text)
{
    try {
        return m_store.append(text);
    } catch (const std::bad_alloc &) {
        // Does not return, so no path leaves this function without an index.
        fatalOutOfMemory();
    }
}

void KaoCatalogue::addEntry(const QString &text, int position)
{
    m_list.AddItem(core::kaoLabel(text), position);
    const qint32 index = fncAddKaoData(text);
    // NewIndex names the row added last, so no other row may be added between AddItem and this
    // line.
    m_list.setItemData(m_list.NewIndex(), index);
}

void KaoCatalogue::appendEntries(const std::shared_ptr<const core::TextPack> &texts)
{
    if (!texts || texts->isEmpty())
        return;
    try {
        // The store comes first, because the rows need the index it gives to the pack's first
        // text.
        const qint32 first = m_store.appendPack(texts);
        m_list.AddItems(std::make_shared<PackLabels>(texts), first);
    } catch (const std::bad_alloc &) {
        fatalOutOfMemory();
    }
}

QString KaoCatalogue::textAt(int listIndex) const
{
    return m_store.text(m_list.ItemData(listIndex));
}

QStringView KaoCatalogue::viewAt(int listIndex) const
{
    return m_store.view(m_list.ItemData(listIndex));
}

void KaoCatalogue::replaceText(int listIndex, const QString &text)
{
    m_store.replace(m_list.ItemData(listIndex), text);
}

QStringView ListOrderTexts::at(qsizetype i) const
{
    // The slots are the rows' item data in list order: with slots 4, 0, 2, position 1 gives the
    // store's text 0.
    return m_store.view(m_slots.at(i));
}

ListOrderTexts KaoCatalogue::textsInListOrder() const
{
    return ListOrderTexts(m_list.AllItemData(), m_store);
}
