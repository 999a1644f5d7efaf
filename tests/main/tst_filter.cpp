// Typing into the list finds entries: what is in view and selected, the status line and the
// accessible description, and that every command while filtered acts on the same entry as it
// would unfiltered, the data file coming out byte for byte the same.

#include "tests/main/MainTestSupport.h"

#include "platform/CommandButton.h"
#include "platform/TextBox.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Positions matter, since the tables below name them. One word is written in half-width kana at 0,
// hiragana at 2 and katakana at 5, there on the second line; 3 and 4 hold Latin letters in normal
// and full width.
const QStringList entries{
        u"(´・ω・`)ｼｮﾎﾞｰﾝ"_s, u"(^o^)"_s,
        u"しょぼーん"_s,      u"Www"_s,
        u"ｗ(ﾟдﾟ)ｗ"_s,       u"上の行\r\nショボーン(´・ω・`)"_s,
        u"（＾ω＾）"_s,       u"おっおっ"_s,
};

// Keys whose text is `text`, one code point each, as a keyboard layout sends them.
void typeKeys(platform::ListBox *list, const QString &text)
{
    // Going by code point keeps a character outside the basic plane in one key event instead of
    // splitting it into two surrogates.
    for (const uint c : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        // For ASCII letters the Qt key code is the upper-case character: w (0x77) gives 0x57,
        // Key_W. Everything else is sent as Key_unknown, so the list can learn such a character
        // only from the event's text. Case too is carried by the text, as no Shift is set.
        const int key = c < 0x80 && QChar(c).isLetter() ? int(QChar(c).toUpper().unicode())
                                                        : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, one);
        QApplication::sendEvent(list, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, one);
        QApplication::sendEvent(list, &release);
    }
}

// What an input method sends: the composition, then the committed text.
void commitThroughInputMethod(platform::ListBox *list, const QString &reading,
                              const QString &committed)
{
    // The first event carries only the uncommitted reading. The second has an empty composition
    // and the commit string, which ends the composing.
    QInputMethodEvent composing(reading, {});
    QApplication::sendEvent(list, &composing);
    QInputMethodEvent done;
    done.setCommitString(committed);
    QApplication::sendEvent(list, &done);
}

// Gives the full-list positions of the rows in view, top to bottom. With ω typed, rows 0, 1 and 2
// yield 0, 5 and 6.
QList<int> inView(const platform::ListBox *list)
{
    QList<int> out;
    for (int r = 0; r < list->visibleRowCount(); ++r)
        out.append(list->positionOfVisibleRow(r));
    return out;
}

// The expected status text, spacing included; it is compared with the help label and with the
// accessible description.
QString status(const QString &filter, int count)
{
    return u"絞り込み: %1　%2 件"_s.arg(filter).arg(count);
}

// The drop point lies near the top of the list whatever is selected, so a row that expects the
// text at 5 also shows that the pointer does not choose the place.
void dropText(frmMain &w, const QString &text)
{
    platform::ListBox *list = w.controls().lstmain;
    QMimeData mime;
    mime.setText(text);
    dropOn(list->viewport(), QPoint(5, 5), &mime);
}

using Command = std::function<void(frmMain &, MainRun &)>;

} // namespace

// Each test starts its own window on the same eight entries. Filtering changes only which rows are
// in view: ListIndex and the positions in the tables count all entries, hidden ones included.
class tst_Filter final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typingNarrowsTheList_data();
    void typingNarrowsTheList();
    void inputMethodTextFilters();
    void backspaceWidensEscShowsAll();
    void escSelectsTheEntryOfBeforeWhenNoMatchWasLeft();
    void copyCommandsCopyTheSelectedMatch_data();
    void copyCommandsCopyTheSelectedMatch();
    void commandsActOnTheSameEntry_data();
    void commandsActOnTheSameEntry();
    void dragWhileFilteredMovesNothing();
    void keyboardMoveWhileFilteredMovesNothing();
    void filterIsToldToScreenReaders();
    void statusLineOverTheListShowsTheFilter();
};

void tst_Filter::typingNarrowsTheList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("found");
    // Case is ignored, but three letters in a row are needed: Www matches, while ｗ(ﾟдﾟ)ｗ has only
    // single ones.
    QTest::newRow("Latin, case folded") << u"wWw"_s << QList<int>{3};
    QTest::newRow("Latin finds full-width") << u"w("_s << QList<int>{4};
    // Half-width ﾎﾞ is two characters and has to match the single ぼ at 2 and ボ at 5, so the match
    // cannot compare character by character.
    QTest::newRow("half-width kana") << u"ｼｮﾎﾞｰﾝ"_s << QList<int>{0, 2, 5};
    QTest::newRow("full-width kana") << u"ショボーン"_s << QList<int>{0, 2, 5};
    QTest::newRow("full-width letter") << u"Ｗ"_s << QList<int>{3, 4};
    // Position 5 has these symbols after its line break, so the search covers the whole entry and
    // not just its first line.
    QTest::newRow("symbols, past the first line") << u"(´・ω"_s << QList<int>{0, 5};
    QTest::newRow("nothing matches") << u"zzz"_s << QList<int>{};
}

void tst_Filter::typingNarrowsTheList()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, found);
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    // Taken before typing, because a filter without matches has to leave the sub-window as it was.
    const QString shownBefore = w.controls().txtSub->Text();
    typeKeys(list, typed);
    QCOMPARE(list->FilterText(), typed);
    QCOMPARE(inView(list), found);
    // Entries out of view still count, so this stays 8 whatever was typed.
    QCOMPARE(list->ListCount(), entries.size());
    QCOMPARE(w.controls().lblHelp->text(), status(typed, int(found.size())));
    if (found.isEmpty()) {
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(w.controls().txtSub->Text(), shownBefore);
    } else {
        // The first match is selected and shown.
        QCOMPARE(list->ListIndex(), found.first());
        QCOMPARE(w.controls().txtSub->Text(), entries.at(found.first()));
    }
}

void tst_Filter::inputMethodTextFilters()
{
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    // This composition is sent without a commit, so that the state in between can be checked. The
    // status line then shows the reading with the full count of 8.
    QInputMethodEvent composing(u"しょぼ"_s, {});
    QApplication::sendEvent(list, &composing);
    // The composition is shown, but nothing is narrowed before it is committed.
    QCOMPARE(w.controls().lblHelp->text(), status(u"しょぼ"_s, int(entries.size())));
    QCOMPARE(inView(list).size(), entries.size());
    commitThroughInputMethod(list, u"しょぼーん"_s, u"しょぼーん"_s);
    QCOMPARE(inView(list), (QList<int>{0, 2, 5}));
    // Narrowed further by a key.
    typeKeys(list, u"("_s);
    // The filter is now しょぼーん followed by a bracket. Position 0 has its bracket before the word
    // and 2 has none, which leaves 5.
    QCOMPARE(inView(list), (QList<int>{5}));
    QCOMPARE(list->ListIndex(), 5);
    QCOMPARE(w.controls().lblHelp->text(), status(u"しょぼーん("_s, 1));
}

void tst_Filter::backspaceWidensEscShowsAll()
{
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    // ω alone matches 0, 5 and 6, but with x added nothing does. Backspace takes off the x and
    // brings the three back.
    typeKeys(list, u"ωx"_s);
    QCOMPARE(inView(list), QList<int>{});
    QTest::keyClick(list, Qt::Key_Backspace);
    QCOMPARE(list->FilterText(), u"ω"_s);
    QCOMPARE(inView(list), (QList<int>{0, 5, 6}));
    // Down goes by rows in view, from 0 straight to 5 past the hidden entries. Esc then keeps 5,
    // because a match was selected when the filter ended.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->ListIndex(), 5);
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(list->FilterText(), QString());
    QVERIFY(!list->isFiltered());
    QCOMPARE(list->visibleRowCount(), entries.size());
    QCOMPARE(list->ListIndex(), 5);
    QCOMPARE(w.controls().lblHelp->text(), QString());
}

void tst_Filter::escSelectsTheEntryOfBeforeWhenNoMatchWasLeft()
{
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    // Selects an entry other than the one chosen at start-up, so that coming back to 3 after Esc
    // can only be the remembered selection.
    list->setListIndex(3);
    typeKeys(list, u"zz"_s);
    QCOMPARE(list->ListIndex(), -1);
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(list->ListIndex(), 3);
    QCOMPARE(w.controls().txtSub->Text(), entries.at(3));
}

void tst_Filter::copyCommandsCopyTheSelectedMatch_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << u"Enter"_s;
    QTest::newRow("Ctrl+C") << u"Ctrl+C"_s;
    QTest::newRow("double-click") << u"double-click"_s;
}

void tst_Filter::copyCommandsCopyTheSelectedMatch()
{
    QFETCH(QString, how);
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    typeKeys(list, u"ｼｮﾎﾞｰﾝ"_s);
    // End goes to the last match, 5, and not to the last entry, 7. Position 5 has two lines, so
    // the clipboard check also shows that the whole entry is copied.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->ListIndex(), 5);
    if (how == u"Enter")
        QTest::keyClick(list, Qt::Key_Return);
    else if (how == u"Ctrl+C")
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    else
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 5));
    QCOMPARE(run.fake->clipboard, entries.at(5));
    QCOMPARE(list->FilterText(), u"ｼｮﾎﾞｰﾝ"_s);
}

void tst_Filter::commandsActOnTheSameEntry_data()
{
    // Each row carries its command as a function, so the same code runs once without a filter and
    // once with one.
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("selectedAfter");
    const Command take = [](frmMain &w, MainRun &run) {
        run.fake->clipboard = u"（´ー｀）クリップ"_s;
        w.controls().cmdGet->click();
    };
    const Command add = [](frmMain &w, MainRun &) {
        w.commands().addAtSelection(u"新しい\r\n顔"_s);
    };
    const Command drop = [](frmMain &w, MainRun &) { dropText(w, u"(・∀・)落とした"_s); };
    const Command del = [](frmMain &w, MainRun &) {
        QTest::keyClick(w.controls().lstmain, Qt::Key_Delete);
    };
    const Command delButton = [](frmMain &w, MainRun &) { w.controls().cmdDel->click(); };
    const Command save = [](frmMain &w, MainRun &) {
        w.controls().txtSub->setText(u"書き換えた"_s);
        w.controls().cmdSave->click();
    };
    QTest::newRow("G") << take << 5 << 5;
    QTest::newRow("新") << add << 2 << 2;
    QTest::newRow("drop") << drop << 5 << 5;
    // Entry 3, Www, moves up to 2 and becomes selected. It does not match the filter ー, yet it has
    // to be in view.
    QTest::newRow("Delete, a hidden entry follows") << del << 2 << 2;
    // No entry follows the last one, so the selection falls back from 7 to 6.
    QTest::newRow("消, the last entry") << delButton << 7 << 6;
    QTest::newRow("保") << save << 5 << 5;
}

void tst_Filter::commandsActOnTheSameEntry()
{
    QFETCH(Command, command);
    QFETCH(int, selected);
    QFETCH(int, selectedAfter);
    // Holds the file written by the unfiltered run. The block below ends that run's lifetime
    // before the second MainRun starts.
    QByteArray unfiltered;
    {
        MainRun run;
        frmMain &w = startWith(run, entries);
        w.controls().lstmain->setListIndex(selected);
        command(w, run);
        QCOMPARE(w.controls().lstmain->ListIndex(), selectedAfter);
        run.close();
        unfiltered = run.read("kao.txt");
    }
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    // A filter matching the selected entry among others, the entry picked by the keys.
    typeKeys(list, selected == 7 ? u"っ"_s : u"ー"_s);
    // Guards the loop below: Down only reaches rows in view, so a selected entry that is hidden
    // would never be reached.
    QVERIFY(list->visibleRowOf(selected) >= 0);
    while (list->ListIndex() != selected)
        QTest::keyClick(list, Qt::Key_Down);
    const int countBefore = list->visibleRowCount();
    command(w, run);
    QCOMPARE(list->ListIndex(), selectedAfter);
    // The selection is in view; the filter and the status line are kept.
    QVERIFY(list->visibleRowOf(list->ListIndex()) >= 0);
    QVERIFY(list->isFiltered());
    QCOMPARE(w.controls().lblHelp->text(), status(list->FilterText(), list->visibleRowCount()));
    // A delete may take one row away and the other commands none. The texts of 新, the drop and 保
    // do not contain the typed ー, so these rows also check that a selected entry stays in view
    // without matching.
    QVERIFY(list->visibleRowCount() >= countBefore - 1);
    run.close();
    QCOMPARE(run.read("kao.txt"), unfiltered);
}

void tst_Filter::dragWhileFilteredMovesNothing()
{
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    typeKeys(list, u"ｼｮﾎﾞｰﾝ"_s);
    QWidget *vp = list->viewport();
    // The press alone already replaces the filter status with the notice that reordering is off,
    // and the move that follows has to leave it there.
    QTest::mousePress(vp, Qt::LeftButton, {}, rowCenter(list, 0));
    QCOMPARE(w.controls().lblHelp->text(),
             u"絞り込み中は並べ替えできません（Escで絞り込みを解除）"_s);
    QMouseEvent held(QEvent::MouseMove, rowCenter(list, 5), vp->mapToGlobal(rowCenter(list, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &held);
    QCOMPARE(w.controls().lblHelp->text(),
             u"絞り込み中は並べ替えできません（Escで絞り込みを解除）"_s);
    QCOMPARE(list->MousePointer(), int(platform::ListBox::DefaultArrow));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowCenter(list, 5));
    // The selection followed the pointer; no entry moved.
    QCOMPARE(list->ListIndex(), 5);
    // Only the number of labels is checked here; the file comparison below proves that the order
    // is unchanged.
    QCOMPARE(listLabels(list).size(), entries.size());
    run.close();
    QCOMPARE(run.read("kao.txt"), kaoBytes(entries));
}

void tst_Filter::keyboardMoveWhileFilteredMovesNothing()
{
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    typeKeys(list, u"ｼｮﾎﾞｰﾝ"_s);
    QTest::keyClick(list, Qt::Key_Down); // position 2
    // Plain Down would go on to the next match, 5. The index staying 2 shows that Alt+Down moves
    // neither the selection nor, by the file check, the entry.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(list->ListIndex(), 2);
    run.close();
    QCOMPARE(run.read("kao.txt"), kaoBytes(entries));
}

void tst_Filter::filterIsToldToScreenReaders()
{
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    // Qt keeps ownership of the interface, so it is not deleted here. It is asked again after each
    // step, as the description follows the filter.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
    QVERIFY(a);
    typeKeys(list, u"ω"_s);
    QCOMPARE(a->text(QAccessible::Description), status(u"ω"_s, 3));
    // The count follows a deletion.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(a->text(QAccessible::Description), status(u"ω"_s, 3)); // the next entry is shown
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(a->text(QAccessible::Description), QString());
}

void tst_Filter::statusLineOverTheListShowsTheFilter()
{
    MainRun run;
    frmMain &w = startWith(run, entries);
    platform::ListBox *list = w.controls().lstmain;
    QTest::mouseMove(list->viewport(), QPoint(10, 10));
    QCOMPARE(w.controls().lblHelp->text(),
             u"●クリック＝選択、サブウィンドウ表示　●ダブルクリック＝コピー"_s);
    typeKeys(list, u"ω"_s);
    // Hovering the button puts its own hint in the help line. Going back to the list has to bring
    // back the filter status and not the click hint seen before typing.
    QTest::mouseMove(w.controls().cmdGet, QPoint(5, 5));
    QCOMPARE(w.controls().lblHelp->text(),
             u"クリップボードよりテキストを取得し、リスト選択位置に登録します。"_s);
    QTest::mouseMove(list->viewport(), QPoint(10, 12));
    QCOMPARE(w.controls().lblHelp->text(), status(u"ω"_s, 3));
}

QTEST_MAIN(tst_Filter)
#include "tst_filter.moc"
