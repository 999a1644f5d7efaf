// The keyboard in the main window: where the focus is at start-up and after the dialogs, the
// sub-window's Tab, and moving entries with Alt+Up / Alt+Down.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test fills the list through startWith and waits until the window is active, since
// QApplication::focusWidget() is null while no window of the application has the focus. Keys then
// go to a widget directly, and the tests read back the focus, the text, the list order and, after
// closing, the saved file.
class tst_Keyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listHasTheFocusAtStartUp();
    void listHasTheFocusAfterADialog_data();
    void listHasTheFocusAfterADialog();
    void subWindowTabMovesOnCtrlTabTypesATab();
    void altArrowMovesTheSelectedEntry_data();
    void altArrowMovesTheSelectedEntry();
};

void tst_Keyboard::listHasTheFocusAtStartUp()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("(´・ω・`)"), QStringLiteral("b")});
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.controls().lstmain);
    // Enter, typed at once, copies the first entry.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The key went to whichever widget had the focus, not to the list by name, so this also shows
    // that no click or arrow key is needed to select the first entry.
    QCOMPARE(run.fake->clipboard, QStringLiteral("(´・ω・`)"));
}

void tst_Keyboard::listHasTheFocusAfterADialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("registration") << QStringLiteral("cmdTou");
    QTest::newRow("version") << QStringLiteral("cmdAbout");
}

void tst_Keyboard::listHasTheFocusAfterADialog()
{
    QFETCH(QString, button);
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a")});
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Must be queued before the click. The click opens a modal dialog and returns only once that
    // is closed, so the timer fires inside the dialog's own event loop and ends it. Set after the
    // click, it would never be reached and the test would hang.
    QTimer::singleShot(0, &w, [] {
        if (QWidget *d = QApplication::activeModalWidget())
            d->close();
    });
    // A real click, which gives the button the focus on its way.
    platform::CommandButton *b = w.findChild<platform::CommandButton *>(button);
    QTest::mouseClick(b, Qt::LeftButton);
    // Makes sure that the dialog is gone before the focus is checked.
    QVERIFY(!QApplication::activeModalWidget());
    // The widget that takes the keyboard when the window is active again.
    QCOMPARE(w.focusWidget(), w.controls().lstmain);
}

void tst_Keyboard::subWindowTabMovesOnCtrlTabTypesATab()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("ab")});
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.controls().imgMofune, Qt::LeftButton); // show the sub-window
    platform::TextBox *sub = w.controls().txtSub;
    sub->setFocus();
    // Puts the caret between a and b, so the position of the typed tab can be checked: "ab" must
    // become "a\tb".
    sub->setSelStart(1);
    QTest::keyClick(sub, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), sub);
    QCOMPARE(sub->Text(), QStringLiteral("a\tb"));
    // Plain Tab is the opposite case: the focus leaves the box and the text stays as Ctrl+Tab left
    // it.
    QTest::keyClick(sub, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != sub);
    QCOMPARE(sub->Text(), QStringLiteral("a\tb"));
}

void tst_Keyboard::altArrowMovesTheSelectedEntry_data()
{
    // Rows are counted from 0 and the list starts as ABCDE in each case.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("keys"); // Qt::Key_Up / Key_Down, each with Alt
    QTest::addColumn<QString>("order"); // afterwards
    QTest::addColumn<int>("selectedAfter");
    const int up = Qt::Key_Up, down = Qt::Key_Down;
    QTest::newRow("down from the first") << 0 << QList<int>{down} << u"BACDE"_s << 1;
    QTest::newRow("up from the last") << 4 << QList<int>{up} << u"ABCED"_s << 3;
    // B starts in row 1. Down gives ACBDE, down again ACDBE, and up returns to ACBDE with B in row
    // 2, so the selection has to travel with the entry for the later keys to move the same one.
    QTest::newRow("down twice, up once") << 1 << QList<int>{down, down, up} << u"ACBDE"_s << 2;
    QTest::newRow("down at the bottom changes nothing") << 4 << QList<int>{down} << u"ABCDE"_s << 4;
    QTest::newRow("up at the top changes nothing") << 0 << QList<int>{up} << u"ABCDE"_s << 0;
    // C goes from row 2 to 3 and then to 4. The third key finds it at the bottom and must neither
    // wrap round nor move anything.
    QTest::newRow("to the bottom and past it")
            << 2 << QList<int>{down, down, down} << u"ABDEC"_s << 4;
}

void tst_Keyboard::altArrowMovesTheSelectedEntry()
{
    QFETCH(int, selected);
    QFETCH(QList<int>, keys);
    QFETCH(QString, order);
    QFETCH(int, selectedAfter);
    MainRun run;
    // One letter per entry lets a single string describe the whole list: the joined labels equal
    // order, and the letter at selectedAfter is the text expected in the sub-window.
    const QStringList entries{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    frmMain &w = startWith(run, entries);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    platform::ListBox *list = w.controls().lstmain;
    list->setListIndex(selected);
    for (int key : keys)
        QTest::keyClick(list, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(listLabels(list).join(QString()), order);
    QCOMPARE(list->ListIndex(), selectedAfter);
    // The moved entry is shown, and every item still carries its own store index.
    QCOMPARE(w.controls().txtSub->Text(), order.mid(selectedAfter, 1));
    // The item data still refers to the order in which the entries were loaded. After BACDE, row 0
    // must hold 1, because entries.at(1) is B. A move that swapped only the labels would fail
    // here.
    for (int i = 0; i < list->ListCount(); ++i)
        QCOMPARE(entries.at(list->ItemData(i)), list->List(i));
    // Closing writes kao.txt, which must follow the order shown in the list and not the loading
    // order that the item data refers to.
    run.close();
    QStringList saved;
    for (QChar c : order)
        saved.append(QString(c));
    QCOMPARE(run.read("kao.txt"), kaoBytes(saved));
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
