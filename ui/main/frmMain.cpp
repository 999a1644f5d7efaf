#include "ui/main/frmMain.h"

#include "core/SettingsFile.h"
#include "core/TextPack.h"
#include "platform/App.h"
#include "platform/CommandButton.h"
#include "platform/DataObject.h"
#include "platform/ListBox.h"
#include "platform/MouseEvents.h"
#include "platform/QuitSignals.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "resources/BuiltInImages.h"
#include "ui/common/DropRules.h"
#include "ui/common/FormLook.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmtor.h"
#include "ui/main/HelpCommand.h"
#include "storage/SettingsStore.h"
#include "ui/main/SaveBoxes.h"
#include "ui/main/StatusHints.h"

#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <memory>

using platform::MouseEvents;

namespace {
constexpr int kKeyEnter = 13;
constexpr int kKeyDelete = 46;
constexpr int kKeyC = 67;
constexpr int kShiftCtrl = 2;
constexpr int kShiftAlt = 4;
// The drag cursor's hotspot: the tip of its arrow.
constexpr QPoint kDragCursorHotspot{14, 15};
// The client area as the form is designed, in twips, before the settings move or size it.
constexpr float kDesignedClientWidth = 4095;
constexpr float kDesignedClientHeight = 4350;

Qt::WindowFlags mainWindowFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

} // namespace

frmMain::frmMain(platform::Services &services, const ProgramFiles &files, qint32 storeSlots)
    : platform::Form(QStringLiteral("frmMain"), nullptr, mainWindowFlags()),
      m_services(services),
      m_files(files),
      sKaoData(storeSlots),
      m_controls(buildMainControls(this)),
      m_catalogue(services, *m_controls.lstmain, sKaoData),
      m_commands(services, m_controls, m_catalogue, *this),
      m_filter(m_controls, m_catalogue),
      m_layout(m_controls, *this),
      m_topmost(services, *m_controls.cmdWindow, *this),
      m_reorder(*m_controls.lstmain),
      m_kaoFile(files.kaoPath(), files.copyNames())
{
    setWindowIcon(QIcon(QPixmap::fromImage(resources::programIcon())));
    ui::setBackColor(this, ui::kPanelColor);
    m_controls.lstmain->setMouseIcon(QCursor(QPixmap::fromImage(resources::dragCursor()),
                                             kDragCursorHotspot.x(), kDragCursorHotspot.y()));
    setClientSize(kDesignedClientWidth, kDesignedClientHeight);
    // Show waits for the window manager; a close arriving then must not save before FormFirst.
    setCloseDeferred(true);
    wireEvents();
    Form_Load();
}

void frmMain::requestFrame()
{
    platform::Form::requestFrame(mainWindowFlags());
}

void frmMain::wireEvents()
{
    // Hints first: the list's and the splitter's drag work follows in the same move.
    installStatusHints(m_controls, *this, m_filter);

    connect(this, &Form::Resize, this, [this] { m_layout.windowResize(); });
    connect(this, &Form::QueryUnload, this, &frmMain::Form_QueryUnload);
    connect(platform::Twips::of(m_controls.picMain), &platform::Twips::resized, this,
            [this] { m_layout.panelResize(); });

    platform::ListBox *list = m_controls.lstmain;
    connect(list, &platform::ListBox::Click, this, [this] { m_commands.show(); });
    connect(list, &platform::ListBox::DblClick, this, [this] { m_commands.copy(); });
    connect(list, &platform::ListBox::KeyDown, this, &frmMain::lstmain_KeyDown);
    list->installEventFilter(this);
    connect(list, &platform::ListBox::OLEDragOver, this,
            [](const platform::DataObject &d, int *effect) { *effect = ui::dragOverEffect(d); });
    connect(list, &platform::ListBox::OLEDragDrop, this, &frmMain::lstmain_OLEDragDrop);
    MouseEvents *listMouse = MouseEvents::of(list);
    connect(listMouse, &MouseEvents::MouseDown, this, [this](int b, int, float x, float y) {
        m_filter.listPressed(b);
        m_reorder.mouseDown(b, x, y);
    });
    connect(listMouse, &MouseEvents::MouseMove, this, [this](int b) { m_reorder.mouseMove(b); });
    connect(listMouse, &MouseEvents::MouseUp, this, [this](int b) { m_reorder.mouseUp(b); });

    connect(m_controls.txtSub, &platform::TextBox::OLEDragOver, this,
            [](const platform::DataObject &d, int *effect) { *effect = ui::dragOverEffect(d); });
    connect(m_controls.txtSub, &platform::TextBox::OLEDragDrop, this, &frmMain::txtSub_OLEDragDrop);

    MouseEvents *lineMouse = MouseEvents::of(m_controls.dLine);
    connect(lineMouse, &MouseEvents::MouseDown, this, [this](int b) { m_layout.splitterDown(b); });
    connect(lineMouse, &MouseEvents::MouseMove, this,
            [this](int b, int, float, float y) { m_layout.splitterMove(b, y); });
    connect(lineMouse, &MouseEvents::MouseUp, this, [this](int b) { m_layout.splitterUp(b); });

    using platform::CommandButton;
    connect(m_controls.cmdSave, &CommandButton::Click, this, [this] { m_commands.overwrite(); });
    connect(m_controls.cmdDel, &CommandButton::Click, this, [this] { m_commands.remove(); });
    connect(m_controls.cmdGet, &CommandButton::Click, this, [this] { m_commands.take(); });
    connect(m_controls.cmdWindow, &CommandButton::Click, this, [this] { m_topmost.toggle(); });
    connect(m_controls.imgMofune, &CommandButton::Click, this,
            [this] { m_layout.toggleSubWindow(); });
    connect(m_controls.cmdTou, &CommandButton::Click, this, &frmMain::cmdTou_Click);
    connect(m_controls.cmdAbout, &CommandButton::Click, this, &frmMain::cmdAbout_Click);
    connect(m_controls.cmdHelp, &CommandButton::Click, this,
            [this] { openHelp(m_services, this, m_files.directory()); });
}

void frmMain::Form_Load()
{
    setCaption(platform::App::Title() + QStringLiteral(" ver") + platform::App::versionText());
    ui::setBackColor(m_controls.picMain, ui::kPanelColor);
    m_controls.lblHelp->setText(QString());
}

void frmMain::paintEvent(QPaintEvent *e)
{
    Form::paintEvent(e);
    // The window's icon as its background picture, at the top left, mostly under the buttons.
    static const QPixmap icon = QPixmap::fromImage(resources::programIcon());
    QPainter(this).drawPixmap(0, 0, icon);
}

void frmMain::subReadkaoData()
{
    const std::unique_ptr<SaveUi> ui = makeSaveBoxes(m_services, this);
    m_catalogue.appendEntries(m_kaoFile.load(*ui));
}

void frmMain::FormFirst(qint32 Bunkatsu)
{
    focusTheList();
    m_layout.firstLayout(Bunkatsu);
    m_topmost.reapply();
    setCloseDeferred(false);
}

void frmMain::Form_QueryUnload()
{
    // A second close request can arrive while the data file write yields: one shut-down only.
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    // The window leaves the screen as the close begins; the files are written behind it, and a
    // box that needs the user comes up by itself. What is saved is the normal window's geometry
    // as last known, which hiding leaves alone.
    hide();

    auto &s = m_services;
    const platform::SaveInProgress declared(this);
    const std::unique_ptr<SaveUi> ui = makeSaveBoxes(m_services, this);
    m_kaoFile.save(*ui, m_catalogue.textsInListOrder(), [&s] { s.doEvents(); });
    m_dataFileDone = true;

    setWindowState(vbNormal);
    storage::writeSettings(*ui, m_files.settingsPath(), settingsValues());
    m_settingsFileDone = true;
}

void frmMain::saveWithoutWindow()
{
    // Also when the display went away in the middle of the shut-down (a box was open).
    const std::unique_ptr<SaveUi> ui = makeConsoleSaveUi();
    if (!m_dataFileDone) {
        m_dataFileDone = true;
        m_kaoFile.save(*ui, m_catalogue.textsInListOrder(), {});
    }
    // Top, Left, Height and Width are the normal window's as last known: nothing asks the
    // window system.
    if (!m_settingsFileDone) {
        m_settingsFileDone = true;
        storage::writeSettings(*ui, m_files.settingsPath(), settingsValues());
    }
}

core::settings::Values frmMain::settingsValues() const
{
    core::settings::Values v;
    v.top = Top();
    v.left = Left();
    v.height = Height();
    v.width = Width();
    v.subWindowHeight = platform::Twips::of(m_controls.txtSub)->height();
    v.subWindowShown = !m_controls.dLine->isHidden();
    v.stayOnTop = m_topmost.isChosen();
    return v;
}

void frmMain::lstmain_KeyDown(int keyCode, int shift)
{
    // Ctrl+C copies as Enter does: the desktop's copy key, on the list, means the entry.
    const bool ctrlC = keyCode == kKeyC && (shift & kShiftCtrl) && !(shift & kShiftAlt);
    if (keyCode == kKeyEnter || ctrlC)
        m_commands.copy();
    else if (keyCode == kKeyDelete)
        m_commands.remove();
}

bool frmMain::eventFilter(QObject *watched, QEvent *e)
{
    // Alt+Up / Alt+Down move the entry; taken before the list, which would move the selection
    // again, and before anything that reads the keys as text.
    if (watched == m_controls.lstmain && e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        const bool up = key->key() == Qt::Key_Up, down = key->key() == Qt::Key_Down;
        if ((up || down) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            m_reorder.moveSelected(up ? -1 : 1);
            return true;
        }
    }
    return platform::Form::eventFilter(watched, e);
}

void frmMain::lstmain_OLEDragDrop(const platform::DataObject &data)
{
    if (const std::optional<QString> text = ui::droppedTextOrReport(m_services, data, this))
        m_commands.addAtSelection(*text);
}

void frmMain::txtSub_OLEDragDrop(const platform::DataObject &data)
{
    if (const std::optional<QString> text = ui::droppedTextOrReport(m_services, data, this))
        ui::insertAtCaret(*m_controls.txtSub, *text);
}

void frmMain::cmdTou_Click()
{
    const bool paused = m_topmost.fncPauseTopmost();
    {
        auto dialog = std::make_unique<frmtor>(m_services, this);
        QString s;
        if (dialog->AddStart(s))
            m_commands.addAtSelection(s);
    }
    m_topmost.resume(paused);
    focusTheList();
}

void frmMain::cmdAbout_Click()
{
    const bool paused = m_topmost.fncPauseTopmost();
    {
        auto dialog = std::make_unique<frmAbout>(m_services, this);
        dialog->fncStartForm();
    }
    m_topmost.resume(paused);
    focusTheList();
}

void frmMain::focusTheList()
{
    // The keyboard belongs to the list, so that Enter copies the selected entry at once.
    m_controls.lstmain->setFocus();
}

void frmMain::bringForward()
{
    if (!isVisible())
        return;
    QWidget::setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}
