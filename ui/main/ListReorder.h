#pragma once

// Moving an entry inside the list with the left button: the press records the origin, the drag
// shows the drag cursor while the selection is away from it, the release moves the entry to the
// item selected at that moment. Only the list's order changes; every item keeps its store index.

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

    qint32 iDragFrom = 0;

private:
    platform::ListBox &m_list;
};
