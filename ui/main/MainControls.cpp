/*
 * Creates the main window's widgets with their starting geometry in twips and hands them out as a
 * set of plain pointers. Qt's parent links own the widgets: the buttons, the panel and the status
 * line belong to the form, while the list, the splitter bar and the text box belong to the panel
 * and are placed relative to it. The pointers are therefore good only as long as the form lives.
 * PanelLayout later moves and resizes the panel, its children and the bottom row, starting from
 * the values set here.
 */
#include "ui/main/MainControls.h"

#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/Form.h"
#include "platform/ListBox.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "resources/BuiltInImages.h"
#include "ui/common/FormLook.h"

#include <QLabel>
#include <QPixmap>

using platform::CommandButton;
using platform::Twips;
using ui::kButtonColor;
using ui::kPanelColor;
using ui::setBackColor;

namespace {

// The family name in its full-width spelling, shared by the list, the text box and the status
// line.
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// The main window's controls read their places and sizes back on the pixel grid: the panel's
// layout runs again on every resize over what it wrote, and exact twips would let it creep.
Twips *placed(QWidget *w)
{
    Twips *t = Twips::of(w);
    t->readBackOnPixelGrid();
    return t;
}

CommandButton *topButton(platform::Form *form, const char *name, const QString &caption, float left,
                         const QString &toolTip)
{
    auto *b = new CommandButton(QLatin1String(name), caption, form);
    b->setBackColor(kButtonColor);
    b->setToolTip(toolTip);
    // At 96 dpi, 15 twips make a pixel, so a button is 25 pixels square. Neighbours in a group are
    // 360 twips apart and thus share a one-pixel edge; a gap of 105 separates the two groups (1080
    // + 375 = 1455, next at 1560).
    placed(b)->setGeometry(left, 0, 375, 375);
    return b;
}

// Names for screen readers: a one-letter caption or a picture says little read aloud.
void nameForAssistiveTechnology(const MainControls &c)
{
    // Reads nearly every pointer of the set, so it may run only once all the controls have been
    // created.
    c.cmdTou->setAccessibleName(QStringLiteral("新規登録"));
    c.cmdSave->setAccessibleName(QStringLiteral("上書き保存"));
    c.cmdDel->setAccessibleName(QStringLiteral("削除"));
    c.cmdGet->setAccessibleName(QStringLiteral("クリップボードから登録"));
    c.cmdAbout->setAccessibleName(QStringLiteral("バージョン情報"));
    c.cmdHelp->setAccessibleName(QStringLiteral("ヘルプ"));
    c.cmdWindow->setAccessibleName(QStringLiteral("常に手前に表示"));
    c.imgMofune->setAccessibleName(QStringLiteral("サブウィンドウの表示切り替え"));
    c.lstmain->setAccessibleName(QStringLiteral("顔文字の一覧"));
    c.txtSub->setAccessibleName(QStringLiteral("選択中の顔文字"));
}

} // namespace

MainControls buildMainControls(platform::Form *form)
{
    MainControls c{};
    c.cmdTou = topButton(form, "cmdTou", QStringLiteral("新"), 0,
                         QStringLiteral("リスト選択位置に新規登録します。"));
    c.cmdSave = topButton(
            form, "cmdSave", QStringLiteral("保"), 360,
            QStringLiteral("リスト選択項目の上書き保存。（サブウィンドウ内で編集できます。）"));
    c.cmdDel = topButton(form, "cmdDel", QStringLiteral("消"), 720,
                         QStringLiteral("リスト選択レコードを削除します。"));
    c.cmdGet = topButton(
            form, "cmdGet", QStringLiteral("G"), 1080,
            QStringLiteral("クリップボードよりテキストを取得し、リスト選択位置に登録します。"));
    c.cmdAbout = topButton(form, "cmdAbout", QStringLiteral("も"), 1560,
                           QStringLiteral("バージョン情報"));
    c.cmdHelp = topButton(form, "cmdHelp", QStringLiteral("?"), 1920, QStringLiteral("ヘルプ"));
    c.cmdWindow =
            topButton(form, "cmdWindow", QStringLiteral("W"), 2280,
                      QStringLiteral("ウィンドウを常に最前面表示にするかどうかを切り替えます。"));
    // Its on/off state, the bold caption, is told to assistive technology as checked.
    c.cmdWindow->setCheckable(true);

    // A bare container: its size is what PanelLayout divides among the three children. It starts
    // 105 twips below the buttons, which end at 375.
    c.picMain = new QWidget(form);
    c.picMain->setObjectName(QStringLiteral("picMain"));
    placed(c.picMain)->setGeometry(0, 480, 3135, 3255);

    // Measured from the panel's corner, not the form's. The gaps left between list, bar and text
    // box (1200 to 1440, 1520 to 1680) close when subLayoutPanel first stacks them.
    c.lstmain = new platform::ListBox(QStringLiteral("lstmain"), c.picMain);
    c.lstmain->setFont(platform::formFont(kGothic, 11.25));
    placed(c.lstmain)->setGeometry(0, 0, 1410, 1200);

    c.dLine = new QWidget(c.picMain);
    c.dLine->setObjectName(QStringLiteral("dLine"));
    setBackColor(c.dLine, kPanelColor);
    c.dLine->setCursor(Qt::SizeVerCursor);
    // The height of 80 stays as set here: PanelLayout changes the bar's top and width but only
    // reads its height.
    placed(c.dLine)->setGeometry(0, 1440, 1335, 80);

    c.txtSub = new platform::TextBox(QStringLiteral("txtSub"), c.picMain);
    c.txtSub->setFont(platform::formFont(kGothic, 11.25));
    // Bars that are always there keep the text area the same size whatever the entry's length.
    c.txtSub->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.txtSub->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placed(c.txtSub)->setGeometry(0, 1680, 1215, 855);

    c.imgMofune = new CommandButton(QStringLiteral("imgMofune"), QString(), form);
    c.imgMofune->setIcon(QPixmap::fromImage(resources::pictureButton()));
    // Icon sizes are in pixels, unlike the geometry: 1120 by 350 twips is about 74 by 23 pixels at
    // 96 dpi, just enough to surround a 71 by 20 picture.
    c.imgMofune->setIconSize(QSize(71, 20));
    c.imgMofune->setBackColor(kButtonColor);
    c.imgMofune->setToolTip(QStringLiteral("サブウィンドウを縮めたり広げたりします。"));
    placed(c.imgMofune)->setGeometry(0, 3840, 1120, 350);

    c.lblHelp = new QLabel(QStringLiteral("sss"), form);
    c.lblHelp->setObjectName(QStringLiteral("lblHelp"));
    c.lblHelp->setFont(platform::formFont(kGothic, 8.25));
    c.lblHelp->setWordWrap(true);
    c.lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackColor(c.lblHelp, kPanelColor);
    // Starts 80 twips right of the picture button's end at 1120. PanelLayout::windowResize adjusts
    // the top and width, never the left edge or the height.
    placed(c.lblHelp)->setGeometry(1200, 3840, 2055, 375);
    nameForAssistiveTechnology(c);
    return c;
}
