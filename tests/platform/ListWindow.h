#pragma once

// A shown window holding one list, for the list control's tests.

#include "platform/ListBox.h"

#include <QTest>
#include <QVector>
#include <QWidget>
#include <QWindow>

// A shown window holding a list of the given labels (item data 100 + index).
struct ListWindow
{
    QWidget top;
    platform::ListBox *list;
    explicit ListWindow(const QStringList &labels)
    {
        top.resize(320, 400);
        list = new platform::ListBox(QStringLiteral("lstmain"), &top);
        list->setGeometry(10, 10, 200, 300);
        QVector<qint32> data;
        for (int i = 0; i < labels.size(); ++i)
            data.append(100 + i);
        list->AddItems(labels, data);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
    }
    QWindow *window() const { return top.windowHandle(); }
    // The centre of item i, in window coordinates.
    QPoint itemPos(int i) const
    {
        return list->viewport()->mapTo(&top, list->visualRect(list->model()->index(i, 0)).center());
    }
    // A point of the viewport below the last item.
    QPoint emptyPos() const
    {
        return list->viewport()->mapTo(&top, QPoint(20, list->viewport()->height() - 5));
    }
    // The centre of the row in view at `row`, in the viewport.
    QPoint rowCentre(int row) const
    {
        const int h = list->rowHeight();
        return {20, row * h + h / 2};
    }
    // The whole-list positions of the rows in view, in order.
    QList<int> visiblePositions() const
    {
        QList<int> out;
        for (int r = 0; r < list->visibleRowCount(); ++r)
            out.append(list->positionOfVisibleRow(r));
        return out;
    }
    QStringList labels() const
    {
        QStringList out;
        for (int i = 0; i < list->ListCount(); ++i)
            out.append(list->List(i));
        return out;
    }
};
