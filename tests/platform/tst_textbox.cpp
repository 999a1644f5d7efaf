// The text box: the exact text round trip, SelStart/SelLength in Text() characters, insert at
// caret, the data object rules, and drops that insert nothing by themselves.

#include "platform/DataObject.h"
#include "platform/TextBox.h"
#include "ui/common/DropRules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;
using platform::TextBox;

namespace {

struct TextWindow
{
    QWidget top;
    TextBox *box;
    explicit TextWindow(const QString &text = QString())
    {
        top.resize(400, 300);
        box = new TextBox(u"txtSub"_s, &top);
        box->setGeometry(10, 10, 300, 200);
        box->setText(text);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
    }
    QWindow *window() const { return top.windowHandle(); }
    void selectDoc(int anchor, int position) const
    {
        QTextCursor c = box->textCursor();
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        box->setTextCursor(c);
    }
};

// Data whose text cannot be read although it says it has some.
class FailingMime final : public QMimeData
{
public:
    QStringList formats() const override { return {u"text/plain"_s}; }
    bool hasFormat(const QString &mime) const override { return mime == u"text/plain"; }

protected:
    QVariant retrieveData(const QString &, QMetaType) const override { return {}; }
};

} // namespace

class tst_TextBox final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exactRoundTrip_data();
    void exactRoundTrip();
    void editedTextHasCrLf();
    void sameLengthEditIsAnEdit();
    void manyLinesSurviveResizing_data();
    void manyLinesSurviveResizing();
    void longLineCutIntoRowsStaysOneLine();
    void keptBytesSurviveEditsAndShowAsReplacement();
    void selStartCountsTextCharacters_data();
    void selStartCountsTextCharacters();
    void setSelStartAndLength();
    void insertAtCaret_data();
    void insertAtCaret();
    void dataObject_data();
    void dataObject();
    void dropsInsertNothingByThemselves_data();
    void dropsInsertNothingByThemselves();
    void neverADragSource();
};

void tst_TextBox::exactRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("CR LF") << u"(^_^)\r\n(-_-)"_s << 2;
    QTest::newRow("lone CR") << u"a\rb"_s << 2;
    QTest::newRow("lone LF") << u"a\nb"_s << 2;
    QTest::newRow("mixed, trailing CR LF") << u"a\r\nb\rc\nd\r\n"_s << 5;
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << 3;
    QTest::newRow("paragraph separator") << u"a\u2029b"_s << 2;
    QTest::newRow("line separator stays in its line") << u"a\u2028b"_s << 1;
    QTest::newRow("no-break space") << u"a\u00a0b"_s << 1;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("surrogate pair and ideographic space") << u"𠮷\u3000ｶ"_s << 1;
}

void tst_TextBox::exactRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    TextWindow w(text);
    QCOMPARE(w.box->Text(), text);
    QCOMPARE(w.box->document()->blockCount(), lines); // one row per line, no wrap
    QCOMPARE(w.box->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Selecting, moving the caret and changing the font are no edits.
    w.box->selectAll();
    w.box->setFont(QFont(u"Monospace"_s, 15));
    QCOMPARE(w.box->Text(), text);
}

void tst_TextBox::editedTextHasCrLf()
{
    TextWindow w(u"a\rb\nc"_s);
    w.box->setFocus();
    w.box->moveCursor(QTextCursor::End);
    QTest::keyClick(w.box, Qt::Key_Return);
    QTest::keyClicks(w.box, u"x"_s);
    QCOMPARE(w.box->Text(), u"a\r\nb\r\nc\r\nx"_s);
    // Typed back to what it was, the text reads back exactly again.
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QCOMPARE(w.box->Text(), u"a\rb\nc"_s);
    // A new text replaces the edited state.
    QTest::keyClicks(w.box, u"y"_s);
    w.box->setText(u"p\rq"_s);
    QCOMPARE(w.box->Text(), u"p\rq"_s);
}

void tst_TextBox::sameLengthEditIsAnEdit()
{
    // An edit that keeps the document's length: a character for a character, a break for a
    // character and back.
    TextWindow w(u"ab\r\ncd"_s);
    w.selectDoc(1, 2);
    QTest::keyClicks(w.box, u"x"_s);
    QCOMPARE(w.box->Text(), u"ax\r\ncd"_s);
    w.box->setText(u"ab\rcd"_s);
    w.selectDoc(2, 3); // the break
    QTest::keyClicks(w.box, u"z"_s);
    QCOMPARE(w.box->Text(), u"abzcd"_s);
    w.selectDoc(2, 3);
    QTest::keyClick(w.box, Qt::Key_Return);
    QCOMPARE(w.box->Text(), u"ab\rcd"_s);
}

void tst_TextBox::manyLinesSurviveResizing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("severalLinesABlock");
    QTest::addColumn<int>("rows"); // lines as shown
    const QString lines = u"(^_^)\r\n"_s.repeated(30000);
    QTest::newRow("CR LF lines") << lines + u"end"_s << true << 30001;
    QTest::newRow("CR LF lines, a trailing break") << lines << true << 30001;
    QTest::newRow("one lone LF among them") << lines + u"a\nend"_s << false << 30002;
    // A line longer than a row is shown in rows of that length.
    constexpr int row = TextBox::longestRow;
    QTest::newRow("a long line") << u"x"_s.repeated(2 * row + 100) + u"\r\nend"_s << true << 4;
    QTest::newRow("a surrogate pair where the line is cut")
            << u"a"_s.repeated(row - 1) + u"😀"_s + u"b"_s.repeated(row + 10) << true << 3;
}

void tst_TextBox::manyLinesSurviveResizing()
{
    // Enough lines that a new width keeps the layouts the document has, and, when every break
    // is CR LF, that several lines share a block.
    QFETCH(QString, text);
    QFETCH(bool, severalLinesABlock);
    QFETCH(int, rows);
    const int lines = int(text.count(u'\n')) + 1;
    TextWindow w(text);
    w.box->resize(200, 150);
    w.box->resize(350, 180);
    QTest::qWait(20);
    QCOMPARE(w.box->Text(), text);
    QCOMPARE(w.box->document()->lineCount(), rows);
    if (lines > 1000)
        QCOMPARE(w.box->document()->blockCount() < lines / 32, severalLinesABlock);
    QVERIFY(w.box->verticalScrollBar()->maximum() >= rows - 20);
    w.box->moveCursor(QTextCursor::End);
    QCOMPARE(w.box->SelStart(), int(text.size()));
    QVERIFY(w.box->viewport()->rect().contains(w.box->cursorRect()));
    // Edits: a break typed in the middle, a character at the end, each read back with CR LF.
    QTest::keyClicks(w.box, u"x"_s);
    w.box->setSelStart(7);
    QTest::keyClick(w.box, Qt::Key_Return);
    QString edited = text + u'x';
    edited.insert(7, u"\r\n"_s);
    edited.replace(u'\n', u"\r\n"_s).replace(u"\r\r\n"_s, u"\r\n"_s);
    QCOMPARE(w.box->Text(), edited);
    QCOMPARE(w.box->document()->lineCount(), rows + 1);
    w.box->setText(u"x"_s);
    w.box->resize(250, 150);
    QCOMPARE(w.box->Text(), u"x"_s);
}

void tst_TextBox::longLineCutIntoRowsStaysOneLine()
{
    // Where a long line is cut the text has no break: positions, copies and edits there.
    constexpr int row = TextBox::longestRow;
    const QString text = u"顔"_s.repeated(row) + u"ω"_s.repeated(row - 96);
    TextWindow w(text);
    QCOMPARE(w.box->document()->lineCount(), 2);
    w.box->setSelStart(row - 6);
    w.box->setSelLength(10);
    QCOMPARE(w.box->SelStart(), row - 6);
    QCOMPARE(w.box->SelLength(), 10);
    w.box->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(row - 6, 10));
    w.box->setSelStart(row);
    QCOMPARE(w.box->SelStart(), row);
    QTest::keyClicks(w.box, u"x"_s);
    QCOMPARE(w.box->Text(), QString(text).insert(row, u'x'));
    QCOMPARE(w.box->SelStart(), row + 1);
    // A break typed in the cut line's second row, and one taken away where the line was cut.
    const int second = row + row / 2;
    w.box->setSelStart(second);
    QTest::keyClick(w.box, Qt::Key_Return);
    QString edited = QString(text).insert(row, u'x').insert(second, u"\r\n"_s);
    QCOMPARE(w.box->Text(), edited);
    // Backspace at the start of a row the line goes on in, and Delete at the end of the row
    // before: a character goes, as across any row of a wrapped line.
    w.box->setSelStart(row);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QCOMPARE(w.box->Text(), edited.remove(row - 1, 1));
    w.box->setText(text);
    w.box->setSelStart(row);
    w.box->moveCursor(QTextCursor::PreviousCharacter); // the end of the first row
    QTest::keyClick(w.box, Qt::Key_Delete);
    QCOMPARE(w.box->Text(), QString(text).remove(row, 1));
    w.box->moveCursor(QTextCursor::End);
    QCOMPARE(w.box->SelStart(), int(text.size()) - 1);
}

void tst_TextBox::keptBytesSurviveEditsAndShowAsReplacement()
{
    // A byte of the file kept as a lone surrogate: the edited text still holds it.
    const QString kept = u"x"_s + QChar(0xDC85) + u"y"_s;
    TextWindow w(kept);
    w.box->setFocus();
    w.box->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.box, u"z"_s);
    QCOMPARE(w.box->Text(), kept + u'z');
    // Drawn as U+FFFD is.
    TextWindow replaced(u"x\uFFFDy"_s);
    w.box->setText(kept);
    w.box->clearFocus();
    replaced.box->clearFocus();
    const QImage shown = w.box->viewport()->grab().toImage();
    QCOMPARE(shown, replaced.box->viewport()->grab().toImage());
    replaced.box->setText(u"xy"_s);
    QVERIFY(shown != replaced.box->viewport()->grab().toImage()); // the mark is drawn
}

void tst_TextBox::selStartCountsTextCharacters_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    // Text "ab\r\ncd\ref\ngh": in the document each break is one position.
    QTest::newRow("start") << 0 << 0 << 0 << 0;
    QTest::newRow("end of the first line") << 2 << 2 << 2 << 0;
    QTest::newRow("after CR LF") << 3 << 3 << 4 << 0;
    QTest::newRow("after lone CR") << 6 << 6 << 7 << 0;
    QTest::newRow("after lone LF") << 9 << 9 << 10 << 0;
    QTest::newRow("end") << 11 << 11 << 12 << 0;
    QTest::newRow("selection over CR LF") << 1 << 4 << 1 << 4;
    QTest::newRow("backwards selection over all breaks") << 10 << 1 << 1 << 10;
}

void tst_TextBox::selStartCountsTextCharacters()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    TextWindow w(u"ab\r\ncd\ref\ngh"_s);
    w.selectDoc(anchor, position);
    QCOMPARE(w.box->SelStart(), selStart);
    QCOMPARE(w.box->SelLength(), selLength);
}

void tst_TextBox::setSelStartAndLength()
{
    TextWindow w(u"ab\r\ncd\ref"_s);
    w.box->setSelStart(4);
    QCOMPARE(w.box->textCursor().position(), 3);
    QCOMPARE(w.box->SelLength(), 0);
    w.box->setSelLength(4); // "cd\re"
    QCOMPARE(w.box->textCursor().selectedText(), u"cd\u2029e"_s);
    QCOMPARE(w.box->SelStart(), 4);
    QCOMPARE(w.box->SelLength(), 4);
    w.box->setSelLength(100); // to the end
    QCOMPARE(w.box->SelLength(), 5);
    w.box->setSelStart(3); // between CR and LF: before the break
    QCOMPARE(w.box->SelStart(), 2);
    w.box->setSelStart(99);
    QCOMPARE(w.box->SelStart(), 9);
}

void tst_TextBox::insertAtCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor"); // document positions
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("result");
    QTest::newRow("caret at 5") << u"0123456789"_s << 5 << 5 << u"XY"_s << u"01234XY56789"_s;
    QTest::newRow("selection 2 to 6 stays")
            << u"0123456789"_s << 2 << 6 << u"XY"_s << u"01XY23456789"_s;
    QTest::newRow("backwards selection")
            << u"0123456789"_s << 6 << 2 << u"XY"_s << u"01XY23456789"_s;
    QTest::newRow("empty text") << QString() << 0 << 0 << u"XY"_s << u"XY"_s;
    QTest::newRow("caret at the end") << u"abc"_s << 3 << 3 << u"XY"_s << u"abcXY"_s;
    QTest::newRow("after CR LF, other breaks kept")
            << u"ab\r\ncd\ref"_s << 3 << 3 << u"X\r\nY"_s << u"ab\r\nX\r\nYcd\ref"_s;
    QTest::newRow("empty dropped text") << u"abc"_s << 1 << 1 << QString() << u"abc"_s;
}

void tst_TextBox::insertAtCaret()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, dropped);
    QFETCH(QString, result);
    TextWindow w(text);
    w.selectDoc(anchor, position);
    ui::insertAtCaret(*w.box, dropped);
    QCOMPARE(w.box->Text(), result);
}

void tst_TextBox::dataObject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QVariant>("data"); // invalid: nullopt
    QTest::addColumn<int>("effect");
    QTest::addColumn<QVariant>("dropped"); // invalid: nullopt
    QTest::newRow("text") << u"text"_s << true << QVariant(u"(^_^)"_s) << 1 << QVariant(u"(^_^)"_s);
    QTest::newRow("multi-line") << u"lines"_s << true << QVariant(u"a\r\nb"_s) << 1
                                << QVariant(u"a\r\nb"_s);
    QTest::newRow("empty text") << u"empty"_s << true << QVariant(u""_s) << 1 << QVariant(u""_s);
    QTest::newRow("no text (a file)") << u"file"_s << false << QVariant() << 0 << QVariant(u""_s);
    QTest::newRow("no text (a picture)")
            << u"picture"_s << false << QVariant() << 0 << QVariant(u""_s);
    // X11 drags of files offer the path as text too: still a file.
    QTest::newRow("no text (a file offering its path as text)")
            << u"file with its path"_s << false << QVariant() << 0 << QVariant(u""_s);
    QTest::newRow("text beside a link") << u"link"_s << true << QVariant(u"https://example.org/"_s)
                                        << 1 << QVariant(u"https://example.org/"_s);
    QTest::newRow("failing read") << u"failing"_s << true << QVariant() << 1 << QVariant();
    QTest::newRow("no data object") << u"null"_s << false << QVariant() << 0 << QVariant(u""_s);
}

void tst_TextBox::dataObject()
{
    QFETCH(QString, kind);
    QFETCH(bool, hasText);
    QFETCH(QVariant, data);
    QFETCH(int, effect);
    QFETCH(QVariant, dropped);

    std::unique_ptr<QMimeData> mime;
    if (kind == u"failing") {
        mime = std::make_unique<FailingMime>();
    } else if (kind != u"null") {
        mime = std::make_unique<QMimeData>();
        if (kind == u"file" || kind == u"file with its path")
            mime->setUrls({QUrl::fromLocalFile(u"/tmp/a.png"_s)});
        if (kind == u"link")
            mime->setUrls({QUrl(u"https://example.org/"_s)});
        if (kind == u"file with its path")
            mime->setText(u"/tmp/a.png"_s);
        else if (kind == u"picture")
            mime->setData(u"image/png"_s, QByteArray("\x89PNG"));
        else if (kind != u"file")
            mime->setText(data.toString());
    }
    const platform::DataObject obj(mime.get());
    QCOMPARE(obj.GetFormat(platform::vbCFText), hasText);
    QCOMPARE(obj.GetFormat(2), false); // only the text format is known
    const auto got = obj.GetData(platform::vbCFText);
    QCOMPARE(got.has_value(), data.isValid());
    if (got)
        QCOMPARE(*got, data.toString());
    QCOMPARE(ui::dragOverEffect(obj), effect);
    const auto text = ui::droppedText(obj);
    QCOMPARE(text.has_value(), dropped.isValid());
    if (text)
        QCOMPARE(*text, dropped.toString());
}

void tst_TextBox::dropsInsertNothingByThemselves_data()
{
    QTest::addColumn<int>("effect");
    QTest::newRow("handler offers copy") << 1;
    QTest::newRow("handler offers none") << 0;
}

void tst_TextBox::dropsInsertNothingByThemselves()
{
    QFETCH(int, effect);
    TextWindow w(u"a\rb"_s);
    QVERIFY(w.box->viewport()->acceptDrops());
    int overs = 0, drops = 0;
    connect(w.box, &TextBox::OLEDragOver, w.box, [&](const platform::DataObject &, int *e) {
        ++overs;
        *e = effect;
    });
    connect(w.box, &TextBox::OLEDragDrop, w.box, [&](const platform::DataObject &d) {
        ++drops;
        QCOMPARE(d.GetData(platform::vbCFText).value_or(QString()), u"dropped"_s);
    });
    QMimeData mime;
    mime.setText(u"dropped"_s);
    const QPoint at = w.box->viewport()->mapTo(&w.top, QPoint(5, 5));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w.window(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w.window(), &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w.window(), &drop);

    QCOMPARE(enter.isAccepted(), effect == 1);
    QCOMPARE(overs, effect == 1 ? 2 : 1); // a refused enter gets no moves
    QCOMPARE(drops, effect == 1 ? 1 : 0);
    if (effect == 1)
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(w.box->Text(), u"a\rb"_s);
    QCOMPARE(w.box->document()->isUndoAvailable(), false);
}

void tst_TextBox::neverADragSource()
{
    TextWindow w(u"(^_^) (-_-) (^o^)"_s);
    w.box->selectAll();
    QTextCursor third(w.box->document());
    third.setPosition(3);
    const QPoint inside = w.box->viewport()->mapTo(&w.top, w.box->cursorRect(third).center());
    // A press inside the selection and a move: had a drag of the selection started, the
    // selection would stay whole; the box selects anew from the press instead.
    QTest::mousePress(w.window(), Qt::LeftButton, {}, inside);
    for (int dx = 10; dx <= 60; dx += 10)
        QTest::mouseMove(w.window(), inside + QPoint(dx, 0));
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, inside + QPoint(60, 0));
    QCOMPARE(w.box->textCursor().selectionStart(), 3);
    QVERIFY(w.box->textCursor().selectionEnd() > 3);
    QVERIFY(w.box->textCursor().selectionEnd() < w.box->document()->characterCount() - 1);
    QCOMPARE(w.box->Text(), u"(^_^) (-_-) (^o^)"_s);
}

QTEST_MAIN(tst_TextBox)
#include "tst_textbox.moc"
