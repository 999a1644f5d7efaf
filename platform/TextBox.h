#pragma once

// A multi-line text box of the forms over QPlainTextEdit. Text() gives back exactly what setText()
// put in (CR LF, a lone CR or a lone LF all stay as they were) until the user edits it; an edited
// text has CR LF line breaks. SelStart/SelLength count characters of Text() (CR LF is two).
// A text of very many CR LF lines is held several lines to a block (see setText), so that it costs
// about its own size once more, not several times that; a line of more than longestRow characters
// is then shown cut into rows of that length (a row is laid out whole each time it is drawn).
// Drops are manual: OLEDragOver/OLEDragDrop are raised and Qt inserts nothing by itself. Tab moves
// the focus on, Ctrl+Tab types a tab.

#include <QPlainTextEdit>

namespace platform {

class DataObject;

class TextBox final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextBox(const QString &objectName, QWidget *parent);

    QString Text() const;
    void setText(QStringView text);
    // In a text held several lines to a block, a longer line is shown cut into rows of this
    // many characters (a row of 512 full-width characters is drawn in some 8 ms).
    static constexpr int longestRow = 512;
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);

Q_SIGNALS:
    void OLEDragOver(const platform::DataObject &data, int *effect);
    void OLEDragDrop(const platform::DataObject &data);

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    // Text() positions <-> document positions (a line break is one document position).
    int toTextPos(const QString &text, int docPos) const;
    int toDocPos(const QString &text, int textPos) const;
    void contentsChanged();
    // The document is the text as set (its breaks as block breaks).
    bool documentHoldsText() const;
    // Fills the document with `text`, whose breaks are all CR LF, linesABlock lines to a block.
    void setManyLines(QStringView text);
    // Text() and its positions while m_severalLinesABlock.
    QString blocksText() const;
    int textPosInBlocks(int docPos) const;
    int docPosInBlocks(int textPos) const;
    // Text() positions <-> document positions, either way the document holds the text.
    int textPos(int docPos) const;
    int docPos(int textPos) const;
    int textSize() const;
    bool deletesAcrossCut(const QKeyEvent *e);
    static constexpr int manyBlocks = 20000;
    static constexpr int linesABlock = 64;
    static constexpr int continuesLine = 1; // a block's user state: no break before it

    QString m_text; // exact text as set (empty while m_severalLinesABlock)
    // The document holds the text as set with its CR LF breaks as block breaks and line
    // separators: Text() is the document's text with every break as CR LF, edited or not.
    bool m_severalLinesABlock = false;
    int m_docLength = 1; // the document's characterCount right after setText
    bool m_edited = false; // the user changed the document since setText
    bool m_settingText = false;
};

} // namespace platform
