// What assistive technology learns of the main window's controls, through QAccessible.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"
#include "platform/TextBox.h"
#include "ui/dialogs/frmtor.h"

#include <QAccessible>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test starts the real program in a temporary directory and asks QAccessible for a widget's
// interface, so roles, names and states are checked without a screen reader running.
class tst_Accessible : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void japaneseNames_data();
    void japaneseNames();
    void stayOnTopIsToldAsChecked();
    void listIsReadEntryByEntry();
    void windowsAreAFrameAndADialog();
};

// The first column is the object name that findChild looks up, the second the name that must be
// spoken for that control.
void tst_Accessible::japaneseNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("新") << QStringLiteral("cmdTou") << QStringLiteral("新規登録");
    QTest::newRow("保") << QStringLiteral("cmdSave") << QStringLiteral("上書き保存");
    QTest::newRow("消") << QStringLiteral("cmdDel") << QStringLiteral("削除");
    QTest::newRow("G") << QStringLiteral("cmdGet") << QStringLiteral("クリップボードから登録");
    QTest::newRow("も") << QStringLiteral("cmdAbout") << QStringLiteral("バージョン情報");
    QTest::newRow("?") << QStringLiteral("cmdHelp") << QStringLiteral("ヘルプ");
    QTest::newRow("W") << QStringLiteral("cmdWindow") << QStringLiteral("常に手前に表示");
    QTest::newRow("picture button")
            << QStringLiteral("imgMofune") << QStringLiteral("サブウィンドウの表示切り替え");
    QTest::newRow("list") << QStringLiteral("lstmain") << QStringLiteral("顔文字の一覧");
    QTest::newRow("sub-window") << QStringLiteral("txtSub") << QStringLiteral("選択中の顔文字");
}

void tst_Accessible::japaneseNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    MainRun run;
    frmMain &w = run.start();
    QWidget *widget = w.findChild<QWidget *>(control);
    // Stops here if no control has that object name, before a null widget is asked for its
    // interface.
    QVERIFY(widget);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
}

void tst_Accessible::stayOnTopIsToldAsChecked()
{
    MainRun run;
    frmMain &w = run.start();
    platform::CommandButton *button = w.controls().cmdWindow;
    // One interface is kept for the whole test: its state must follow the button as it changes.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
    QVERIFY(a->state().checkable);
    QVERIFY(!a->state().checked);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isBold());
    QVERIFY(a->state().checked);
    // Paused while a dialog is open: off as the caption shows it, and on again after.
    const bool paused = w.stayOnTop().fncPauseTopmost();
    QVERIFY(!a->state().checked);
    // Takes back what fncPauseTopmost() returned, so that the state from before the pause can be
    // restored.
    w.stayOnTop().resume(paused);
    QVERIFY(a->state().checked);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isBold());
    QVERIFY(!a->state().checked);
}

// The list draws its own rows: a screen reader learns them from the list's interface, each
// entry an item with the label as the row shows it, and which one is selected.
void tst_Accessible::listIsReadEntryByEntry()
{
    MainRun run;
    // The second entry contains a CR LF, which the row draws as a single ↵. The accessible name
    // must match the drawing, not the stored text.
    frmMain &w = startWith(run, {u"( ͡° ͜ʖ ͡°)"_s, u"a\r\nb"_s, u"(ﾟДﾟ)"_s});
    platform::ListBox *list = w.controls().lstmain;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(a->role(), QAccessible::List);
    QCOMPARE(a->childCount(), 3);
    QAccessibleTableInterface *table = a->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    const QStringList shown = {u"( ͡° ͜ʖ ͡°)"_s, u"a↵b"_s, u"(ﾟДﾟ)"_s};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *item = a->child(i);
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), shown[i]);
        // Parent and index must agree with child(), because the tree is walked in both directions.
        QCOMPARE(item->parent(), a);
        QCOMPARE(a->indexOfChild(item), i);
        QCOMPARE(a->child(i), item); // asked again, the same item
        QVERIFY(item->state().selectable);
        // Start-up selects the first entry.
        QCOMPARE(item->state().selected, i == 0);
        const QRect r = list->visualRect(list->model()->index(i, 0));
        // visualRect() is in viewport coordinates while accessibility works in screen coordinates,
        // hence the mapping; childAt() below takes a screen point too.
        QCOMPARE(item->rect(), QRect(list->viewport()->mapToGlobal(r.topLeft()), r.size()));
        QCOMPARE(a->childAt(item->rect().center().x(), item->rect().center().y()), item);
    }
    QCOMPARE(table->selectedRows(), QList<int>{0});

    list->setListIndex(2);
    QCOMPARE(table->selectedRows(), QList<int>{2});
    QVERIFY(a->child(2)->state().selected);
    QVERIFY(!a->child(0)->state().selected);
    // A screen reader's selection is the user's: the entry is shown in the sub-window.
    QVERIFY(table->selectRow(1));
    QCOMPARE(list->ListIndex(), 1);
    // The sub-window gets the stored text with its CR LF, not the ↵ of the label.
    QCOMPARE(w.controls().txtSub->Text(), u"a\r\nb"_s);

    // Rows asked for before a removal are not read for the rows after it.
    list->RemoveItem(0);
    // The old row 1 is now row 0, and index 2 has no item any more.
    QCOMPARE(a->childCount(), 2);
    QCOMPARE(a->child(0)->text(QAccessible::Name), u"a↵b"_s);
    QCOMPARE(a->child(1)->text(QAccessible::Name), u"(ﾟДﾟ)"_s);
    QVERIFY(!a->child(2));

    // A filter: the rows as shown.
    list->AddItem(u"x"_s);
    // The list now holds a↵b, (ﾟДﾟ) and x. Showing only 1 and 2 makes them rows 0 and 1 for a
    // screen reader. Selecting row 1 therefore gives list index 2, while selectedRows() counts the
    // shown rows and answers 1.
    list->showOnly({1, 2});
    QCOMPARE(a->childCount(), 2);
    QCOMPARE(a->child(0)->text(QAccessible::Name), u"(ﾟДﾟ)"_s);
    QCOMPARE(a->child(1)->text(QAccessible::Name), u"x"_s);
    QVERIFY(table->selectRow(1));
    QCOMPARE(list->ListIndex(), 2);
    QCOMPARE(table->selectedRows(), QList<int>{1});
    list->showAll();
    // Without the filter, rows and list indexes are the same again, starting with a↵b.
    QCOMPARE(a->childCount(), 3);
    QCOMPARE(a->child(0)->text(QAccessible::Name), u"a↵b"_s);
}

void tst_Accessible::windowsAreAFrameAndADialog()
{
    MainRun run;
    frmMain &w = run.start();
    QAccessibleInterface *main = QAccessible::queryAccessibleInterface(&w);
    QCOMPARE(main->role(), QAccessible::Window);
    QCOMPARE(main->text(QAccessible::Name), w.windowTitle());
    // Made but not shown: its role and name can be read all the same. Being declared after run, it
    // is destroyed before the main window it was given.
    frmtor dialog(*run.fake, &w);
    QAccessibleInterface *d = QAccessible::queryAccessibleInterface(&dialog);
    QCOMPARE(d->role(), QAccessible::Dialog);
    QCOMPARE(d->text(QAccessible::Name), u"もふね顔文字 -登録-"_s);
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(dialog.Text1());
    QCOMPARE(text->role(), QAccessible::EditableText);
    QCOMPARE(text->text(QAccessible::Name), u"登録する顔文字"_s);
}

QTEST_MAIN(tst_Accessible)
#include "tst_accessible.moc"
