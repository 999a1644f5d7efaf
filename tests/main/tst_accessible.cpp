// What assistive technology learns of the main window's controls, through QAccessible.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"

#include <QAccessible>
#include <QtTest>

class tst_Accessible : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void japaneseNames_data();
    void japaneseNames();
    void stayOnTopIsToldAsChecked();
};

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
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
    QVERIFY(a->state().checkable);
    QVERIFY(!a->state().checked);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isBold());
    QVERIFY(a->state().checked);
    // Paused while a dialog is open: off as the caption shows it, and on again after.
    const bool paused = w.stayOnTop().fncPauseTopmost();
    QVERIFY(!a->state().checked);
    w.stayOnTop().resume(paused);
    QVERIFY(a->state().checked);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isBold());
    QVERIFY(!a->state().checked);
}

QTEST_MAIN(tst_Accessible)
#include "tst_accessible.moc"
