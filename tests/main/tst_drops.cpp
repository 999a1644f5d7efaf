// Text dropped on the list and the sub-window, and reordering the list by dragging.

#include "tests/main/MainTestSupport.h"

#include "platform/ListBox.h"
#include "platform/TextBox.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QWindow>
#include <QtTest>

namespace {

// Data that claims text but whose text cannot be read.
class UnreadableText final : public QMimeData
{
public:
    // Both overrides name plain text as the sole format, so a check made before reading the data
    // accepts this object.
    bool hasFormat(const QString &mime) const override
    {
        return mime == QLatin1String("text/plain");
    }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    // The invalid QVariant makes QMimeData::text() return a null string. That is what sets a
    // failed read apart from a drop of empty text, which is non-null.
    QVariant retrieveData(const QString &, QMetaType) const override { return {}; }
};

// Builds the data for one drop from a kind name; `text` is used by the "text" kind alone. The
// caller owns the result and passes a raw pointer on, so it has to keep the unique_ptr until the
// drop has been handled.
std::unique_ptr<QMimeData> mimeFor(const QString &kind, const QString &text)
{
    if (kind == QLatin1String("unreadable"))
        return std::make_unique<UnreadableText>();
    auto m = std::make_unique<QMimeData>();
    // Data rows write "no characters" as QString(), which is null. Turning it into "" here keeps
    // those rows apart from the unreadable kind.
    if (kind == QLatin1String("text"))
        m->setText(text.isNull() ? QStringLiteral("") : text); // a null text reads as a failure
    else if (kind == QLatin1String("file"))
        m->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
    else if (kind == QLatin1String("picture"))
        m->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    return m;
}

// A move with the left button held.
void leftHeldMove(QWidget *vp, const QPoint &pos)
{
    // The event is built by hand so that its two button arguments differ: no button changed state
    // in this move, yet the left one is down. sendEvent delivers it at once, so callers can check
    // the result on their next line.
    QMouseEvent e(QEvent::MouseMove, pos, vp->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
}

// The letters stand at positions 0 to 4, and the row numbers in the tests below count on that.
const QStringList abcde{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                        QStringLiteral("D"), QStringLiteral("E")};

} // namespace

// A slot ending in _data fills a table, and the slot of the same name without the suffix runs once
// per row. Tests share no window or file state: each starts its own MainRun, so they can run
// singly and in any order.
class tst_Drops : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dragOverOffersCopyForTextOnly_data();
    void dragOverOffersCopyForTextOnly();
    void dropOnTheListAddsAtTheSelection_data();
    void dropOnTheListAddsAtTheSelection();
    void dropOnTheSubWindowInsertsAtTheCaret_data();
    void dropOnTheSubWindowInsertsAtTheCaret();
    void unreadableDropChangesNothing_data();
    void unreadableDropChangesNothing();
    void reorder_data();
    void reorder();
    void reorderPointerAwayAndBack();
    void reorderIgnoresOtherButtons();
    void reorderAfterTheListChangedUnderTheDrag();
    void pressUnderTheLastEntryMovesNothing();
};

void tst_Drops::dragOverOffersCopyForTextOnly_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("copy");
    // Two targets times three kinds gives six rows. The target strings are object names, looked up
    // by the test with findChild.
    for (const char *target : {"lstmain", "txtSub"}) {
        QTest::addRow("%s: text", target)
                << QString::fromLatin1(target) << QStringLiteral("text") << true;
        QTest::addRow("%s: a file", target)
                << QString::fromLatin1(target) << QStringLiteral("file") << false;
        QTest::addRow("%s: a picture", target)
                << QString::fromLatin1(target) << QStringLiteral("picture") << false;
    }
}

void tst_Drops::dragOverOffersCopyForTextOnly()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(bool, copy);
    MainRun run;
    frmMain &w = startWith(run, abcde);
    if (target == QLatin1String("txtSub"))
        w.layout().toggleSubWindow();
    // Both controls are scroll areas, so one lookup by object name serves either. Drag events go
    // to the viewport, the child widget that covers the scrolled area.
    auto *control = w.findChild<QAbstractScrollArea *>(target);
    const auto data = mimeFor(kind, QStringLiteral("x"));
    QCOMPARE(dragOver(control->viewport(), QPoint(5, 5), data.get()), copy);
    // The drop is sent even when the drag was refused, so the drop handling has to turn down files
    // and pictures by itself too.
    dropOn(control->viewport(), QPoint(5, 5), data.get());
    // For text only the offer is checked here; the tests below cover where the text goes. After a
    // refused drop the sub-window still shows A, the entry selected at start-up.
    if (!copy) {
        QCOMPARE(listLabels(w.controls().lstmain), abcde);
        QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("A"));
    }
}

void tst_Drops::dropOnTheListAddsAtTheSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    const QString t = QStringLiteral("(ﾟ∀ﾟ)");
    QTest::newRow("index 3 selected") << 3 << t << 3;
    QTest::newRow("nothing selected: at 0, selected") << -1 << t << 0;
    // The drop is released over position 4 while position 0 is selected. The entry is expected at
    // 0, so the selection decides the place and not the pointer.
    QTest::newRow("first selected, released over the last item") << 0 << t << 0;
    QTest::newRow("several lines") << 1 << QStringLiteral("a\r\nb\r\nc") << 1;
    QTest::newRow("no characters") << 2 << QString() << 2;
    // One character over the label limit: the list shows 100 characters, while the sub-window and
    // the data file hold all 101.
    QTest::newRow("more than 100 characters") << 0 << QStringLiteral("x").repeated(101) << 0;
}

void tst_Drops::dropOnTheListAddsAtTheSelection()
{
    QFETCH(int, selected);
    QFETCH(QString, text);
    QFETCH(int, at);
    MainRun run;
    frmMain &w = startWith(run, abcde);
    platform::ListBox *list = w.controls().lstmain;
    list->setListIndex(selected);
    const auto data = mimeFor(QStringLiteral("text"), text);
    dropOn(list->viewport(), rowCenter(list, 4), data.get());
    QCOMPARE(list->ListCount(), 6);
    QCOMPARE(list->List(at), text.left(100));
    QCOMPARE(list->ListIndex(), at);
    QCOMPARE(w.controls().txtSub->Text(), text);
    // The entry that stood at the insertion place moves down by one. With 3 selected, the new text
    // is at 3 and D goes from 3 to 4.
    QCOMPARE(list->List(at + 1), abcde.at(at));
    QVERIFY(run.fake->msgBoxes.isEmpty());
    run.close();
    QStringList expected = abcde;
    // The whole text is expected in the file, not the label cut to 100 characters, and line breaks
    // inside an entry are part of it.
    expected.insert(at, text);
    QCOMPARE(run.read("kao.txt"), kaoBytes(expected));
}

void tst_Drops::dropOnTheSubWindowInsertsAtTheCaret_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("result");
    QTest::newRow("caret at 5") << 5 << 0 << QStringLiteral("++") << QStringLiteral("01234++56789");
    // Start 2 and length 5 select "23456". The dropped "++" goes in at 2 and the selected
    // characters stay, giving 01++23456789.
    QTest::newRow("2 to 6 selected: in front, nothing replaced")
            << 2 << 5 << QStringLiteral("++") << QStringLiteral("01++23456789");
    QTest::newRow("no characters") << 3 << 0 << QString() << QStringLiteral("0123456789");
    QTest::newRow("several lines")
            << 0 << 0 << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb0123456789");
}

void tst_Drops::dropOnTheSubWindowInsertsAtTheCaret()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, dropped);
    QFETCH(QString, result);
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("0123456789")});
    w.layout().toggleSubWindow();
    platform::TextBox *sub = w.controls().txtSub;
    sub->setSelStart(selStart);
    sub->setSelLength(selLength);
    const auto data = mimeFor(QStringLiteral("text"), dropped);
    // The point is near the top left corner, by the start of the text. The row with the caret at 5
    // therefore shows that the text goes to the caret and not to where the pointer is.
    dropOn(sub->viewport(), QPoint(2, 2), data.get());
    QCOMPARE(sub->Text(), result);
    // Only the sub-window changed: the entry changes with 保.
    QCOMPARE(w.store().text(0), QStringLiteral("0123456789"));
    QCOMPARE(w.controls().lstmain->ListCount(), 1);
}

void tst_Drops::unreadableDropChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("on the list") << QStringLiteral("lstmain");
    QTest::newRow("on the sub-window") << QStringLiteral("txtSub");
}

void tst_Drops::unreadableDropChangesNothing()
{
    QFETCH(QString, target);
    MainRun run;
    frmMain &w = startWith(run, abcde);
    w.layout().toggleSubWindow();
    // After a copy the caption is the entry's first characters: the message takes that.
    QTest::keyClick(w.controls().lstmain, Qt::Key_Return);
    // The text argument plays no part for this kind, as mimeFor returns before looking at it.
    const auto data = mimeFor(QStringLiteral("unreadable"), QString());
    dropOn(w.findChild<QAbstractScrollArea *>(target)->viewport(), QPoint(3, 3), data.get());
    // The count is compared first because a failed QCOMPARE leaves the function, so the element
    // accesses below are reached only when one message exists.
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QCOMPARE(run.fake->msgBoxes[0].prompt, QStringLiteral("エラー　：文字列取得失敗しました"));
    QCOMPARE(run.fake->msgBoxes[0].buttons, 0);
    QCOMPARE(run.fake->msgBoxes[0].title, QStringLiteral("A"));
    QCOMPARE(listLabels(w.controls().lstmain), abcde);
    QCOMPARE(w.store().size(), 5);
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("A"));
}

void tst_Drops::reorder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    // `to` is the entry's final position. A is taken out at 0 and put in at 4, so B to E each move
    // up by one.
    QTest::newRow("A onto E") << abcde << 0 << 4
                              << QStringList{QStringLiteral("B"), QStringLiteral("C"),
                                             QStringLiteral("D"), QStringLiteral("E"),
                                             QStringLiteral("A")};
    QTest::newRow("E onto A") << abcde << 4 << 0
                              << QStringList{QStringLiteral("E"), QStringLiteral("A"),
                                             QStringLiteral("B"), QStringLiteral("C"),
                                             QStringLiteral("D")};
    QTest::newRow("B onto C") << abcde << 1 << 2
                              << QStringList{QStringLiteral("A"), QStringLiteral("C"),
                                             QStringLiteral("B"), QStringLiteral("D"),
                                             QStringLiteral("E")};
    QTest::newRow("a click without moving") << abcde << 2 << 2 << abcde;
    QTest::newRow("one entry") << QStringList{QStringLiteral("A")} << 0 << 0
                               << QStringList{QStringLiteral("A")};
}

void tst_Drops::reorder()
{
    QFETCH(QStringList, entries);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    QWidget *vp = list->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, rowCenter(list, from));
    // The pointer visits the rows between one by one, as a real drag does: from 0 to 4 it sends
    // moves over 1, 2, 3 and 4. When from equals to, the loop sends none and the gesture is a
    // plain click.
    const int dir = to > from ? 1 : -1;
    for (int row = from; row != to;) {
        row += dir;
        leftHeldMove(vp, rowCenter(list, row));
    }
    // Pointer 99 is expected while the drag is over a row other than its origin, and 0 after a
    // plain press. The check has to come before the release, which resets it.
    QCOMPARE(list->MousePointer(), from == to ? 0 : 99);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowCenter(list, to));
    QCOMPARE(list->MousePointer(), 0);
    QCOMPARE(listLabels(list), order);
    // The selection goes with the moved entry, so the sub-window shows the text that was at
    // `from`.
    QCOMPARE(list->ListIndex(), to);
    QCOMPARE(w.controls().txtSub->Text(), entries.at(from));
    // Every entry keeps its store index.
    for (int i = 0; i < list->ListCount(); ++i)
        QCOMPARE(w.store().text(list->ItemData(i)), order.at(i));
    // The store keeps its order and only the list's item data is rearranged, so this comparison
    // shows that the file is written in list order.
    run.close();
    QCOMPARE(run.read("kao.txt"), kaoBytes(order));
}

// Returning to the origin row calls the move off: the pointer goes back to 0 at once, and the
// release leaves the order alone and the usual hint in the help line.
void tst_Drops::reorderPointerAwayAndBack()
{
    MainRun run;
    frmMain &w = startWith(run, abcde);
    platform::ListBox *list = w.controls().lstmain;
    QWidget *vp = list->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, rowCenter(list, 1));
    auto moveTo = [&](int row) { leftHeldMove(vp, rowCenter(list, row)); };
    moveTo(2);
    QCOMPARE(list->MousePointer(), 99);
    moveTo(1);
    QCOMPARE(list->MousePointer(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowCenter(list, 1));
    QCOMPARE(listLabels(list), abcde);
    QCOMPARE(w.controls().lblHelp->text(),
             QStringLiteral("●クリック＝選択、サブウィンドウ表示　●ダブルクリック＝コピー"));
}

void tst_Drops::reorderIgnoresOtherButtons()
{
    MainRun run;
    frmMain &w = startWith(run, abcde);
    platform::ListBox *list = w.controls().lstmain;
    QTest::keyClick(list, Qt::Key_Down); // B selected, origin still A from start-up
    // Origin 0 and selection 1 differ, so a release wrongly taken as the end of a drag would show
    // as a changed order. The index staying 1 also shows that these buttons do not select the row
    // they press.
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(list->viewport(), b, {}, rowCenter(list, 3));
        QTest::mouseRelease(list->viewport(), b, {}, rowCenter(list, 3));
    }
    QCOMPARE(listLabels(list), abcde);
    QCOMPARE(list->ListIndex(), 1);
}

void tst_Drops::reorderAfterTheListChangedUnderTheDrag()
{
    MainRun run;
    frmMain &w = startWith(run, abcde);
    platform::ListBox *list = w.controls().lstmain;
    QWidget *vp = list->viewport();
    // The drag starts on position 4. Once that entry is deleted the valid positions are 0 to 3, so
    // the release has to cope with an origin past the end.
    QTest::mousePress(vp, Qt::LeftButton, {}, rowCenter(list, 4));
    QTest::keyClick(list, Qt::Key_Delete); // the origin, the last entry, is gone
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowCenter(list, 3));
    QCOMPARE(list->MousePointer(), 0);
    QCOMPARE(listLabels(list), abcde.mid(0, 4));
}

void tst_Drops::pressUnderTheLastEntryMovesNothing()
{
    MainRun run;
    frmMain &w = startWith(run, abcde);
    platform::ListBox *list = w.controls().lstmain;
    QWidget *vp = list->viewport();
    list->setListIndex(4);
    // Two pixels above the bottom edge of the viewport. The check that follows confirms that no
    // entry lies there, which needs a viewport taller than the five rows.
    const QPoint blank(rowCenter(list, 4).x(), vp->height() - 2);
    QVERIFY(!list->indexAt(blank).isValid());
    QTest::mousePress(vp, Qt::LeftButton, {}, blank);
    // With the button held, the pointer enters the entries from below and passes 4, 3, 2 and 1.
    // Although 4 was selected before the press, it must not be picked up as the origin.
    for (int row = 4; row >= 1; --row)
        leftHeldMove(vp, rowCenter(list, row));
    QCOMPARE(list->MousePointer(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowCenter(list, 1));
    QCOMPARE(listLabels(list), abcde);
    QCOMPARE(list->ListIndex(), 1); // the selection followed the pointer
    run.close();
    QCOMPARE(run.read("kao.txt"), kaoBytes(abcde));
}

// Supplies main() with a QApplication, which widgets need. As the Q_OBJECT class is declared in
// this .cpp, its moc output is included after it.
QTEST_MAIN(tst_Drops)
#include "tst_drops.moc"
