// The keyboard in the main window: where the focus is at start-up and after the dialogs, and the
// sub-window's Tab.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

class tst_Keyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listHasTheFocusAtStartUp();
    void listHasTheFocusAfterADialog_data();
    void listHasTheFocusAfterADialog();
    void subWindowTabMovesOnCtrlTabTypesATab();
};

void tst_Keyboard::listHasTheFocusAtStartUp()
{
    MainRun run;
    frmMain &w = startWith(run, {QStringLiteral("(´・ω・`)"), QStringLiteral("b")});
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.controls().lstmain);
    // Enter, typed at once, copies the first entry.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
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
    QTimer::singleShot(0, &w, [] {
        if (QWidget *d = QApplication::activeModalWidget())
            d->close();
    });
    // A real click, which gives the button the focus on its way.
    platform::CommandButton *b = w.findChild<platform::CommandButton *>(button);
    QTest::mouseClick(b, Qt::LeftButton);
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
    sub->setSelStart(1);
    QTest::keyClick(sub, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), sub);
    QCOMPARE(sub->Text(), QStringLiteral("a\tb"));
    QTest::keyClick(sub, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != sub);
    QCOMPARE(sub->Text(), QStringLiteral("a\tb"));
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
