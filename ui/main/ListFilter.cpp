/*
 * Turns the text typed into the list into a set of visible rows and a status text. Each change of
 * the typed text is folded and compared with the text of the last search; a new one is searched
 * for and its first match selected, an empty one brings all rows back. Text still being composed
 * in an input method appears in the status but does not filter yet.
 */
#include "ui/main/ListFilter.h"

#include "core/KaoSearch.h"
#include "platform/ListBox.h"
#include "platform/MouseEvents.h"
#include "ui/main/KaoCatalogue.h"
#include "ui/main/MainControls.h"

#include <QLabel>

namespace {
const QString kNoReorder = QStringLiteral("絞り込み中は並べ替えできません（Escで絞り込みを解除）");
} // namespace

ListFilter::ListFilter(MainControls &controls, const KaoCatalogue &catalogue)
    : m_controls(controls),
      m_catalogue(catalogue)
{
    platform::ListBox *list = controls.lstmain;
    QObject::connect(list, &platform::ListBox::FilterTyped, list, [this] { typed(); });
    QObject::connect(list, &platform::ListBox::VisibleRowsChanged, list, [this] {
        // Without a filter the status line may hold another hint, which a change of rows must not
        // wipe.
        if (isActive())
            showStatus();
    });
}

bool ListFilter::isActive() const
{
    const platform::ListBox &list = *m_controls.lstmain;
    return !list.FilterText().isEmpty() || !list.FilterPreedit().isEmpty();
}

void ListFilter::typed()
{
    platform::ListBox &list = *m_controls.lstmain;
    const QString needle = core::foldedForSearch(list.FilterText());
    if (needle.isEmpty()) {
        if (list.isFiltered()) {
            list.showAll();
            // A match still selected stays so. Otherwise the earlier entry is looked up by store
            // index, since its position may have changed; indexOf gives -1 if it has been deleted.
            if (list.ListIndex() < 0 && m_selectedBefore) {
                const int at = int(list.AllItemData().indexOf(*m_selectedBefore));
                if (at >= 0)
                    list.setListIndex(at);
            }
        }
        m_foundWith.clear();
        m_selectedBefore.reset();
        showStatus();
        return;
    }
    // A change that folding evens out leaves the rows and the user's selection alone.
    if (needle != m_foundWith) {
        // Taken only as filtering starts; on a refinement the selection is already a match, not
        // the user's own earlier choice.
        if (!list.isFiltered()) {
            const int selected = list.ListIndex();
            m_selectedBefore =
                    selected < 0 ? std::nullopt : std::optional<qint32>(list.ItemData(selected));
        }
        // A longer filter holding the last one can only narrow its matches (the rows in view,
        // new entries among them, are all there is to look at).
        const bool narrows = list.isFiltered() && needle.contains(m_foundWith);
        // After "ab", the text "abc" is looked for in the shown rows only, but "ac" in the whole
        // list.
        std::vector<qint32> found = core::findTexts(m_catalogue.textsInListOrder(), needle,
                                                    narrows ? &list.shownPositions() : nullptr);
        // Read before found is moved away; -1 leaves nothing selected when there is no match.
        const int first = found.empty() ? -1 : found.front();
        list.showOnly(std::move(found));
        m_foundWith = needle;
        list.setListIndex(first);
    }
    showStatus();
}

QString ListFilter::filterStatus() const
{
    const platform::ListBox &list = *m_controls.lstmain;
    return QStringLiteral("絞り込み: %1%2　%3 件")
            .arg(list.FilterText(), list.FilterPreedit())
            .arg(list.visibleRowCount());
}

void ListFilter::showStatus()
{
    const QString status = isActive() ? filterStatus() : QString();
    m_controls.lblHelp->setText(status);
    m_controls.lstmain->setAccessibleDescription(status);
}

std::optional<QString> ListFilter::listStatus(int buttons) const
{
    // With only composed text no row is hidden yet, so dragging still works and the drag notice
    // would be wrong.
    if (!m_controls.lstmain->isFiltered())
        return isActive() ? std::optional<QString>(filterStatus()) : std::nullopt;
    return buttons & platform::vbLeftButton ? kNoReorder : filterStatus();
}

void ListFilter::listPressed(int button)
{
    // Goes with ListReorder::mouseDown, which grabs nothing while the list is filtered.
    if (button == platform::vbLeftButton && m_controls.lstmain->isFiltered())
        m_controls.lblHelp->setText(kNoReorder);
}
