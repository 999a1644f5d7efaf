#pragma once

// Moving an entry inside the list with the left button: the press records the origin, the drag
// shows the drag cursor while the selection is away from it, the release moves the entry to the
// item selected at that moment. Only the list's order changes; every item keeps its store index.
// Alt+Up / Alt+Down move the selected entry one place the same way, for users who cannot drag.
// Nothing moves while a filter hides entries.

#include <QtGlobal>

namespace platform {
class ListBox;
}

class ListReorder final
{
public:
    explicit ListReorder(platform::ListBox &list) : m_list(list) { }

    // x, y: the press in the list's own twips.
    void mouseDown(int button, float x, float y);
    void mouseMove(int buttons);
    void mouseUp(int button);
    // Moves the selected entry `step` places (-1 up, +1 down) as a drag onto that item would;
    // nothing at either end of the list or without a selection.
    void moveSelected(int step);

    qint32 iDragFrom = 0;

private:
    void move(int from, int to);

    platform::ListBox &m_list;
};
