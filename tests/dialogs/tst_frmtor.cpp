/*
 * Drives the registration dialog through its real modal loop and checks what it hands back, its
 * keys, its layout and its text drops. AddStart runs the loop and returns only when the dialog has
 * closed, so the tests queue their actions with whenShown beforehand; what must be read while the
 * form is open goes into locals and is compared afterwards. The result has two parts: the bool
 * tells whether the text was registered, and the string argument receives it. Places and sizes are
 * in twips.
 */
#include "platform/CommandButton.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/RecordingServices.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "ui/dialogs/frmtor.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QRectF>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using dialogtest::whenShown;

namespace {

// The break is CR LF, two characters, and both count in the selection length that opening()
// compares with kPrompt.size().
const QString kPrompt = u"登録したい文字を入力して\r\n登録ボタンでリストに追加できます。"_s;

// Finds a button by its object name. findChild gives null for an unknown name, so the names passed
// in must follow the dialog's.
platform::CommandButton *button(frmtor &dlg, const QString &name)
{
    return dlg.findChild<platform::CommandButton *>(name);
}

// Reads a control's place from its Twips rather than from its pixel geometry, so that layout() can
// compare exact twip values. The widget must have a Twips.
QRectF twips(QWidget *w)
{
    const platform::Twips *t = platform::Twips::of(w);
    return {t->left(), t->top(), t->width(), t->height()};
}

// Data that claims text but cannot hand it over, as a broken drag source does.
class UnreadableText final : public QMimeData
{
public:
    QStringList formats() const override { return {u"text/plain"_s}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == u"text/plain"_s; }

protected:
    // An invalid QVariant makes QMimeData::text() come back empty although the format is
    // announced, so the failure appears only when the text is fetched.
    QVariant retrieveData(const QString &, QMetaType) const override { return {}; }
};

// Drags `mime` over the text box and drops it there; returns whether the drag was accepted.
bool dragAndDrop(QWidget *target, const QMimeData *mime)
{
    // A scroll area receives drags on its viewport, not on itself. The cast is unchecked, so the
    // target must be a QAbstractScrollArea.
    QWidget *viewport = static_cast<QAbstractScrollArea *>(target)->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // Copy and move are both offered and only a copy counts as accepted: a drag answered with a
    // move would ask the source to give its text up.
    const bool accepted = move.isAccepted() && move.dropAction() == Qt::CopyAction;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                    Qt::NoModifier);
    // Sent even when the move was refused, so the refused cases also show that a drop leaves the
    // text alone.
    QApplication::sendEvent(viewport, &drop);
    return accepted;
}

} // namespace

class tst_frmtor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opening();
    void outcome_data();
    void outcome();
    void keyboard();
    void layout_data();
    void layout();
    void freshDesignSizeEachOpening();
    void drop_data();
    void drop();
};

// The prompt is selected in the focused text box, and the dialog hangs from mid-screen.
void tst_frmtor::opening()
{
    platform::RecordingServices rec;
    rec.m_screen = QSizeF(19200, 15360);
    QWidget owner;
    frmtor dlg(rec, &owner);
    QWidget *focus = nullptr;
    QString text;
    // Start values that the checks do not expect, so a run in which the actions never happened
    // fails.
    int selStart = -1, selLength = -1;
    float top = -1, left = -1, width = -1, scaleW = -1, scaleH = -1;
    whenShown(dlg, [&] {
        // Everything up to the key press is read first, because the key replaces the prompt and
        // ends its selection.
        focus = QApplication::focusWidget();
        text = dlg.Text1()->Text();
        selStart = dlg.Text1()->SelStart();
        selLength = dlg.Text1()->SelLength();
        top = dlg.Top();
        left = dlg.Left();
        width = dlg.Width();
        scaleW = dlg.ScaleWidth();
        scaleH = dlg.ScaleHeight();
        QTest::keyClicks(dlg.Text1(), u"x"_s);
        text += u'|' + dlg.Text1()->Text();
        button(dlg, u"CancelButton"_s)->click();
    });
    QString s;
    dlg.AddStart(s);

    QCOMPARE(dlg.Caption(), u"もふね顔文字 -登録-"_s);
    QCOMPARE(focus, dlg.Text1());
    QCOMPARE(text, kPrompt + u"|x"_s); // the first key replaced the whole prompt
    QCOMPARE(selStart, 0);
    QCOMPARE(selLength, int(kPrompt.size()));
    QCOMPARE(top, 7680.f); // half the screen height, not lifted by half the dialog's height
    // 19200 / 2 = 9600, less half the width: centred across, unlike the top edge.
    QCOMPARE(left, 9600.f - width / 2);
    QCOMPARE(scaleW, 4695.f);
    QCOMPARE(scaleH, 3150.f);
}

// Ways to leave the dialog: the first two register the text, the other three give it up.
enum class Leave { OkClick, AltT, CancelClick, AltC, CloseBox };

// The prompt is selected at opening, so typed text replaces it, and an untouched box registers the
// prompt itself. Giving up returns false and an empty string, whatever was typed.
void tst_frmtor::outcome_data()
{
    QTest::addColumn<QString>("typed"); // "\b": empty the box first
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");

    QTest::newRow("登録 untouched: the prompt") << QString() << Leave::OkClick << true << kPrompt;
    QTest::newRow("Alt+T untouched") << QString() << Leave::AltT << true << kPrompt;
    QTest::newRow("登録 after typing") << u"(^_^)"_s << Leave::OkClick << true << u"(^_^)"_s;
    // keyClicks turns \b into Backspace, which deletes the selected prompt. Registering the empty
    // box still returns true.
    QTest::newRow("登録 with the box emptied") << u"\b"_s << Leave::OkClick << true << QString();
    QTest::newRow("登録 keeps spaces untrimmed")
            << u"  a  "_s << Leave::OkClick << true << u"  a  "_s;
    QTest::newRow("ｷｬﾝｾﾙ after typing") << u"abc"_s << Leave::CancelClick << false << QString();
    QTest::newRow("Alt+C after typing") << u"abc"_s << Leave::AltC << false << QString();
    QTest::newRow("close box after typing") << u"abc"_s << Leave::CloseBox << false << QString();
    QTest::newRow("close box untouched") << QString() << Leave::CloseBox << false << QString();
}

void tst_frmtor::outcome()
{
    QFETCH(QString, typed);
    QFETCH(Leave, leave);
    QFETCH(bool, result);
    QFETCH(QString, text);

    platform::RecordingServices rec;
    QWidget owner;
    frmtor dlg(rec, &owner);
    whenShown(dlg, [&] {
        if (!typed.isEmpty())
            QTest::keyClicks(dlg.Text1(), typed);
        switch (leave) {
        case Leave::OkClick:
            QTest::mouseClick(button(dlg, u"OKButton"_s), Qt::LeftButton);
            break;
        case Leave::CancelClick:
            QTest::mouseClick(button(dlg, u"CancelButton"_s), Qt::LeftButton);
            break;
        case Leave::AltT:
            QTest::keyClick(dlg.Text1(), Qt::Key_T, Qt::AltModifier);
            break;
        case Leave::AltC:
            QTest::keyClick(dlg.Text1(), Qt::Key_C, Qt::AltModifier);
            break;
        case Leave::CloseBox:
            dlg.windowHandle()->close(); // as the window manager asks it
            break;
        }
    });
    // Filled beforehand, so the cancelled rows prove that AddStart empties the string and does not
    // merely leave it alone.
    QString s = u"left from before"_s;
    QCOMPARE(dlg.AddStart(s), result);
    QCOMPARE(s, text);
    QVERIFY(!dlg.isVisible());
}

// Enter makes a line break and Esc does nothing: neither key belongs to a button. Tab walks
// text box, 登録, ｷｬﾝｾﾙ.
void tst_frmtor::keyboard()
{
    platform::RecordingServices rec;
    QWidget owner;
    frmtor dlg(rec, &owner);
    bool openAfterEsc = false;
    QWidget *afterTab = nullptr, *afterSecondTab = nullptr;
    whenShown(dlg, [&] {
        platform::TextBox *box = dlg.Text1();
        QTest::keyClicks(box, u"a"_s);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, u"b"_s);
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(box, Qt::Key_Escape);
        // A short wait, so that a close queued by Esc would have happened before isVisible() is
        // asked.
        QTest::qWait(50);
        openAfterEsc = dlg.isVisible();
        // Tab leaves the box instead of entering a tab character; the text compared below would
        // show one.
        QTest::keyClick(box, Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        QTest::keyClick(afterTab, Qt::Key_Tab);
        afterSecondTab = QApplication::focusWidget();
        // Sent from ｷｬﾝｾﾙ, so the access key of 登録 must work while the other button has the focus.
        QTest::keyClick(afterSecondTab, Qt::Key_T, Qt::AltModifier);
    });
    QString s;
    QVERIFY(dlg.AddStart(s));
    QVERIFY(openAfterEsc);
    QCOMPARE(s, u"a\r\nb\r\n"_s);
    QCOMPARE(afterTab, button(dlg, u"OKButton"_s));
    QCOMPARE(afterSecondTab, button(dlg, u"CancelButton"_s));
}

// For a client area w by h the text box sits at (0, 120), w wide and h - 500 high. 登録 has its left
// edge at w - 2430, ｷｬﾝｾﾙ 1215 further right, and the top of both is the text box height plus 130.
// With 6000 by 3150 that gives a height of 2650, left edges 3570 and 4785, and a top of 2780. When
// w - 2430 or h - 500 is not above zero, the values that depend on it stay as they were.
void tst_frmtor::layout_data()
{
    QTest::addColumn<QList<QSizeF>>("clientSizes"); // applied in order after the first showing
    QTest::addColumn<QRectF>("text1");
    QTest::addColumn<QPointF>("ok");
    QTest::addColumn<QPointF>("cancel");

    QTest::newRow("first showing") << QList<QSizeF>{} << QRectF(0, 120, 4695, 2650)
                                   << QPointF(2265, 2780) << QPointF(3480, 2780);
    QTest::newRow("wider: buttons follow the right edge")
            << QList<QSizeF>{{6000, 3150}} << QRectF(0, 120, 6000, 2650) << QPointF(3570, 2780)
            << QPointF(4785, 2780);
    QTest::newRow("taller: text box grows, buttons go down")
            << QList<QSizeF>{{4695, 4000}} << QRectF(0, 120, 4695, 3500) << QPointF(2265, 3630)
            << QPointF(3480, 3630);
    // 2431 - 2430 = 1 is still applied; the next row is one twip narrower, gives 0 and moves no
    // button.
    QTest::newRow("2431 wide: buttons still move")
            << QList<QSizeF>{{2431, 3150}} << QRectF(0, 120, 2431, 2650) << QPointF(1, 2780)
            << QPointF(1216, 2780);
    QTest::newRow("2430 wide: buttons stay")
            << QList<QSizeF>{{2430, 3150}} << QRectF(0, 120, 2430, 2650) << QPointF(2265, 2780)
            << QPointF(3480, 2780);
    // 2000 - 2430 is negative, so the buttons stay where the width of 6000 put them, while the
    // text box still follows to 2000.
    QTest::newRow("narrow after wide: buttons keep the wide places")
            << QList<QSizeF>{{6000, 3150}, {2000, 3150}} << QRectF(0, 120, 2000, 2650)
            << QPointF(3570, 2780) << QPointF(4785, 2780);
    QTest::newRow("501 high: text box 1 twip high")
            << QList<QSizeF>{{4695, 501}} << QRectF(0, 120, 4695, 1) << QPointF(2265, 131)
            << QPointF(3480, 131);
    QTest::newRow("500 high: text box and buttons stay")
            << QList<QSizeF>{{4695, 500}} << QRectF(0, 120, 4695, 2650) << QPointF(2265, 2780)
            << QPointF(3480, 2780);
    // 400 - 500 is negative, so the height of 3500 from the 4000 step stays, and the button tops
    // stay with it at 3630.
    QTest::newRow("low after tall: the tall height stays")
            << QList<QSizeF>{{4695, 4000}, {4695, 400}} << QRectF(0, 120, 4695, 3500)
            << QPointF(2265, 3630) << QPointF(3480, 3630);
    // 4696.5 - 2430 = 2266.5 rounds to 2266, and ｷｬﾝｾﾙ is that plus 1215, so 3481. Rounding 4696.5
    // - 1215 = 3481.5 by itself would give 3482.
    QTest::newRow("half twips round to even")
            << QList<QSizeF>{{4696.5, 3150.5}} << QRectF(0, 120, 4696, 2650) << QPointF(2266, 2780)
            << QPointF(3481, 2780);
    // Here the even neighbour lies above: 4697.5 becomes 4698, 2651.5 becomes 2652 and 2267.5
    // becomes 2268, which puts ｷｬﾝｾﾙ at 2268 + 1215 = 3483.
    QTest::newRow("odd half twips round up to even")
            << QList<QSizeF>{{4697.5, 3151.5}} << QRectF(0, 120, 4698, 2652) << QPointF(2268, 2782)
            << QPointF(3483, 2782);
}

void tst_frmtor::layout()
{
    QFETCH(QList<QSizeF>, clientSizes);
    QFETCH(QRectF, text1);
    QFETCH(QPointF, ok);
    QFETCH(QPointF, cancel);

    platform::RecordingServices rec;
    QWidget owner;
    frmtor dlg(rec, &owner);
    QRectF gotText, gotOk, gotCancel, gotClient;
    whenShown(dlg, [&] {
        // The sizes are applied one after another, because places from an earlier size may outlast
        // a later one.
        for (const QSizeF &size : clientSizes)
            dlg.setClientSize(float(size.width()), float(size.height()));
        gotClient = QRectF(0, 0, dlg.ScaleWidth(), dlg.ScaleHeight());
        gotText = twips(dlg.Text1());
        gotOk = twips(button(dlg, u"OKButton"_s));
        gotCancel = twips(button(dlg, u"CancelButton"_s));
        dlg.close();
    });
    QString s;
    dlg.AddStart(s);

    // Makes sure that the form really took the last size, halves included, before the places are
    // judged by it.
    if (!clientSizes.isEmpty())
        QCOMPARE(gotClient.size(), clientSizes.last());
    QCOMPARE(gotText, text1);
    // Resizing moves the buttons but leaves them 1215 by 375.
    QCOMPARE(gotOk, QRectF(ok, QSizeF(1215, 375)));
    QCOMPARE(gotCancel, QRectF(cancel, QSizeF(1215, 375)));
}

// A resized dialog leaves nothing behind: the next object opens at the design size.
void tst_frmtor::freshDesignSizeEachOpening()
{
    platform::RecordingServices rec;
    QWidget owner;
    {
        frmtor first(rec, &owner);
        whenShown(first, [&] {
            // Larger than the design size both ways, so the text box and the buttons have all
            // changed before the first dialog is destroyed at the end of the block.
            first.setClientSize(7000, 5000);
            first.close();
        });
        QString s;
        first.AddStart(s);
    }
    frmtor second(rec, &owner);
    QSizeF client;
    QRectF cancel;
    whenShown(second, [&] {
        client = QSizeF(second.ScaleWidth(), second.ScaleHeight());
        cancel = twips(button(second, u"CancelButton"_s));
        second.close();
    });
    QString s;
    second.AddStart(s);
    QCOMPARE(client, QSizeF(4695, 3150));
    QCOMPARE(cancel, QRectF(3480, 2780, 1215, 375));
}

enum class Drag { Text, Picture, FileList, Unreadable };

void tst_frmtor::drop_data()
{
    QTest::addColumn<Drag>("drag");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("message");

    // Dropped in the middle of the box, yet the text lands at the very start, and the selected
    // prompt is kept.
    QTest::newRow("text at opening goes in front of the prompt")
            << Drag::Text << true << u"(・ω・)\r\n"_s + kPrompt << false;
    QTest::newRow("picture: refused, changes nothing")
            << Drag::Picture << false << kPrompt << false;
    // QMimeData can turn URLs into text when asked, so this row checks that a file list does not
    // get in that way.
    QTest::newRow("file list: refused, changes nothing")
            << Drag::FileList << false << kPrompt << false;
    // Accepted as a drag, since the text format is announced; the failure comes with the drop.
    QTest::newRow("unreadable text: message, nothing changed")
            << Drag::Unreadable << true << kPrompt << true;
}

void tst_frmtor::drop()
{
    QFETCH(Drag, drag);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    QFETCH(bool, message);

    platform::RecordingServices rec;
    QWidget owner;
    frmtor dlg(rec, &owner);
    std::unique_ptr<QMimeData> mime;
    switch (drag) {
    case Drag::Text:
        mime = std::make_unique<QMimeData>();
        mime->setText(u"(・ω・)\r\n"_s);
        break;
    case Drag::Picture:
        mime = std::make_unique<QMimeData>();
        mime->setImageData(QImage(4, 4, QImage::Format_RGB32));
        break;
    case Drag::FileList:
        mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl(u"file:///tmp/picture.png"_s)});
        break;
    case Drag::Unreadable:
        mime = std::make_unique<UnreadableText>();
        break;
    }
    bool gotAccepted = false;
    QString gotText;
    whenShown(dlg, [&] {
        gotAccepted = dragAndDrop(dlg.Text1(), mime.get());
        // Read before closing, because closing gives the text up and AddStart then hands back an
        // empty string.
        gotText = dlg.Text1()->Text();
        dlg.close();
    });
    QString s;
    dlg.AddStart(s);

    QCOMPARE(gotAccepted, accepted);
    QCOMPARE(gotText, text);
    if (message) {
        QCOMPARE(rec.msgBoxes.size(), 1);
        QCOMPARE(rec.msgBoxes[0].prompt, u"エラー\u3000\uFF1A文字列取得失敗しました"_s);
        QCOMPARE(rec.msgBoxes[0].buttons, 0);
        QCOMPARE(rec.msgBoxes[0].title, u"もふね顔文字 -登録-"_s);
    } else {
        QCOMPARE(rec.msgBoxes.size(), 0);
    }
}

QTEST_MAIN(tst_frmtor)
#include "tst_frmtor.moc"
