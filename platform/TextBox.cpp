#include "platform/TextBox.h"

#include "platform/DataObject.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

namespace {

// The characters QTextCursor::insertText turns into a block break (CR LF counts as one break).
bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0)
            || c == QChar(0xfdd1);
}

// Length in `text` of the break starting at i: 2 for CR LF, else 1.
int breakLength(const QString &text, qsizetype i)
{
    return text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
}

// Counts each block's lines as soon as the block is in the document: a block that holds several
// lines (line separators) would count one until it is laid out, and the scroll range would then
// know nothing of the lines not yet seen. Without wrapping a block has one line more than it has
// line separators, laid out or not.
class LineCountingLayout final : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        const QTextDocument *doc = document();
        // A removal ends in the block it began in (from + charsAdded - 1 would lie before it).
        const QTextBlock last = doc->findBlock(from + qMax(0, charsAdded - 1));
        bool changed = false;
        for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
            const int lines = b.isVisible() ? int(b.text().count(QChar::LineSeparator)) + 1 : 0;
            if (b.lineCount() != lines) {
                b.setLineCount(lines);
                changed = true;
            }
            if (b == last)
                break;
        }
        if (changed)
            Q_EMIT documentSizeChanged(documentSize());
    }
};

// How the breaks of a text stand: all CR LF (and how many), or some other; its longest line.
struct Breaks
{
    qsizetype crLf = 0;
    bool allCrLf = true;
    qsizetype longestLine = 0;
};

Breaks breaksOf(QStringView text)
{
    Breaks b;
    const qsizetype n = text.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QChar::LineSeparator && !isBreak(c))
            continue;
        if (c != u'\r' || i + 1 == n || text[i + 1] != u'\n') {
            b.allCrLf = false;
            return b;
        }
        b.longestLine = qMax(b.longestLine, i - lineStart);
        ++b.crLf;
        lineStart = ++i + 1;
    }
    b.longestLine = qMax(b.longestLine, n - lineStart);
    return b;
}

// Text() characters of a block's text in the blocks mode: each line separator is a CR LF.
int textLength(const QString &blockText)
{
    return int(blockText.size() + blockText.count(QChar::LineSeparator));
}

} // namespace

TextBox::TextBox(const QString &objectName, QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(objectName);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab walks the tab order, as in any form; Ctrl+Tab types a tab (keyPressEvent).
    setTabChangesFocus(true);
    // A text box is white with black text, whatever the theme.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    auto *doc = new QTextDocument(this);
    doc->setDocumentLayout(new LineCountingLayout(doc));
    setDocument(doc);
    connect(document(), &QTextDocument::contentsChanged, this, &TextBox::contentsChanged);
}

void TextBox::contentsChanged()
{
    if (m_settingText || m_severalLinesABlock)
        return;
    // Comparing with the text as set also ignores format-only changes, and a text typed back
    // to what it was reads back exactly again.
    m_edited = !documentHoldsText();
}

bool TextBox::documentHoldsText() const
{
    // Block by block against the text as set, each break of it one block break: no copy of a
    // large document is made, and most edits differ in length at once.
    const QTextDocument *doc = document();
    if (doc->characterCount() != m_docLength)
        return false;
    const QString &text = m_text;
    qsizetype i = 0;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (QStringView(text).sliced(i).left(line.size()) != line)
            return false;
        i += line.size();
        if (!block.next().isValid())
            return i == text.size();
        if (i == text.size() || !isBreak(text.at(i)))
            return false;
        i += breakLength(text, i);
    }
    return i == text.size();
}

QString TextBox::Text() const
{
    if (m_severalLinesABlock)
        return blocksText();
    if (!m_edited)
        return m_text;
    QString s = document()->toRawText();
    s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return s;
}

QString TextBox::blocksText() const
{
    const QTextDocument *doc = document();
    QString s;
    s.reserve(doc->characterCount() + doc->lineCount());
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        if (b != doc->firstBlock() && b.userState() != continuesLine)
            s += u"\r\n";
        const QString t = b.text();
        qsizetype from = 0;
        for (qsizetype at; (at = t.indexOf(QChar::LineSeparator, from)) >= 0; from = at + 1) {
            s += QStringView(t).sliced(from, at - from);
            s += u"\r\n";
        }
        s += QStringView(t).sliced(from);
    }
    return s;
}

int TextBox::textPosInBlocks(int docPos) const
{
    const QTextDocument *doc = document();
    int text = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        if (b != doc->firstBlock() && b.userState() != continuesLine)
            text += 2;
        const QString t = b.text();
        const int in = docPos - b.position();
        if (in <= t.size())
            return text + in + int(QStringView(t).first(qMax(0, in)).count(QChar::LineSeparator));
        text += textLength(t);
    }
    return text;
}

int TextBox::docPosInBlocks(int textPos) const
{
    const QTextDocument *doc = document();
    int text = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        if (b != doc->firstBlock() && b.userState() != continuesLine) {
            if (textPos < text + 2) // at or inside the CR LF: before it
                return b.position() - 1;
            text += 2;
        }
        const QString t = b.text();
        for (qsizetype i = 0; i < t.size(); ++i) {
            const int step = t.at(i) == QChar::LineSeparator ? 2 : 1;
            if (text + step > textPos)
                return b.position() + int(i);
            text += step;
        }
        if (textPos == text && !b.next().isValid())
            return b.position() + int(t.size());
    }
    return doc->characterCount() - 1;
}

int TextBox::textPos(int docPos) const
{
    return m_severalLinesABlock ? textPosInBlocks(docPos) : toTextPos(Text(), docPos);
}

int TextBox::docPos(int textPos) const
{
    return m_severalLinesABlock ? docPosInBlocks(textPos) : toDocPos(Text(), textPos);
}

int TextBox::textSize() const
{
    return m_severalLinesABlock ? textPosInBlocks(document()->characterCount() - 1)
                                : int(Text().size());
}

QMimeData *TextBox::createMimeDataFromSelection() const
{
    // A line cut into blocks is one line: what is copied has no break where it was cut.
    if (!m_severalLinesABlock)
        return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor c = textCursor();
    const int from = textPos(c.selectionStart());
    QString s = Text().mid(from, textPos(c.selectionEnd()) - from);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto *data = new QMimeData;
    data->setText(s);
    return data;
}

void TextBox::setText(QStringView text)
{
    m_settingText = true;
    const Breaks breaks = breaksOf(text);
    m_severalLinesABlock =
            breaks.allCrLf && (breaks.crLf > manyBlocks || breaks.longestLine > longestRow);
    if (m_severalLinesABlock) {
        // No copy of the text is kept: the document's text with CR LF breaks is the text.
        m_text = QString();
        setManyLines(text);
    } else {
        m_text = text.toString();
        setPlainText(m_text);
    }
    m_settingText = false;
    m_docLength = document()->characterCount();
    m_edited = false;
}

void TextBox::setManyLines(QStringView text)
{
    // Block by block from the text itself, so that no second whole copy of it is ever made:
    // a block a line would cost some 100 bytes a line in the document's block tables. A line
    // longer than longestRow goes on in the next block (continuesLine): laying a line out costs
    // in proportion to its length, every time it is drawn.
    setPlainText(QString());
    QTextDocument *doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.beginEditBlock();
    QString block;
    int lines = 0;
    const auto endBlock = [&](bool continues) {
        c.insertText(block);
        block.clear();
        c.insertBlock();
        if (continues)
            c.block().setUserState(continuesLine);
        lines = 0;
    };
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(u"\r\n", from);
        QStringView line = text.sliced(from, (at < 0 ? text.size() : at) - from);
        while (line.size() > longestRow) {
            // A surrogate pair stays in one block.
            const qsizetype cut =
                    line.at(longestRow - 1).isHighSurrogate() ? longestRow - 1 : longestRow;
            block += line.first(cut);
            endBlock(true);
            line = line.sliced(cut);
        }
        block += line;
        if (at < 0)
            break;
        from = at + 2;
        if (++lines < linesABlock)
            block += QChar::LineSeparator;
        else
            endBlock(false);
    }
    c.insertText(block);
    c.endEditBlock();
    doc->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

int TextBox::toTextPos(const QString &text, int docPos) const
{
    qsizetype i = 0;
    for (int d = 0; d < docPos && i < text.size(); ++d)
        i += isBreak(text.at(i)) ? breakLength(text, i) : 1;
    return int(i);
}

int TextBox::toDocPos(const QString &text, int textPos) const
{
    qsizetype i = 0;
    int d = 0;
    while (i < text.size()) {
        const int step = isBreak(text.at(i)) ? breakLength(text, i) : 1;
        if (i + step > textPos) // inside a CR LF counts as before it
            break;
        i += step;
        ++d;
    }
    return d;
}

int TextBox::SelStart() const
{
    return textPos(textCursor().selectionStart());
}

void TextBox::setSelStart(int start)
{
    QTextCursor c = textCursor();
    c.setPosition(docPos(qBound(0, start, textSize())));
    setTextCursor(c);
}

int TextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return textPos(c.selectionEnd()) - textPos(c.selectionStart());
}

void TextBox::setSelLength(int length)
{
    const int start = SelStart();
    const int end = qBound(start, start + qMax(0, length), textSize());
    QTextCursor c = textCursor();
    c.setPosition(docPos(start));
    c.setPosition(docPos(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TextBox::resizeEvent(QResizeEvent *e)
{
    // A new width lays every block out anew, and QPlainTextEdit keeps a layout object for each
    // block from then on (some 300 bytes a line), and counts one line for each block not yet laid
    // out again. Without wrapping the width changes no line: a document of very many lines keeps
    // the layouts it has, at the cost of a horizontal scroll range that grows with the widest
    // width seen.
    if (e->oldSize().width() != e->size().width() && document()->lineCount() > manyBlocks) {
        QResizeEvent sameWidth(e->size(), QSize(e->size().width(), e->oldSize().height()));
        QPlainTextEdit::resizeEvent(&sameWidth);
        return;
    }
    QPlainTextEdit::resizeEvent(e);
}

// Drops are the handlers' business: QPlainTextEdit's own handlers would insert at the mouse.
void TextBox::dragEnterEvent(QDragEnterEvent *e)
{
    dragMoveEvent(e);
}

void TextBox::dragMoveEvent(QDragMoveEvent *e)
{
    int effect = vbDropEffectNone;
    Q_EMIT OLEDragOver(DataObject(e->mimeData()), &effect);
    answerDragOver(e, effect);
}

void TextBox::dragLeaveEvent(QDragLeaveEvent *e)
{
    e->accept();
}

void TextBox::dropEvent(QDropEvent *e)
{
    acceptDropAsCopy(e);
    Q_EMIT OLEDragDrop(DataObject(e->mimeData()));
}

void TextBox::keyPressEvent(QKeyEvent *e)
{
    if (deletesAcrossCut(e)) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

bool TextBox::deletesAcrossCut(const QKeyEvent *e)
{
    // Where a long line was cut into rows there is no character between them: Backspace and
    // Delete take the character on the other side, as across the rows of a wrapped line.
    const bool back = e->key() == Qt::Key_Backspace;
    if (!m_severalLinesABlock || (!back && e->key() != Qt::Key_Delete)
        || e->modifiers() != Qt::NoModifier || textCursor().hasSelection())
        return false;
    QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    if (back && c.atBlockStart() && block.userState() == continuesLine
        && block.previous().length() > 1) {
        c.movePosition(QTextCursor::PreviousCharacter);
        c.deletePreviousChar();
    } else if (!back && c.atBlockEnd() && block.next().userState() == continuesLine
               && block.next().length() > 1) {
        c.movePosition(QTextCursor::NextCharacter);
        c.deleteChar();
    } else {
        return false;
    }
    setTextCursor(c);
    return true;
}

void TextBox::mousePressEvent(QMouseEvent *e)
{
    // A press inside the selection would arm QPlainTextEdit's drag of the selected text; the
    // program starts no drag, so the press only places the caret, as it does on release anyway.
    if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier)
        && textCursor().hasSelection()) {
        const int pos = cursorForPosition(e->position().toPoint()).position();
        QTextCursor c = textCursor();
        if (pos >= c.selectionStart() && pos <= c.selectionEnd()) {
            c.clearSelection();
            setTextCursor(c);
        }
    }
    QPlainTextEdit::mousePressEvent(e);
}

} // namespace platform
