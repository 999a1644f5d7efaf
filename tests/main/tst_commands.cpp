// The entry commands and stay-on-top, through real clicks and keys on the main window.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

namespace {

// Rows are painted on the viewport, so the click is sent there and not to the list itself. The row
// must exist and be in view, or its centre is no place to click.
void clickRow(platform::ListBox *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, row));
}

void doubleClickRow(platform::ListBox *list, int row)
{
    // A real double-click: press, release, double-click press, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, row));
}

// Closes the modal dialog that is open as soon as the event loop runs.
void closeModalSoon(QObject *context)
{
    // A zero timer fires only when an event loop runs, which by then is the dialog's own. The
    // modal widget is looked up at that moment because it does not exist yet when this is called;
    // if there is none, nothing happens.
    QTimer::singleShot(0, context, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
}

} // namespace

// Each test starts the program in its own temporary directory, works the main window with mouse
// and key events, and compares what the list, the sub-window, the store and the recorded clipboard
// then hold. The list carries labels and, as ItemData, the index of each entry in the store, which
// keeps the full texts. Closing the window writes kao.txt, so tests that read the file close
// first.
class tst_Commands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clickShowsTheEntry();
    void arrowKeysShowTheEntry();
    void doubleClickCopiesOnce();
    void doubleClickOnAnotherItemSelectsThenCopies();
    void enterCopiesWithAnyModifier_data();
    void enterCopiesWithAnyModifier();
    void copyKeepsLineBreaksAndCutsTheCaption();
    void ctrlCCopiesTheEntryNotTheDrawnLabel();
    void copyThatTheClipboardRefusesSaysSo();
    void take_data();
    void take();
    void takeWithoutTextOnTheClipboard_data();
    void takeWithoutTextOnTheClipboard();
    void deleteSelects_data();
    void deleteSelects();
    void deleteKeyWithModifiersAndRepeat();
    void deletingTheOnlyEntry();
    void overwriteKeepsLabelAndCaption();
    void overwriteWithEmptyText();
    void nothingSelectedDoesNothing();
    void storeIndexesAreNeverReused();
    void stayOnTopToggle();
    void dialogsPauseStayOnTop_data();
    void dialogsPauseStayOnTop();
    void endingWithADialogOpenKeepsTheStayOnTopChoice_data();
    void endingWithADialogOpenKeepsTheStayOnTopChoice();
};

void tst_Commands::clickShowsTheEntry()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a"), QStringLiteral("b\r\nc")});
    // Start-up has selected row 0, so the click on row 1 changes the selection, and the entry's
    // text replaces the edit that was not saved.
    w.controls().txtSub->setText(QStringLiteral("unsaved edit"));
    clickRow(w.controls().lstmain, 1);
    QCOMPARE(w.controls().lstmain->ListIndex(), 1);
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("b\r\nc"));
}

void tst_Commands::arrowKeysShowTheEntry()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a"), QStringLiteral("b")});
    // Starts from row 0, which start-up selects, so one Down reaches row 1.
    QTest::keyClick(w.controls().lstmain, Qt::Key_Down);
    QCOMPARE(w.controls().lstmain->ListIndex(), 1);
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("b"));
}

void tst_Commands::doubleClickCopiesOnce()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("(´・ω・`)")});
    clickRow(w.controls().lstmain, 0);
    QCOMPARE(run.fake->clipboardClears, 0); // a single click copies nothing
    QTest::mouseDClick(w.controls().lstmain->viewport(), Qt::LeftButton, {},
                       rowCenter(w.controls().lstmain, 0));
    // A copy clears the clipboard once, so this counter tells how many copies were made.
    QCOMPARE(run.fake->clipboardClears, 1);
    QCOMPARE(run.fake->clipboard, QStringLiteral("(´・ω・`)"));
    QCOMPARE(w.Caption(), QStringLiteral("(´・ω・`)"));
}

void tst_Commands::doubleClickOnAnotherItemSelectsThenCopies()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a"), QStringLiteral("b")});
    // The first click moves the selection to row 1, so the double-click finds b selected and
    // copies it. A single clear shows that a was not copied on the way.
    doubleClickRow(w.controls().lstmain, 1);
    QCOMPARE(w.controls().lstmain->ListIndex(), 1);
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("b"));
    QCOMPARE(run.fake->clipboard, QStringLiteral("b"));
    QCOMPARE(run.fake->clipboardClears, 1);
}

void tst_Commands::enterCopiesWithAnyModifier_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // The keypad key has its own key code and carries KeypadModifier even when no other key is
    // held.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier);
}

void tst_Commands::enterCopiesWithAnyModifier()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a"), QStringLiteral("b")});
    // Row 1 rather than the row 0 of start-up, so that copying the first entry instead of the
    // selected one would show.
    w.controls().lstmain->setListIndex(1);
    QTest::keyClick(w.controls().lstmain, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(run.fake->clipboardClears, 1);
    QCOMPARE(run.fake->clipboard, QStringLiteral("b"));
    QCOMPARE(w.controls().lstmain->ListIndex(), 1);
}

void tst_Commands::copyKeepsLineBreaksAndCutsTheCaption()
{
    MainRun run;
    // The two lines of the figure make 13 characters with their breaks, and the 120 x bring the
    // text to 133. The clipboard must get all 133, the caption only the first 100, which are those
    // 13 and 87 x.
    const QString text =
            QStringLiteral("∧＿∧\r\n（　´∀｀）\r\n") + QStringLiteral("x").repeated(120);
    frmMain &w = startWith(run, {text});
    QTest::keyClick(w.controls().lstmain, Qt::Key_Return);
    QCOMPARE(run.fake->clipboard, text);
    QCOMPARE(w.Caption(), text.left(100));
}

// Ctrl+C is the copy of Enter; the view's own copy (the drawn label) never reaches the clipboard.
void tst_Commands::ctrlCCopiesTheEntryNotTheDrawnLabel()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a\r\nb")});
    // The program's copy goes to the recorded clipboard, not to this real one. Text turning up
    // here could therefore come only from the view's built-in copy, which would put a↵b in place
    // of the marker.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(w.controls().lstmain, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(run.fake->clipboardClears, 1);
    QCOMPARE(run.fake->clipboard, QStringLiteral("a\r\nb"));
    QCOMPARE(w.Caption(), QStringLiteral("a\r\nb"));
    // Alt+Ctrl+C is no copy key.
    run.fake->clipboardClears = 0;
    QTest::keyClick(w.controls().lstmain, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(run.fake->clipboardClears, 0);
}

void tst_Commands::copyThatTheClipboardRefusesSaysSo()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("(´・ω・`)")});
    const QString caption = w.Caption();
    run.fake->clipboard = QStringLiteral("another program's");
    // From here on access is refused, and the text set above must stay as the other program left
    // it.
    run.fake->clipboardUnavailable = true;
    QTest::keyClick(w.controls().lstmain, Qt::Key_Return);
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QCOMPARE(run.fake->msgBoxes[0].prompt,
             QStringLiteral("ClipBoardに書き込めませんでした。もう一度お試しください。"));
    QCOMPARE(run.fake->msgBoxes[0].buttons, 0);
    QCOMPARE(run.fake->msgBoxes[0].title, QStringLiteral("ClipBoardへのコピー失敗"));
    // The caption does not claim a copy.
    QCOMPARE(w.Caption(), caption);
    QCOMPARE(run.fake->clipboard, QStringLiteral("another program's"));
}

// The new entry goes in at the selected row and pushes that row down. The selected index stays, so
// the new entry is then the selected one: a, b with row 1 selected becomes a, new, b with row 1
// selected. With nothing selected it goes in at the top and the index stays -1.
void tst_Commands::take_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("shown");

    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), n = QStringLiteral("new");
    QTest::newRow("into an empty list: nothing selected, sub-window unchanged")
            << QStringList{} << -1 << n << QStringList{n} << -1 << QString();
    QTest::newRow("first entry selected: the new one is selected and shown")
            << QStringList{a, b} << 0 << n << QStringList{n, a, b} << 0 << n;
    QTest::newRow("second entry selected")
            << QStringList{a, b} << 1 << n << QStringList{a, n, b} << 1 << n;
    // The sub-window still shows a from start-up: neither removing the selection nor taking a text
    // without one changes it.
    QTest::newRow("nothing selected: at the top, nothing selected")
            << QStringList{a, b} << -1 << n << QStringList{n, a, b} << -1 << a;
    // An empty string is still text, so it makes an entry with an empty label instead of a
    // message.
    QTest::newRow("text without characters")
            << QStringList{a} << 0 << QString() << QStringList{QString(), a} << 0 << QString();
    // 130 characters against a label limit of 100; the sub-window shows all 130.
    const QString longText = QStringLiteral("長").repeated(130);
    QTest::newRow("more than 100 characters: the label shows the first 100")
            << QStringList{a} << 0 << longText << QStringList{longText.left(100), a} << 0
            << longText;
}

void tst_Commands::take()
{
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, labels);
    QFETCH(int, selectedAfter);
    QFETCH(QString, shown);
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    list->setListIndex(selected);
    run.fake->clipboard = clipboard;
    QTest::mouseClick(w.controls().cmdGet, Qt::LeftButton);
    QCOMPARE(listLabels(list), labels);
    QCOMPARE(list->ListIndex(), selectedAfter);
    QCOMPARE(w.controls().txtSub->Text(), shown);
    QVERIFY(run.fake->msgBoxes.isEmpty());
    // The whole text went to the store and comes back with a copy.
    const int added = selected == -1 ? 0 : selected;
    list->setListIndex(added);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(run.fake->clipboard, clipboard);
}

void tst_Commands::takeWithoutTextOnTheClipboard_data()
{
    QTest::addColumn<bool>("unavailable");
    QTest::addColumn<QString>("prompt");
    // The clipboard can be opened but holds no text. The next row differs only in that access is
    // refused, and it has a message of its own.
    QTest::newRow("a picture")
            << false
            << QStringLiteral("ClipBoardの中身がテキスト形式でないので取得できませんでした。");
    QTest::newRow("clipboard held by another program")
            << true << QStringLiteral("ClipBoardを開けませんでした。もう一度お試しください。");
}

void tst_Commands::takeWithoutTextOnTheClipboard()
{
    QFETCH(bool, unavailable);
    QFETCH(QString, prompt);
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a")});
    // No value at all means no text, unlike the empty string that take_data() uses.
    run.fake->clipboard.reset();
    run.fake->clipboardUnavailable = unavailable;
    QTest::mouseClick(w.controls().cmdGet, Qt::LeftButton);
    QCOMPARE(listLabels(w.controls().lstmain), QStringList{QStringLiteral("a")});
    // Checked besides the labels, since a slot could be added to the store without a row in the
    // list.
    QCOMPARE(w.store().size(), 1);
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    QCOMPARE(run.fake->msgBoxes[0].prompt, prompt);
    QCOMPARE(run.fake->msgBoxes[0].buttons, 0);
    QCOMPARE(run.fake->msgBoxes[0].title, QStringLiteral("ClipBoardより取得失敗"));
}

// The index stays where it was, on the entry that moved up into the gap, and steps back only when
// it would lie past the end: deleting row 2 of three leaves 1 as the last index.
void tst_Commands::deleteSelects_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("the last of three selects the new last")
            << 2 << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 1;
    QTest::newRow("the first selects the next, now first")
            << 0 << QStringList{QStringLiteral("b"), QStringLiteral("c")} << 0;
    QTest::newRow("the middle selects the one that followed")
            << 1 << QStringList{QStringLiteral("a"), QStringLiteral("c")} << 1;
}

void tst_Commands::deleteSelects()
{
    QFETCH(int, deleted);
    QFETCH(QStringList, labels);
    QFETCH(int, selectedAfter);
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    platform::ListBox *list = w.controls().lstmain;
    list->setListIndex(deleted);
    QTest::mouseClick(w.controls().cmdDel, Qt::LeftButton);
    QCOMPARE(listLabels(list), labels);
    QCOMPARE(list->ListIndex(), selectedAfter);
    // The entries are short, so their labels equal their texts, and one list serves for the rows,
    // the sub-window and the file.
    QCOMPARE(w.controls().txtSub->Text(), labels.at(selectedAfter));
    QCOMPARE(w.store().text(deleted), QString()); // the slot is emptied, not removed
    QCOMPARE(w.store().size(), 3);
    run.close();
    // Three slots but two entries in the file: the slot emptied by the deletion is not written.
    QCOMPARE(run.read("kao.txt"), kaoBytes(labels));
}

void tst_Commands::deleteKeyWithModifiersAndRepeat()
{
    MainRun run;
    frmMain &w = startWith(
            run,
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    platform::ListBox *list = w.controls().lstmain;
    // Shift does not keep Delete from working; it removes a, the entry selected at start-up.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(listLabels(list),
             (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // Holding the key: each auto-repeated key-down deletes one more.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    // The first repeat removes b and the second c, because the selection rests each time on the
    // entry that moved up.
    QApplication::sendEvent(list, &repeat);
    QApplication::sendEvent(list, &repeat);
    QCOMPARE(listLabels(list), QStringList{QStringLiteral("d")});
    QCOMPARE(list->ListIndex(), 0);
}

void tst_Commands::deletingTheOnlyEntry()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("only")});
    QTest::keyClick(w.controls().lstmain, Qt::Key_Delete);
    QCOMPARE(w.controls().lstmain->ListCount(), 0);
    QCOMPARE(w.controls().lstmain->ListIndex(), -1);
    // No entry is left to be shown, so the sub-window keeps the text of the deleted one.
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("only"));
    // With no row selected, saving must not put that leftover text back into the emptied slot 0.
    QTest::mouseClick(w.controls().cmdSave, Qt::LeftButton);
    QCOMPARE(w.store().text(0), QString());
    run.close();
    // Without entries the file is empty, with not even a separator line in it.
    QCOMPARE(run.read("kao.txt"), QByteArray());
}

void tst_Commands::overwriteKeepsLabelAndCaption()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("old"), QStringLiteral("b")});
    platform::TextBox *sub = w.controls().txtSub;
    sub->setFocus();
    // All of the old text is selected first, so the typing replaces it instead of adding to it.
    sub->selectAll();
    QTest::keyClicks(sub, QStringLiteral("new"));
    // Return in the sub-window makes a CR LF, which the copy and the file below both show.
    QTest::keyClick(sub, Qt::Key_Return);
    QTest::keyClicks(sub, QStringLiteral("line"));
    const QString caption = w.Caption();
    QTest::mouseClick(w.controls().cmdSave, Qt::LeftButton);
    // Saving changes the stored text and leaves the label as it was. The caption changes only with
    // the copy that follows, which reads the new text from the store.
    QCOMPARE(w.controls().lstmain->List(0), QStringLiteral("old"));
    QCOMPARE(w.Caption(), caption);
    QTest::keyClick(w.controls().lstmain, Qt::Key_Return);
    QCOMPARE(run.fake->clipboard, QStringLiteral("new\r\nline"));
    QCOMPARE(w.Caption(), QStringLiteral("new\r\nline"));
    run.close();
    QCOMPARE(run.read("kao.txt"), kaoBytes({QStringLiteral("new\r\nline"), QStringLiteral("b")}));
}

void tst_Commands::overwriteWithEmptyText()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a"), QStringLiteral("b")});
    w.controls().txtSub->setText(QString());
    QTest::mouseClick(w.controls().cmdSave, Qt::LeftButton);
    // Saving an empty text is not a deletion: the row stays and the file gets an empty entry,
    // whereas the empty slot of a deleted entry is left out.
    QCOMPARE(w.controls().lstmain->ListCount(), 2);
    run.close();
    QCOMPARE(run.read("kao.txt"), kaoBytes({QString(), QStringLiteral("b")}));
}

void tst_Commands::nothingSelectedDoesNothing()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("a")});
    platform::ListBox *list = w.controls().lstmain;
    // Start-up has selected row 0, so the selection has to be taken away first.
    list->setListIndex(-1);
    w.controls().txtSub->setText(QStringLiteral("edited"));
    const QString caption = w.Caption();
    // Copying, deleting by key and by button, and saving each need a selected entry. They are
    // tried in a row, and neither the entry nor the edit in the sub-window may change.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::mouseClick(w.controls().cmdDel, Qt::LeftButton);
    QTest::mouseClick(w.controls().cmdSave, Qt::LeftButton);
    QCOMPARE(run.fake->clipboardClears, 0);
    QCOMPARE(w.Caption(), caption);
    QCOMPARE(listLabels(list), QStringList{QStringLiteral("a")});
    QCOMPARE(w.store().text(0), QStringLiteral("a"));
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("edited"));
}

void tst_Commands::storeIndexesAreNeverReused()
{
    MainRun run;
    frmMain &w = startWith(run,
                           {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                            QStringLiteral("3"), QStringLiteral("4")});
    platform::ListBox *list = w.controls().lstmain;
    // Deleting row 3 empties slot 3 and leaves row 3 selected, now the entry 4. The taken text
    // goes in at row 3 but gets slot 5, the next after the five loaded, so the store has six slots
    // for five rows.
    list->setListIndex(3);
    QTest::mouseClick(w.controls().cmdDel, Qt::LeftButton);
    run.fake->clipboard = QStringLiteral("5");
    QTest::mouseClick(w.controls().cmdGet, Qt::LeftButton);
    QCOMPARE(list->ItemData(3), 5);
    QCOMPARE(w.store().text(3), QString());
    QCOMPARE(w.store().size(), 6);
}

void tst_Commands::stayOnTopToggle()
{
    MainRun run;
    frmMain &w = run.start();
    // A text that differs from anything in the list, to show that the toggle leaves the sub-window
    // alone.
    w.controls().txtSub->setText(QStringLiteral("kept"));
    QTest::mouseClick(w.controls().cmdWindow, Qt::LeftButton);
    QVERIFY(w.controls().cmdWindow->isBold());
    QTest::mouseClick(w.controls().cmdWindow, Qt::LeftButton);
    QVERIFY(!w.controls().cmdWindow->isBold());
    // One call for each click: -1 when it switches on, -2 when it switches off.
    const auto &calls = run.fake->setWindowPosCalls;
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].insertAfter, -1);
    QCOMPARE(calls[1].insertAfter, -2);
    QCOMPARE(w.controls().txtSub->Text(), QStringLiteral("kept"));
    run.close();
    // The last line is the stay-on-top flag, off again after the second click.
    QVERIFY(run.read("mofunekao.ini").endsWith("False\r\nFalse\r\n"));
}

void tst_Commands::dialogsPauseStayOnTop_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("on");
    QTest::newRow("registration, stay-on-top on") << QStringLiteral("cmdTou") << true;
    QTest::newRow("registration, stay-on-top off") << QStringLiteral("cmdTou") << false;
    QTest::newRow("version, stay-on-top on") << QStringLiteral("cmdAbout") << true;
    QTest::newRow("version, stay-on-top off") << QStringLiteral("cmdAbout") << false;
}

void tst_Commands::dialogsPauseStayOnTop()
{
    QFETCH(QString, button);
    QFETCH(bool, on);
    MainRun run;
    frmMain &w = run.start();
    if (on)
        w.stayOnTop().toggle();
    // Forgets the call that toggle() made above, so that only the calls caused by the dialog are
    // counted.
    run.fake->setWindowPosCalls.clear();
    // Starts as true, so the test fails if the lambda never ran while the dialog was open.
    bool boldWhileOpen = true;
    // Runs inside the dialog's loop, which the click() below starts and waits for. It reads the
    // button while the dialog is up and only then queues the closing; without that, click() would
    // not return.
    QTimer::singleShot(0, &w, [&] {
        boldWhileOpen = w.controls().cmdWindow->isBold();
        closeModalSoon(&w);
    });
    w.findChild<platform::CommandButton *>(button)->click();
    QVERIFY(!boldWhileOpen);
    QCOMPARE(w.controls().cmdWindow->isBold(), on);
    QCOMPARE(w.controls().lstmain->ListCount(), 0); // closed without registering
    const auto &calls = run.fake->setWindowPosCalls;
    if (on) {
        // Off with -2 when the dialog opens, on again with -1 when it has closed. If the flag was
        // off there is nothing to pause, and no call may be made at all.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].insertAfter, -2);
        QCOMPARE(calls[1].insertAfter, -1);
    } else {
        QVERIFY(calls.isEmpty());
    }
}

void tst_Commands::endingWithADialogOpenKeepsTheStayOnTopChoice_data()
{
    // The rows go to the table of the test now being run, so this gives it the same four cases; a
    // row added there is run here as well.
    dialogsPauseStayOnTop_data();
}

// A signal or the session ending closes the main window while the dialog is open: the settings
// file keeps the user's flag, not the pause.
void tst_Commands::endingWithADialogOpenKeepsTheStayOnTopChoice()
{
    QFETCH(QString, button);
    QFETCH(bool, on);
    MainRun run;
    frmMain &w = run.start();
    if (on)
        w.stayOnTop().toggle();
    QTimer::singleShot(0, &w, [&] {
        // The shut-down comes first, while the pause is in force and the button shows off. A
        // dialog still open after it is then closed, so that click() below can return.
        w.close();
        closeModalSoon(&w);
    });
    w.findChild<platform::CommandButton *>(button)->click();
    // Read only after click() has returned, so that whatever follows the closing of the dialog has
    // had its chance to change the file.
    const QByteArray ini = run.read("mofunekao.ini");
    // The CR LF in front makes the flag a whole line of its own. With stay-on-top on, the file
    // must say True although it was written during the pause.
    QVERIFY2(ini.endsWith(on ? "\r\nTrue\r\n" : "\r\nFalse\r\n"), ini.constData());
}

QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
