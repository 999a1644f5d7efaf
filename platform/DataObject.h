#pragma once

// A drag's data object as the drop handlers see it, and the drop rules the forms share.

#include <QString>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

namespace platform {

class TextBox;

inline constexpr int vbCFText = 1;
inline constexpr int vbDropEffectNone = 0;
inline constexpr int vbDropEffectCopy = 1;

class DataObject
{
public:
    explicit DataObject(const QMimeData *mime) : m_mime(mime) { }
    // Whether the data offers plain text. A data object that cannot be asked offers none.
    bool GetFormat(int format) const;
    // The text, line breaks included; nullopt when it cannot be read.
    std::optional<QString> GetData(int format) const;

private:
    const QMimeData *m_mime;
};

// Answers a drag entering or moving over a manual drop target with the effect its handler set:
// copy, or refused (the no-drop pointer). A drop always counts as a copy.
void answerDragOver(QDragMoveEvent *e, int effect);
void acceptDropAsCopy(QDropEvent *e);

// The drag-over rule: copy while the data offers text, none otherwise.
int dragOverEffect(const DataObject &data);
// The dropped text: the data's text, or "" when it offers none; nullopt when reading failed.
std::optional<QString> droppedText(const DataObject &data);
// The dropped text; when it cannot be read, the drop-failure message box titled with the caption
// of `window` (the window holding the target) is shown and nullopt returned.
std::optional<QString> droppedTextOrReport(const DataObject &data, QWidget *window);
// Inserts `text` at the start of the box's selection; nothing of the box's text is replaced.
void insertAtCaret(TextBox &box, const QString &text);

} // namespace platform
