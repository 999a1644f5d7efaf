/*
 * Builds the version dialog and runs it modally. The constructor creates the controls at fixed
 * twip positions, taking the size of the icon and the name from their content. fncStartForm then
 * fills in title and version, centres the form and waits in ShowModal until OK, or a key that
 * presses it, unloads the form.
 */
#include "ui/dialogs/frmAbout.h"

#include "platform/App.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "resources/BuiltInImages.h"
#include "ui/common/FormLook.h"

#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// A fixed dialog frame with a close box only.
constexpr Qt::WindowFlags kFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;

// Pixels to twips, for the controls that size themselves to their content.
float pixelsToTwips(int px)
{
    return float(px * platform::twipsPerPixel());
}

} // namespace

frmAbout::frmAbout(platform::Services &services, QWidget *owner)
    : Form(u"frmAbout"_s, owner, kFlags),
      m_services(services)
{
    setCaption(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    setFixedClientSize(2940, 1545);
    ui::setBackColor(this, ui::kButtonColor);

    const QPixmap icon = QPixmap::fromImage(resources::programIcon());
    // A null pixmap is not set, so the window then keeps whatever icon it has.
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));

    // The white panel behind the icon and the labels; created first, so it lies below them.
    auto *shape = new QFrame(this);
    shape->setObjectName(u"Shape1"_s);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    shape->setLineWidth(1);
    ui::setBackColor(shape, ui::kWhite);
    platform::Twips::of(shape)->setGeometry(120, 120, 2655, 1335);

    auto *pic = new QLabel(this);
    pic->setObjectName(u"picIcon"_s);
    pic->setPixmap(icon);
    ui::setBackColor(pic, ui::kPictureColor);
    // Without an icon the label still takes 32 by 32 pixels, so the coloured square stays visible
    // in its place.
    const int iconPx = icon.isNull() ? 32 : icon.width();
    platform::Twips::of(pic)->setGeometry(240, 240, pixelsToTwips(iconPx),
                                          pixelsToTwips(icon.isNull() ? 32 : icon.height()));

    auto *name = new QLabel(u"もふね顔文字"_s, this);
    name->setObjectName(u"lblName"_s);
    name->setFont(platform::formFont(u"ＭＳ Ｐゴシック"_s, 11.25, true));
    ui::setBackColor(name, ui::kWhite);
    // Measured after the font is set, because the hint depends on it; measured earlier, it would
    // fit the default font and could cut off the larger bold name.
    const QSize nameSize = name->sizeHint();
    platform::Twips::of(name)->setGeometry(1080, 240, pixelsToTwips(nameSize.width()),
                                           pixelsToTwips(nameSize.height()));

    // Holds only the word until Form_Load puts the version behind it. The size given below is
    // fixed and does not follow the text.
    m_version = new QLabel(u"ﾊﾞｰｼﾞｮﾝ"_s, this);
    m_version->setObjectName(u"lblVersion"_s);
    ui::setBackColor(m_version, ui::kWhite);
    platform::Twips::of(m_version)->setGeometry(1080, 600, 1605, 225);

    m_ok = new platform::CommandButton(u"cmdOK"_s, u"OK"_s, this);
    m_ok->setBackColor(ui::kButtonColor);
    m_ok->setDefault(true);
    platform::Twips::of(m_ok)->setGeometry(1200, 960, 1380, 345);
    connect(m_ok, &platform::CommandButton::Click, this, &frmAbout::cmdOK_Click);

    // The form is no QDialog, so the default and cancel keys are wired here: Enter and Esc
    // press OK wherever the focus is.
    auto *keys = new QShortcut(this);
    // Qt tells the main Return key from the keypad's Enter, so both are listed.
    keys->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                   QKeySequence(Qt::Key_Escape)});
    connect(keys, &QShortcut::activated, m_ok, &QAbstractButton::click);
}

QString frmAbout::versionCaption(int major, int minor)
{
    return u"ﾊﾞｰｼﾞｮﾝ "_s + platform::App::versionText(major, minor);
}

void frmAbout::fncStartForm()
{
    // Texts and position have to be set before ShowModal, which returns only after the dialog has
    // been closed.
    Form_Load();
    centreOnScreen();
    ShowModal();
}

void frmAbout::Form_Load()
{
    setCaption(platform::App::Title() + u"のﾊﾞｰｼﾞｮﾝ情報"_s);
    m_version->setText(versionCaption(platform::App::Major, platform::App::Minor));
    m_ok->setFocus();
}

void frmAbout::cmdOK_Click()
{
    Unload();
}

void frmAbout::centreOnScreen()
{
    const QSizeF screen = m_services.screenTwips();
    // Half the space left over on each side: a screen 15360 wide and a form 3000 wide give left
    // 6180.
    setLeft(float((screen.width() - Width()) / 2));
    setTop(float((screen.height() - Height()) / 2));
}
