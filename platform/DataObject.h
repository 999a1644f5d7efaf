#pragma once

// A drag's data object as the drop handlers see it, and how a manual drop target answers a drag.

#include <QString>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace platform {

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

} // namespace platform
