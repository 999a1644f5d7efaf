#pragma once

// The drop rules the forms share: what a drag over a target may do, the text a drop brings, and
// where that text goes in a text box.

#include <QString>
#include <optional>


namespace platform {
class DataObject;
class Form;
class Services;
class TextBox;
} // namespace platform

namespace ui {

// The drag-over rule: copy while the data offers text, none otherwise.
int dragOverEffect(const platform::DataObject &data);
// The dropped text: the data's text, or "" when it offers none; nullopt when reading failed.
std::optional<QString> droppedText(const platform::DataObject &data);
// The dropped text; when it cannot be read, the drop-failure message box titled with the caption
// of `window` (the window holding the target) is shown and nullopt returned.
std::optional<QString> droppedTextOrReport(platform::Services &services,
                                           const platform::DataObject &data,
                                           platform::Form *window);
// Inserts `text` at the start of the box's selection; nothing of the box's text is replaced.
void insertAtCaret(platform::TextBox &box, const QString &text);

} // namespace ui
