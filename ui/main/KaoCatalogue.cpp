#include "ui/main/KaoCatalogue.h"

#include "core/KaoStore.h"
#include "platform/ListBox.h"
#include "platform/Services.h"

#include <QVector>
#include <cstdlib>
#include <new>

namespace {
// The run-time error number and description of running out of memory.
constexpr int kOutOfMemoryNumber = 7;
const QString kOutOfMemoryText = QStringLiteral("メモリが不足しています。");
} // namespace

void KaoCatalogue::fatalOutOfMemory()
{
    auto &s = platform::services();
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
        fatalOutOfMemory();
    }
}

void KaoCatalogue::addEntry(const QString &text, int position)
{
    m_list.AddItem(core::kaoLabel(text), position);
    const qint32 index = fncAddKaoData(text);
    m_list.setItemData(m_list.NewIndex(), index);
}

void KaoCatalogue::appendEntries(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    try {
        // Mostly the texts themselves: the list, the store and the labels then share one list.
        const QStringList labels = core::kaoLabels(texts);
        const qint32 first = m_store.appendAll(texts);
        QVector<qint32> indexes(texts.size());
        for (qsizetype i = 0; i < indexes.size(); ++i)
            indexes[i] = first + qint32(i);
        m_list.AddItems(labels, indexes);
    } catch (const std::bad_alloc &) {
        fatalOutOfMemory();
    }
}

QString KaoCatalogue::textAt(int listIndex) const
{
    return m_store.text(m_list.ItemData(listIndex));
}

void KaoCatalogue::replaceText(int listIndex, const QString &text)
{
    m_store.replace(m_list.ItemData(listIndex), text);
}

QStringList KaoCatalogue::textsInListOrder() const
{
    const int n = m_list.ListCount();
    // As read from the data file and until an entry is added, deleted or moved, item i holds
    // slot i of a store of n slots: the store's own list is the answer.
    bool inStoreOrder = m_store.size() == n;
    for (int i = 0; inStoreOrder && i < n; ++i)
        inStoreOrder = m_list.ItemData(i) == i;
    if (inStoreOrder)
        return m_store.texts();
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(textAt(i));
    return out;
}
