#include "platform/TextBox.h"

#include "platform/DataObject.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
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
        const QTextBlock last = doc->findBlock(qMax(0, from + charsAdded - 1));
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

// How the breaks of a text stand: all CR LF (and how many), or some other.
struct Breaks
{
    qsizetype crLf = 0;
    bool allCrLf = true;
};

Breaks breaksOf(QStringView text)
{
    Breaks b;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QChar::LineSeparator && !isBreak(c))
            continue;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++b.crLf;
            ++i;
        } else if (c == QChar::LineSeparator || isBreak(c)) {
            b.allCrLf = false;
            return b;
        }
    }
    return b;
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
    if (!m_edited && !m_severalLinesABlock)
        return m_text;
    QString s = document()->toRawText();
    s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    if (m_severalLinesABlock)
        s.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return s;
}

void TextBox::setText(QStringView text)
{
    m_settingText = true;
    const Breaks breaks = breaksOf(text);
    m_severalLinesABlock = breaks.allCrLf && breaks.crLf > manyBlocks;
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
    // a block a line would cost some 100 bytes a line in the document's block tables.
    setPlainText(QString());
    QTextDocument *doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.beginEditBlock();
    QString block;
    qsizetype from = 0;
    int lines = 0;
    while (true) {
        const qsizetype at = text.indexOf(u"\r\n", from);
        block += text.sliced(from, (at < 0 ? text.size() : at) - from);
        if (at < 0)
            break;
        from = at + 2;
        if (++lines < linesABlock) {
            block += QChar::LineSeparator;
            continue;
        }
        block += QChar::ParagraphSeparator;
        c.insertText(block);
        block.clear();
        lines = 0;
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
    return toTextPos(Text(), textCursor().selectionStart());
}

void TextBox::setSelStart(int start)
{
    const QString text = Text();
    QTextCursor c = textCursor();
    c.setPosition(toDocPos(text, qBound(0, start, int(text.size()))));
    setTextCursor(c);
}

int TextBox::SelLength() const
{
    const QString text = Text();
    const QTextCursor c = textCursor();
    return toTextPos(text, c.selectionEnd()) - toTextPos(text, c.selectionStart());
}

void TextBox::setSelLength(int length)
{
    const QString text = Text();
    const int start = SelStart();
    const int end = qBound(start, start + qMax(0, length), int(text.size()));
    QTextCursor c = textCursor();
    c.setPosition(toDocPos(text, start));
    c.setPosition(toDocPos(text, end), QTextCursor::KeepAnchor);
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
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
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
