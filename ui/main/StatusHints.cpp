/*
 * Connects mouse moves over the controls to the text of the help label. The connections are made
 * once and stay; there is no leave handling, so a hint remains until another connected move
 * replaces or clears it.
 */
#include "ui/main/StatusHints.h"

#include "platform/CommandButton.h"
#include "platform/Form.h"
#include "platform/ListBox.h"
#include "platform/MouseEvents.h"
#include "platform/TextBox.h"
#include "ui/main/ListFilter.h"
#include "ui/main/MainControls.h"

#include <QLabel>

namespace {

// The label is the receiver, so the connection ends when it is destroyed. The text is held by
// value.
void hint(QWidget *control, QLabel *status, const QString &text)
{
    QObject::connect(platform::MouseEvents::of(control), &platform::MouseEvents::MouseMove, status,
                     [status, text] { status->setText(text); });
}

} // namespace

void installStatusHints(const MainControls &c, platform::Form &window, const ListFilter &filter)
{
    QLabel *s = c.lblHelp;
    hint(c.cmdTou, s, QStringLiteral("新規追加"));
    hint(c.cmdSave, s, QStringLiteral("サブウィンドウの変更を保存します。"));
    hint(c.cmdDel, s, QStringLiteral("リスト選択アイテムの削除"));
    hint(c.cmdGet, s,
         QStringLiteral("クリップボードよりテキストを取得し、リスト選択位置に登録します。"));
    hint(c.cmdAbout, s, QStringLiteral("バージョン情報"));
    hint(c.cmdHelp, s, QStringLiteral("HELP"));
    hint(c.cmdWindow, s,
         QStringLiteral("ウィンドウを常に最前面表示にするかどうかの切り替えボタンです。"));
    hint(c.imgMofune, s, QStringLiteral("サブウィンドウを縮めたり広げたりします"));
    const QString listHint =
            QStringLiteral("●クリック＝選択、サブウィンドウ表示　●ダブルクリック＝コピー");
    QObject::connect(platform::MouseEvents::of(c.lstmain), &platform::MouseEvents::MouseMove, s,
                     [s, listHint, &filter](int buttons) {
                         // The filter is asked on every move, so its current state counts; without
                         // a text from it the usual hint is shown. It is captured by reference and
                         // must outlive these moves.
                         s->setText(filter.listStatus(buttons).value_or(listHint));
                     });
    hint(c.txtSub, s, QStringLiteral("選択内容表示、編集、'保'ボタンでリスト更新できます。"));
    hint(c.dLine, s, QStringLiteral("ドラッグにてサイズ変更可能"));
    QObject::connect(&window, &platform::Form::MouseMove, s, [s] { s->setText(QString()); });
}
