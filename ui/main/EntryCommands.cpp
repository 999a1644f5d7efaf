#include "ui/main/EntryCommands.h"

#include "core/DataFileCodecs.h"
#include "core/KaoStore.h"
#include "platform/Form.h"
#include "platform/ListBox.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "ui/main/KaoCatalogue.h"
#include "ui/main/MainControls.h"

#include <QWidget>

namespace {
const QString kTakeFailedTitle = QStringLiteral("ClipBoardより取得失敗");
const QString kClipboardBusy =
        QStringLiteral("ClipBoardを開けませんでした。もう一度お試しください。");
} // namespace

QString captionOf(const QString &text)
{
    return core::kaoLabel(text);
}

void EntryCommands::show()
{
    const int i = m_controls.lstmain->ListIndex();
    if (i < 0)
        return;
    // A view: the box keeps a copy only of what it needs (a huge entry is not copied twice).
    m_controls.txtSub->setText(m_catalogue.viewAt(i));
}

void EntryCommands::copy()
{
    const int i = m_controls.lstmain->ListIndex();
    if (i < 0)
        return;
    // A byte of the file that was neither UTF-8 nor CP932 is no character another program
    // could take: it goes as U+FFFD.
    const QString text = core::withEscapesReplaced(m_catalogue.textAt(i));
    auto &s = m_services;
    if (!s.clipboardSetText(text)) {
        // Another program holds the clipboard: say so rather than leave the old contents there
        // under a caption that claims the copy.
        s.msgBox(&m_window,
                 QStringLiteral("ClipBoardに書き込めませんでした。もう一度お試しください。"),
                 platform::vbOKOnly, QStringLiteral("ClipBoardへのコピー失敗"));
        return;
    }
    m_window.setCaption(captionOf(text));
}

void EntryCommands::take()
{
    auto &s = m_services;
    const std::optional<bool> hasText = s.clipboardHasText();
    if (!hasText.has_value()) {
        // The clipboard could not be opened: leave the list and the store alone.
        s.msgBox(&m_window, kClipboardBusy, platform::vbOKOnly, kTakeFailedTitle);
        return;
    }
    if (!*hasText) {
        s.msgBox(&m_window,
                 QStringLiteral("ClipBoardの中身がテキスト形式でないので取得できませんでした。"),
                 platform::vbOKOnly, kTakeFailedTitle);
        return;
    }
    // Read once, before the list is touched.
    const std::optional<QString> text = s.clipboardText();
    if (!text.has_value()) {
        s.msgBox(&m_window, kClipboardBusy, platform::vbOKOnly, kTakeFailedTitle);
        return;
    }

    platform::ListBox &list = *m_controls.lstmain;
    const int selected = list.ListIndex();
    m_catalogue.addEntry(*text, selected == -1 ? 0 : selected);
    const int sel = list.ListIndex();
    if (sel >= 1 && list.ListCount() >= 2)
        list.setListIndex(sel - 1);
}

void EntryCommands::remove()
{
    platform::ListBox &list = *m_controls.lstmain;
    const int n = list.ListIndex();
    if (n == -1)
        return;
    m_catalogue.replaceText(n, QString());
    list.RemoveItem(n);
    const int c = list.ListCount();
    if (c == 0)
        return;
    list.setListIndex(c == n ? n - 1 : n);
}

void EntryCommands::overwrite()
{
    const int i = m_controls.lstmain->ListIndex();
    if (i < 0)
        return;
    m_catalogue.replaceText(i, m_controls.txtSub->Text());
}

void EntryCommands::addAtSelection(const QString &text)
{
    platform::ListBox &list = *m_controls.lstmain;
    const int sel = list.ListIndex();
    const int p = sel == -1 ? 0 : sel;
    m_catalogue.addEntry(text, p);
    list.setListIndex(p);
}
