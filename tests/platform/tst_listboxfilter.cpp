// Typing into the list box (keys and the input method) and the rows a filter leaves in view,
// while the forms' item API keeps meaning the whole list.

#include "platform/ListBox.h"
#include "tests/platform/ListWindow.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::ListBox;

namespace {

// The list window with the keyboard on the list, as typing needs.
struct FilterWindow : ListWindow
{
    explicit FilterWindow(const QStringList &labels) : ListWindow(labels) { list->setFocus(); }
};

const QStringList five = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};

// One event carries both halves of a composition: the preedit is the text still being composed,
// the commit string is the finished text. sendEvent delivers it before returning, so callers can
// check the list straight away, and it leaves ownership of the stack event here.
void commit(ListBox *list, const QString &preedit, const QString &committed)
{
    QInputMethodEvent e(preedit, {});
    e.setCommitString(committed);
    QApplication::sendEvent(list, &e);
}

} // namespace

// Each test builds its own window, so no filter or selection carries over. QTest runs the private
// slots, and one ending in _data fills the table for the slot it is named after.
class tst_ListBoxFilter final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keysEditTheFilterText_data();
    void keysEditTheFilterText();
    void inputMethodCommitsIntoTheFilter();
    void inputMethodIsOffered();
    void filterShowsOnlyChosenRows();
    void keysMoveAmongShownRows_data();
    void keysMoveAmongShownRows();
    void insertsAndRemovesUnderAFilter();
    void selectingAHiddenItemShowsIt();
    void showAllKeepsTheSelectionQuietly();
};

void tst_ListBoxFilter::keysEditTheFilterText_data()
{
    // The filter before, one key press, the filter after.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    const Qt::KeyboardModifiers none;
    QTest::newRow("letter") << u"ab"_s << int(Qt::Key_C) << none << u"c"_s << u"abc"_s;
    QTest::newRow("Shift letter") << u""_s << int(Qt::Key_W)
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"W"_s << u"W"_s;
    QTest::newRow("space") << u"a"_s << int(Qt::Key_Space) << none << u" "_s << u"a "_s;
    // The key code says nothing here, so the text of the event alone has to decide what is typed.
    QTest::newRow("kana key") << u"ｼ"_s << int(Qt::Key_unknown) << none << u"ｮ"_s << u"ｼｮ"_s;
    QTest::newRow("keypad digit") << u""_s << int(Qt::Key_1)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << u"1"_s << u"1"_s;
    // Windows reports AltGr as Ctrl and Alt together, so that pair must let printable text through
    // although either modifier alone blocks it.
    QTest::newRow("AltGr on Windows")
            << u""_s << int(Qt::Key_At)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << u"@"_s << u"@"_s;
    QTest::newRow("Ctrl letter is no text")
            << u"a"_s << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"\u0001"_s
            << u"a"_s;
    // The text here is a printable 1, unlike the control character of Ctrl+A, so filtering out
    // control characters is not enough: the modifiers have to be looked at too.
    QTest::newRow("Ctrl digit is no text")
            << u"a"_s << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"1"_s
            << u"a"_s;
    QTest::newRow("Alt letter is no text")
            << u"a"_s << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::AltModifier) << u"x"_s
            << u"a"_s;
    QTest::newRow("Backspace") << u"abc"_s << int(Qt::Key_Backspace) << none << u"\b"_s << u"ab"_s;
    // The cat is a surrogate pair, so the text before holds three UTF-16 units. Chopping one unit
    // would leave half a character behind; the expected result is one unit long.
    QTest::newRow("Backspace takes a pair whole")
            << u"a🐈"_s << int(Qt::Key_Backspace) << none << u"\b"_s << u"a"_s;
    QTest::newRow("Backspace on nothing")
            << u""_s << int(Qt::Key_Backspace) << none << u"\b"_s << u""_s;
    QTest::newRow("Esc") << u"ｼｮﾎﾞｰﾝ"_s << int(Qt::Key_Escape) << none << u"\x1b"_s << u""_s;
    QTest::newRow("Enter") << u"a"_s << int(Qt::Key_Return) << none << u"\r"_s << u"a"_s;
    // Delete carries U+007F, a control character that lies above the space, so a test for codes
    // below 0x20 alone would let it into the filter.
    QTest::newRow("Delete") << u"a"_s << int(Qt::Key_Delete) << none << u"\x7f"_s << u"a"_s;
    QTest::newRow("Down") << u"a"_s << int(Qt::Key_Down) << none << u""_s << u"a"_s;
    QTest::newRow("Tab") << u"a"_s << int(Qt::Key_Tab) << none << u"\t"_s << u"a"_s;
}

void tst_ListBoxFilter::keysEditTheFilterText()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, after);
    FilterWindow w(five);
    // The starting text goes in before the spies exist, so its own signal is not counted below.
    if (!before.isEmpty())
        commit(w.list, QString(), before);
    QCOMPARE(w.list->FilterText(), before);
    QSignalSpy typed(w.list, &ListBox::FilterTyped);
    QSignalSpy keys(w.list, &ListBox::KeyDown);
    // Built by hand so that key code and text can be set independently, as the kana row needs.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w.list, &press);
    QCOMPARE(w.list->FilterText(), after);
    // The signal follows a change of text, not a key press: "ab" to "abc" gives one, Backspace on
    // an empty filter gives none.
    QCOMPARE(typed.size(), after == before ? 0 : 1);
    // The form hears every key as before, whatever the filter makes of it.
    QCOMPARE(keys.size(), 1);
}

void tst_ListBoxFilter::inputMethodCommitsIntoTheFilter()
{
    FilterWindow w(five);
    QSignalSpy typed(w.list, &ListBox::FilterTyped);
    commit(w.list, u"しょ"_s, QString());
    QCOMPARE(w.list->FilterPreedit(), u"しょ"_s);
    QCOMPARE(w.list->FilterText(), QString());
    commit(w.list, QString(), u"ショボーン"_s);
    QCOMPARE(w.list->FilterPreedit(), QString());
    QCOMPARE(w.list->FilterText(), u"ショボーン"_s);
    commit(w.list, QString(), u"ω"_s);
    QCOMPARE(w.list->FilterText(), u"ショボーンω"_s);
    // The preedit counts as well as the two commits, though it left FilterText empty.
    QCOMPARE(typed.size(), 3);
    // A commit of control characters types nothing.
    commit(w.list, QString(), u"\n"_s);
    QCOMPARE(w.list->FilterText(), u"ショボーンω"_s);
    w.list->clearFilterText();
    QCOMPARE(w.list->FilterText(), QString());
    // Clearing adds the fourth signal; the newline commit adds none.
    QCOMPARE(typed.size(), 4);
}

void tst_ListBoxFilter::inputMethodIsOffered()
{
    FilterWindow w(five);
    QVERIFY(w.list->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(w.list->inputMethodQuery(Qt::ImEnabled).toBool());
    commit(w.list, QString(), u"かお"_s);
    QCOMPARE(w.list->inputMethodQuery(Qt::ImSurroundingText).toString(), u"かお"_s);
    // The cursor sits at the end of the text, after both characters.
    QCOMPARE(w.list->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
}

void tst_ListBoxFilter::filterShowsOnlyChosenRows()
{
    FilterWindow w(five);
    QSignalSpy rows(w.list, &ListBox::VisibleRowsChanged);
    w.list->showOnly({1, 3});
    QVERIFY(w.list->isFiltered());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(w.visiblePositions(), (QList<int>{1, 3}));
    QCOMPARE(w.list->ListCount(), 5);
    // List position 3 is the second row in view, hence row 1; a hidden position has no row and
    // gives -1.
    QCOMPARE(w.list->visibleRowOf(3), 1);
    QCOMPARE(w.list->visibleRowOf(2), -1);
    // The model still holds all five items, and its row numbers are list positions, so a hidden
    // item has a valid index but no area on screen.
    QVERIFY(w.list->visualRect(w.list->model()->index(2, 0)).isEmpty());
    QCOMPARE(w.list->indexAt(w.rowCentre(1)).row(), 3);
    QVERIFY(!w.list->indexAt(w.rowCentre(2)).isValid());
    // A click on the second row in view selects the entry at list position 3.
    QSignalSpy clicks(w.list, &ListBox::Click);
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, w.rowCentre(1));
    QCOMPARE(w.list->ListIndex(), 3);
    QCOMPARE(w.list->List(w.list->ListIndex()), u"D"_s);
    QCOMPARE(w.list->ItemData(w.list->ListIndex()), 103);
    QCOMPARE(clicks.size(), 1);
    // An empty set hides every item; it does not mean that there is no filter.
    w.list->showOnly({});
    QCOMPARE(w.list->visibleRowCount(), 0);
    QVERIFY(!w.list->indexAt(w.rowCentre(0)).isValid());
}

// Both columns are list positions, moved among with 1, 3 and 4 shown. Home therefore stops at 1,
// since 0 is hidden, and Down on 4 stays put instead of wrapping.
void tst_ListBoxFilter::keysMoveAmongShownRows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Down skips hidden") << 1 << int(Qt::Key_Down) << 3;
    QTest::newRow("Up skips hidden") << 3 << int(Qt::Key_Up) << 1;
    QTest::newRow("Down at the last shown") << 4 << int(Qt::Key_Down) << 4;
    QTest::newRow("Home") << 4 << int(Qt::Key_Home) << 1;
    QTest::newRow("End") << 1 << int(Qt::Key_End) << 4;
    QTest::newRow("PageDown") << 1 << int(Qt::Key_PageDown) << 4;
}

void tst_ListBoxFilter::keysMoveAmongShownRows()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    FilterWindow w(five);
    w.list->showOnly({1, 3, 4});
    // The starting item must be one of those shown, because selecting a hidden one would add it to
    // the view.
    w.list->setListIndex(from);
    QTest::keyClick(w.list, Qt::Key(key));
    QCOMPARE(w.list->ListIndex(), to);
    QCOMPARE(w.visiblePositions(), (QList<int>{1, 3, 4}));
}

void tst_ListBoxFilter::insertsAndRemovesUnderAFilter()
{
    FilterWindow w(five);
    w.list->showOnly({1, 3});
    QSignalSpy rows(w.list, &ListBox::VisibleRowsChanged);
    // A new item is shown where it went; the shown items after it move down.
    w.list->AddItem(u"X"_s, 2);
    // The list is now A B X C D E: B stays at 1, X is at 2 and D has moved from 3 to 4.
    QCOMPARE(w.visiblePositions(), (QList<int>{1, 2, 4}));
    QCOMPARE(w.list->List(w.list->positionOfVisibleRow(2)), u"D"_s);
    // Removing a shown item drops its row; removing a hidden one moves the rows after it up.
    w.list->RemoveItem(1);
    // Without B the list is A X C D E, which puts X at 1 and D at 3.
    QCOMPARE(w.visiblePositions(), (QList<int>{1, 3}));
    w.list->RemoveItem(0);
    QCOMPARE(w.visiblePositions(), (QList<int>{0, 2}));
    QCOMPARE(w.list->List(0), u"X"_s);
    QCOMPARE(w.list->List(2), u"D"_s);
    // Removing the hidden A counts too: the same items stay in view, but their positions change.
    QCOMPARE(rows.size(), 3);
}

void tst_ListBoxFilter::selectingAHiddenItemShowsIt()
{
    FilterWindow w(five);
    w.list->showOnly({1});
    QSignalSpy clicks(w.list, &ListBox::Click);
    w.list->setListIndex(3);
    // Selecting from code raises Click just as the mouse does.
    QCOMPARE(clicks.size(), 1);
    // The filter stays on and widens by the one item, kept in list order.
    QCOMPARE(w.visiblePositions(), (QList<int>{1, 3}));
    QVERIFY(!w.list->visualRect(w.list->model()->index(3, 0)).isEmpty());
}

void tst_ListBoxFilter::showAllKeepsTheSelectionQuietly()
{
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many.append(u"entry %1"_s.arg(i));
    FilterWindow w(many);
    w.list->showOnly({150, 180});
    w.list->setListIndex(180);
    // Attached after the selection, which raises a Click of its own.
    QSignalSpy clicks(w.list, &ListBox::Click);
    w.list->showAll();
    QVERIFY(!w.list->isFiltered());
    // Under the filter entry 180 was the second row; now 180 rows precede it, so it would be out
    // of view unless the list scrolled.
    QCOMPARE(w.list->visibleRowCount(), 200);
    QCOMPARE(w.list->ListIndex(), 180);
    QCOMPARE(clicks.size(), 0);
    // Scrolled to it in the whole list.
    QVERIFY(w.list->viewport()->rect().contains(
            w.list->visualRect(w.list->model()->index(180, 0)).center()));
}

// The test class is declared in this source file, so the moc output has to be included here for
// its meta-object code to be built.
QTEST_MAIN(tst_ListBoxFilter)
#include "tst_listboxfilter.moc"
