#include "platform/TextBox.h"

#include "platform/DataObject.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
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
    connect(document(), &QTextDocument::contentsChanged, this, &TextBox::contentsChanged);
}

void TextBox::contentsChanged()
{
    if (m_settingText)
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
    if (!m_edited)
        return m_text;
    QString s = document()->toRawText();
    s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return s;
}

void TextBox::setText(const QString &text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    m_text = text;
    m_docLength = document()->characterCount();
    m_edited = false;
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
    // block from then on (some 300 bytes a line). Without wrapping the width changes no line:
    // a document of very many lines keeps the layouts it has, at the cost of a horizontal
    // scroll range that grows with the widest width seen.
    if (e->oldSize().width() != e->size().width() && document()->blockCount() > manyBlocks) {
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
