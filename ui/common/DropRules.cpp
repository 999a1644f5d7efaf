/*
 * Turns what a drag offers into a drop effect or a text, and puts such a text into a text box. A
 * form asks dragOverEffect during the drag, then passes the result of droppedTextOrReport to
 * insertAtCaret.
 */
#include "ui/common/DropRules.h"

#include "platform/DataObject.h"
#include "platform/Form.h"
#include "platform/Services.h"
#include "platform/TextBox.h"


namespace ui {

using platform::vbCFText;

int dragOverEffect(const platform::DataObject &data)
{
    return data.GetFormat(vbCFText) ? platform::vbDropEffectCopy : platform::vbDropEffectNone;
}

std::optional<QString> droppedText(const platform::DataObject &data)
{
    // An empty text and not nullopt, so that droppedTextOrReport shows its message only for a
    // failed read.
    if (!data.GetFormat(vbCFText))
        return QStringLiteral("");
    return data.GetData(vbCFText);
}

void insertAtCaret(platform::TextBox &box, const QString &text)
{
    // Ends the selection without deleting it; "X" at position 2 of "abcd" then gives "abXcd".
    box.setSelLength(0);
    const QString s = box.Text();
    const int at = box.SelStart();
    box.setText(s.left(at) + text + s.mid(at));
}

std::optional<QString> droppedTextOrReport(platform::Services &services,
                                           const platform::DataObject &data, platform::Form *window)
{
    std::optional<QString> text = droppedText(data);
    if (!text)
        services.msgBox(window, QStringLiteral("エラー　：文字列取得失敗しました"),
                        platform::vbOKOnly, window->Caption());
    return text;
}

} // namespace ui
