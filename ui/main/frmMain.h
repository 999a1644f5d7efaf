#pragma once

// The main window. Its handlers are thin: entries go through KaoCatalogue and EntryCommands, the
// layout through PanelLayout, stay-on-top through StayOnTop, reordering through ListReorder, typed
// text finding entries through ListFilter, the
// files on disk through storage/ (KaoFile, the settings store) and the desktop through the
// services handed in. Start-up (ModStart) loads it, fills it and shows it; its QueryUnload writes
// the data file and then the settings file.

#include "core/KaoStore.h"
#include <limits>
#include "core/SettingsFile.h"
#include "platform/Form.h"
#include "storage/KaoFile.h"
#include "storage/ProgramFiles.h"
#include "ui/main/EntryCommands.h"
#include "ui/main/KaoCatalogue.h"
#include "ui/main/ListFilter.h"
#include "ui/main/ListReorder.h"
#include "ui/main/MainControls.h"
#include "ui/main/PanelLayout.h"
#include "ui/main/StayOnTop.h"

namespace platform {
class DataObject;
class Services;
} // namespace platform

class frmMain final : public platform::Form
{
    Q_OBJECT
public:
    // `storeSlots`: how many entries the store can ever hand out (its index is 32 bits wide).
    frmMain(platform::Services &services, const ProgramFiles &files,
            qint32 storeSlots = std::numeric_limits<qint32>::max());
    // Before anything else at start-up: the window manager's answer on the main window's frame
    // then arrives while the program does other work.
    static void requestFrame();
    // subReadkaoData then takes this read of kao.txt, begun before the window was made.
    void useEarlyRead(std::future<KaoFile::Read> early)
    {
        m_kaoFile.useEarlyRead(std::move(early));
    }

    // Reads kao.txt into the list and the store (the caller made sure it exists, list empty).
    void subReadkaoData();
    // The first layout with the stored sub-window height, then stay-on-top re-applied.
    void FormFirst(qint32 Bunkatsu);

    const MainControls &controls() const { return m_controls; }
    PanelLayout &layout() { return m_layout; }
    StayOnTop &stayOnTop() { return m_topmost; }
    EntryCommands &commands() { return m_commands; }
    const core::KaoStore &store() const { return sKaoData; }
    const KaoFile &kaoFile() const { return m_kaoFile; }
    const ProgramFiles &files() const { return m_files; }
    platform::Services &services() const { return m_services; }
    // A later start asked for this window: shown, not minimised, in front.
    void bringForward();

    // The shut-down's writes without the window (the display is gone): no box, no window state
    // change; failures end in the rescue file and on stderr.
    void saveWithoutWindow();

protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Load();
    void Form_QueryUnload();
    core::settings::Values settingsValues() const;

    void lstmain_KeyDown(int keyCode, int shift);
    void lstmain_OLEDragDrop(const platform::DataObject &data);
    void txtSub_OLEDragDrop(const platform::DataObject &data);
    void cmdTou_Click();
    void cmdAbout_Click();
    void focusTheList();
    void wireEvents();

    platform::Services &m_services;
    ProgramFiles m_files;
    core::KaoStore sKaoData;
    MainControls m_controls;
    KaoCatalogue m_catalogue;
    EntryCommands m_commands;
    ListFilter m_filter;
    PanelLayout m_layout;
    StayOnTop m_topmost;
    ListReorder m_reorder;
    KaoFile m_kaoFile;
    bool m_shuttingDown = false;
    bool m_dataFileDone = false;
    bool m_settingsFileDone = false;
};
