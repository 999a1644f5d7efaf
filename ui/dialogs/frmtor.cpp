#include "ui/dialogs/frmtor.h"

#include "platform/CommandButton.h"
#include "platform/DataObject.h"
#include "platform/Fonts.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "ui/common/DropRules.h"
#include "ui/common/FixedPlacement.h"
#include "ui/common/Rounding.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A sizable tool window with a close box only: no minimise or maximise box, no taskbar entry.
constexpr Qt::WindowFlags kFlags =
        Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

constexpr float kClientWidth = 4695;
constexpr float kClientHeight = 3150;


} // namespace

frmtor::frmtor(platform::Services &services, QWidget *owner)
    : Form(u"frmtor"_s, owner, kFlags),
      m_services(services),
      m_text1(new platform::TextBox(u"Text1"_s, this)),
      m_ok(new platform::CommandButton(u"OKButton"_s, u"登録(&T)"_s, this)),
      m_cancel(new platform::CommandButton(u"CancelButton"_s, u"ｷｬﾝｾﾙ(&C)"_s, this))
{
    setCaption(u"もふね顔文字 -登録-"_s);
    setClientSize(kClientWidth, kClientHeight);

    m_text1->setFont(platform::formFont(u"ＭＳ ゴシック"_s, 11.25));
    m_text1->setAccessibleName(u"登録する顔文字"_s);
    // Both scroll bars: lines are never wrapped, as a text box with a horizontal bar does.
    m_text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab walks the tab order below instead of typing a tab character.
    m_text1->setTabChangesFocus(true);
    platform::Twips::of(m_text1)->setGeometry(120, 120, 4575, 2535);

    // Neither button reacts to Enter, so Enter in the text box starts a new line.
    for (platform::CommandButton *b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    platform::Twips::of(m_ok)->setGeometry(1920, 2760, 1215, 375);
    platform::Twips::of(m_cancel)->setGeometry(3240, 2760, 1215, 375);

    setTabOrder(m_text1, m_ok);
    setTabOrder(m_ok, m_cancel);

    // Connected after the design size is set: the first layout is the one at the first display.
    connect(this, &Form::Resize, this, &frmtor::Form_Resize);
    connect(m_ok, &platform::CommandButton::Click, this, &frmtor::OKButton_Click);
    connect(m_cancel, &platform::CommandButton::Click, this, &frmtor::CancelButton_Click);
    connect(m_text1, &platform::TextBox::OLEDragOver, this, &frmtor::Text1_OLEDragOver);
    connect(m_text1, &platform::TextBox::OLEDragDrop, this, &frmtor::Text1_OLEDragDrop);
}

bool frmtor::AddStart(QString &sResult)
{
    Form_Load();
    ShowModal();
    sResult = sResultText;
    return bResult;
}

void frmtor::Form_Load()
{
    bResult = false;
    ui::placeByFixedRule(*this, m_services.screenTwips());
    m_text1->setText(u"登録したい文字を入力して\r\n登録ボタンでリストに追加できます。"_s);
    // All selected, so that the first key typed replaces the prompt.
    m_text1->setSelStart(0);
    m_text1->setSelLength(int(m_text1->Text().size()));
    m_text1->setFocus();
}

// The text box spans the client width under a 120-twip margin; the buttons sit side by side at
// the right edge below it. Each condition keeps a control where it was once the dialog is too
// small for it.
void frmtor::Form_Resize()
{
    platform::Twips *text = platform::Twips::of(m_text1);
    platform::Twips *ok = platform::Twips::of(m_ok);
    platform::Twips *cancel = platform::Twips::of(m_cancel);

    text->setLeft(0);
    const double w = ui::wholeTwips(ScaleWidth());
    if (w > 0)
        text->setWidth(float(w));
    const double x = ui::wholeTwips(w - cancel->width());
    if (x > ok->width())
        cancel->setLeft(float(x));
    const double y = ui::wholeTwips(x - ok->width());
    if (y > 0)
        ok->setLeft(float(y));
    const double h = ui::wholeTwips(double(ScaleHeight()) - text->top() - ok->height() - 5);
    if (h > 0)
        text->setHeight(float(h));
    const double t = ui::wholeTwips(double(text->height()) + text->top() + 10);
    if (t > 0) {
        ok->setTop(float(t));
        cancel->setTop(float(t));
    }
}

void frmtor::OKButton_Click()
{
    bResult = true;
    sResultText = m_text1->Text();
    Unload();
}

void frmtor::CancelButton_Click()
{
    m_text1->setText(QString());
    bResult = false;
    Unload();
}

void frmtor::Text1_OLEDragOver(const platform::DataObject &data, int *effect)
{
    *effect = ui::dragOverEffect(data);
}

void frmtor::Text1_OLEDragDrop(const platform::DataObject &data)
{
    if (const std::optional<QString> text = ui::droppedTextOrReport(m_services, data, this))
        ui::insertAtCaret(*m_text1, *text);
}
