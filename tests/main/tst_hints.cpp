// The status line's hints, the tooltips and the help command.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QtTest>

namespace {

// Sends one synthetic mouse move straight to the widget, so the hint is already in place when the
// call returns. The real pointer isn't used, and no press is sent for a button passed in held.
void moveOver(QWidget *w, Qt::MouseButtons held = Qt::NoButton)
{
    // A scroll area gets its mouse events through its viewport, so a list or a text box is hovered
    // there. Sent to the area itself, the move would take a different path from a real one.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
        w = area->viewport();
    const QPointF pos(3, 3);
    // A move has no button of its own, hence Qt::NoButton. The buttons that are down during it go
    // into the next argument.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot's _data partner
// first, then the slot once for each row. Each test starts its own MainRun, so no hint, message
// box or written help file carries over from one row to the next. Column names and types in a
// _data slot must match the QFETCH lines of its partner.
class tst_Hints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hintOfEachControl_data();
    void hintOfEachControl();
    void backgroundEmptiesTheStatusLine();
    void panelAndStatusLineLeaveIt_data();
    void panelAndStatusLineLeaveIt();
    void tooltips_data();
    void tooltips();
    void help_data();
    void help();
    void helpThatCannotOpenSaysSo_data();
    void helpThatCannotOpenSaysSo();
};

void tst_Hints::hintOfEachControl_data()
{
    // The control column holds object names, which the test passes to findChild. The row names are
    // just labels for the test log.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::newRow("新") << QStringLiteral("cmdTou") << QStringLiteral("新規追加");
    QTest::newRow("保") << QStringLiteral("cmdSave")
                        << QStringLiteral("サブウィンドウの変更を保存します。");
    QTest::newRow("消") << QStringLiteral("cmdDel") << QStringLiteral("リスト選択アイテムの削除");
    QTest::newRow("G")
            << QStringLiteral("cmdGet")
            << QStringLiteral("クリップボードよりテキストを取得し、リスト選択位置に登録します。");
    QTest::newRow("も") << QStringLiteral("cmdAbout") << QStringLiteral("バージョン情報");
    QTest::newRow("?") << QStringLiteral("cmdHelp") << QStringLiteral("HELP");
    QTest::newRow("W") << QStringLiteral("cmdWindow")
                       << QStringLiteral(
                                  "ウィンドウを常に最前面表示にするかどうかの切り替えボタンです。");
    QTest::newRow("picture button") << QStringLiteral("imgMofune")
                                    << QStringLiteral("サブウィンドウを縮めたり広げたりします");
    QTest::newRow("list")
            << QStringLiteral("lstmain")
            << QStringLiteral("●クリック＝選択、サブウィンドウ表示　●ダブルクリック＝コピー");
    QTest::newRow("sub-window") << QStringLiteral(
            "txtSub") << QStringLiteral("選択内容表示、編集、'保'ボタンでリスト更新できます。");
    QTest::newRow("splitter") << QStringLiteral("dLine")
                              << QStringLiteral("ドラッグにてサイズ変更可能");
}

void tst_Hints::hintOfEachControl()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    MainRun run;
    frmMain &w = run.start();
    // Opens the sub-window before the lookup, because two of the rows, txtSub and dLine, are
    // hidden after a fresh start.
    w.layout().toggleSubWindow();
    QWidget *c = w.findChild<QWidget *>(control);
    QVERIFY(c);
    moveOver(c);
    QCOMPARE(w.controls().lblHelp->text(), hint);
    // Without this the second comparison would pass on the text left by the first move. Emptied,
    // the label must be filled again by the move with the right button down.
    w.controls().lblHelp->setText(QString());
    moveOver(c, Qt::RightButton); // also while a button is held
    QCOMPARE(w.controls().lblHelp->text(), hint);
}

void tst_Hints::backgroundEmptiesTheStatusLine()
{
    MainRun run;
    frmMain &w = run.start();
    // Puts a hint in the line first. An empty line at the end would otherwise prove nothing, since
    // it might never have held any text.
    moveOver(w.controls().cmdWindow);
    QVERIFY(!w.controls().lblHelp->text().isEmpty());
    // The gap right of W, on the window's own background.
    const QPointF gap(w.controls().cmdWindow->geometry().right() + 5, 5);
    // Addressed to the window itself, so no child control sees this move. The point comes from the
    // button's geometry(), which is relative to its parent, and is used here as a window position.
    QMouseEvent e(QEvent::MouseMove, gap, w.mapToGlobal(gap), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
    QCOMPARE(w.controls().lblHelp->text(), QString());
}

void tst_Hints::panelAndStatusLineLeaveIt_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("panel") << QStringLiteral("picMain");
    QTest::newRow("status line") << QStringLiteral("lblHelp");
}

// The counterpart of the background test: a move over the panel or over the line itself must
// neither empty the hint nor replace it. The text of cmdTou is set first and has to be there
// afterwards.
void tst_Hints::panelAndStatusLineLeaveIt()
{
    QFETCH(QString, control);
    MainRun run;
    frmMain &w = run.start();
    moveOver(w.controls().cmdTou);
    moveOver(w.findChild<QWidget *>(control));
    QCOMPARE(w.controls().lblHelp->text(), QStringLiteral("新規追加"));
}

void tst_Hints::tooltips_data()
{
    // Kept apart from the hints because most texts differ, if only slightly. The picture button's
    // tooltip ends in a full stop that its hint lacks, and cmdHelp has ヘルプ here but HELP in the
    // status line.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tip");
    QTest::newRow("新") << QStringLiteral("cmdTou")
                        << QStringLiteral("リスト選択位置に新規登録します。");
    QTest::newRow("保")
            << QStringLiteral("cmdSave")
            << QStringLiteral("リスト選択項目の上書き保存。（サブウィンドウ内で編集できます。）");
    QTest::newRow("消") << QStringLiteral("cmdDel")
                        << QStringLiteral("リスト選択レコードを削除します。");
    QTest::newRow("G")
            << QStringLiteral("cmdGet")
            << QStringLiteral("クリップボードよりテキストを取得し、リスト選択位置に登録します。");
    QTest::newRow("も") << QStringLiteral("cmdAbout") << QStringLiteral("バージョン情報");
    QTest::newRow("?") << QStringLiteral("cmdHelp") << QStringLiteral("ヘルプ");
    QTest::newRow("W") << QStringLiteral("cmdWindow")
                       << QStringLiteral(
                                  "ウィンドウを常に最前面表示にするかどうかを切り替えます。");
    QTest::newRow("picture button") << QStringLiteral("imgMofune")
                                    << QStringLiteral("サブウィンドウを縮めたり広げたりします。");
    // The list has a hint but no tooltip. QString() compares equal to any empty string, so the row
    // holds whether the tooltip is null or just empty.
    QTest::newRow("list has none") << QStringLiteral("lstmain") << QString();
}

void tst_Hints::tooltips()
{
    QFETCH(QString, control);
    QFETCH(QString, tip);
    MainRun run;
    frmMain &w = run.start();
    QCOMPARE(w.findChild<QWidget *>(control)->toolTip(), tip);
}

void tst_Hints::help_data()
{
    // files are created in the run's directory before the click. opened is the one that must be
    // chosen, and an empty string stands for the message box.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::newRow("neither file: the message") << QStringList{} << QString();
    QTest::newRow("readme only") << QStringList{QStringLiteral("readme.html")}
                                 << QStringLiteral("readme.html");
    // Both files are present, so this row settles the order of preference: the .chm wins and the
    // page isn't opened as well.
    QTest::newRow("both: the help file")
            << QStringList{QStringLiteral("readme.html"), QStringLiteral("mofuneHelp.chm")}
            << QStringLiteral("mofuneHelp.chm");
}

void tst_Hints::help()
{
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    MainRun run;
    frmMain &w = run.start();
    // Written after start(), so the command has to look for the files when it is clicked; a lookup
    // made once at start-up would fail here. The content "x" is a filler, as the test compares
    // paths only. The names are plain ASCII, so toLatin1() loses nothing.
    for (const QString &f : files)
        run.write(f.toLatin1().constData(), "x");
    QTest::mouseClick(w.controls().cmdHelp, Qt::LeftButton);
    if (opened.isEmpty()) {
        QVERIFY(run.fake->openedDocuments.isEmpty());
        QVERIFY(run.fake->openedHelpFiles.isEmpty());
        // Exactly one box, so a second message after the first would fail too.
        QCOMPARE(run.fake->msgBoxes.size(), 1);
        QCOMPARE(run.fake->msgBoxes[0].prompt, QStringLiteral("helpファイルがありません"));
        QCOMPARE(run.fake->msgBoxes[0].buttons, 0);
        QCOMPARE(run.fake->msgBoxes[0].title, QStringLiteral("もふね顔文字"));
    } else {
        QVERIFY(run.fake->msgBoxes.isEmpty());
        // The help file goes to the help viewer, the page to its associated program.
        const QStringList expected{run.dir.filePath(opened)};
        // The suffix decides which of the two lists must hold the path. The other is compared with
        // an empty list, so a file handed to both openers would be noticed.
        const bool helpFile = opened.endsWith(QLatin1String(".chm"));
        QCOMPARE(run.fake->openedHelpFiles, helpFile ? expected : QStringList());
        QCOMPARE(run.fake->openedDocuments, helpFile ? QStringList() : expected);
    }
}

void tst_Hints::helpThatCannotOpenSaysSo_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("readme page") << QStringLiteral("readme.html");
    QTest::newRow("help file") << QStringLiteral("mofuneHelp.chm");
}

// Covers a help file that exists but fails to open, for both kinds of file. The user must then see
// one message naming the file, not the text for missing files that help() checks.
void tst_Hints::helpThatCannotOpenSaysSo()
{
    QFETCH(QString, file);
    MainRun run;
    frmMain &w = run.start();
    run.write(file.toLatin1().constData(), "x");
    // Set after start() and before the click, so the failure is in force when the command tries to
    // open the file.
    run.fake->openingFails = true;
    QTest::mouseClick(w.controls().cmdHelp, Qt::LeftButton);
    QCOMPARE(run.fake->msgBoxes.size(), 1);
    // The second line of the message is the full path with the platform's own separators:
    // backslashes on Windows, unchanged elsewhere. Comparing with the bare filePath() would
    // therefore fail on Windows.
    QCOMPARE(run.fake->msgBoxes[0].prompt,
             QStringLiteral("ヘルプを開けませんでした。\n")
                     + QDir::toNativeSeparators(run.dir.filePath(file)));
    // Differs from the 0 expected when no file is there, so the two cases are told apart by more
    // than their text.
    QCOMPARE(run.fake->msgBoxes[0].buttons, 48);
    QCOMPARE(run.fake->msgBoxes[0].title, QStringLiteral("もふね顔文字"));
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(tst_Hints)
#include "tst_hints.moc"
