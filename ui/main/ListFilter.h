#pragma once

// Finding entries by typing into the list: the list gathers the typed text, this narrows the
// rows in view to the entries whose whole text holds it (folded as core's search folds) and
// selects the first match; Esc shows every entry again with the selection kept. A filter only
// hides rows: the commands keep working on whole-list positions and the data file is written
// from the whole list. While a filter is shown the status line and the list's accessible
// description tell the typed text and how many entries are in view.

#include <QString>
#include <optional>

class KaoCatalogue;
struct MainControls;

class ListFilter final
{
public:
    ListFilter(MainControls &controls, const KaoCatalogue &catalogue);

    bool isActive() const;
    // What the status line shows for the list while a filter is active: the filter, or while
    // the left button is held why no entry is dragged.
    std::optional<QString> listStatus(int buttons) const;
    // A press in the list: a left press while filtered says that no entry is dragged.
    void listPressed(int button);

private:
    void typed();
    void showStatus();
    QString filterStatus() const;

    MainControls &m_controls;
    const KaoCatalogue &m_catalogue;
    // The folded text the rows in view were found with (empty while every row is shown).
    QString m_foundWith;
    // The entry selected when the filter began, by store index: Esc selects it again when no
    // match was left selected.
    std::optional<qint32> m_selectedBefore;
};
