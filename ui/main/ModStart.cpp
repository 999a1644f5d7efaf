#include "ui/main/ModStart.h"

#include "core/SettingsFile.h"
#include "platform/CommandButton.h"
#include "platform/ListBox.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "ui/common/FixedPlacement.h"
#include "ui/common/KeepOnScreen.h"
#include "ui/main/frmMain.h"
#include "storage/RescueFile.h"
#include "storage/SettingsStore.h"
#include "storage/WritablePlaces.h"
#include "ui/main/SaveBoxes.h"

namespace ModStart {

namespace {
constexpr qint32 kDefaultTopLeft = 0;
constexpr qint32 kDefaultSize = 4000;
constexpr qint32 kDefaultSubHeight = 600;
constexpr qint32 kLeastSize = 100;
} // namespace

bool fncReadIni(frmMain &w, qint32 &Bunkatsu)
{
    const std::optional<QStringList> lines = storage::readSettingsLines(w.files().settingsPath());
    if (!lines)
        return false;
    using core::settings::Line;
    auto number = [&](Line line) { return core::settings::number(*lines, line); };
    auto truth = [&](Line line) { return core::settings::truth(*lines, line); };
    const QSizeF screen = w.services().screenTwips();

    std::optional<qint32> v = number(Line::Top);
    if (!v)
        return false;
    if (*v > screen.height() || *v < 0)
        v = kDefaultTopLeft;
    w.setTop(float(*v));

    if (!(v = number(Line::Left)))
        return false;
    if (*v > screen.width() || *v < 0)
        v = kDefaultTopLeft;
    w.setLeft(float(*v));

    if (!(v = number(Line::Height)))
        return false;
    if (*v > screen.height() || *v < kLeastSize)
        v = kDefaultSize;
    w.setHeight(float(*v));

    if (!(v = number(Line::Width)))
        return false;
    if (*v > screen.width() || *v < kLeastSize)
        v = kDefaultSize;
    w.setWidth(float(*v));

    // Tested against the panel as the window's new size has laid it out.
    if (!(v = number(Line::SubWindowHeight)))
        return false;
    if (*v > platform::Twips::of(w.controls().picMain)->height())
        v = kDefaultSubHeight;
    Bunkatsu = *v;

    std::optional<bool> b = truth(Line::SubWindowShown);
    if (!b)
        return false;
    w.controls().dLine->setVisible(*b);
    w.controls().txtSub->setVisible(*b);

    if (!(b = truth(Line::StayOnTop)))
        return false;
    w.controls().cmdWindow->setBold(*b);
    return true;
}

std::unique_ptr<frmMain> Main(platform::Services &services, const ProgramFiles &files,
                              std::future<KaoFile::Read> early, qint32 storeSlots)
{
    auto window = std::make_unique<frmMain>(services, files, storeSlots);
    if (early.valid())
        window->useEarlyRead(std::move(early));
    qint32 Bunkatsu = 0;
    if (!fncReadIni(*window, Bunkatsu))
        ui::placeByFixedRule(*window, services.screenTwips());
    // The stored lines are each applied as they are; the window as a whole must still be
    // reachable (a top at the screen's height, a screen since scaled or gone).
    ui::keepOnScreens(*window, services.screensTwips());
    platform::ListBox *list = window->controls().lstmain;
    list->Clear();
    if (window->kaoFile().exists()) {
        // The rows' height asks the fonts for every mark kaomoji use, a while's work: done
        // while the reading threads are still at it rather than after them.
        list->rowHeight();
        window->subReadkaoData();
    }
    const std::unique_ptr<SaveUi> ui = makeSaveBoxes(services, window.get());
    reportUnwritableDirectories(*ui, files.kaoPath(), files.settingsPath());
    tellUntoldRescues(*ui);
    if (list->ListCount() > 0)
        list->setListIndex(0);
    window->Show();
    window->FormFirst(Bunkatsu);
    return window;
}

} // namespace ModStart
