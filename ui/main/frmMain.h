#pragma once

// The main window. Its handlers are thin: entries go through KaoCatalogue and EntryCommands, the
// layout through PanelLayout, stay-on-top through StayOnTop, reordering through ListReorder, and
// the desktop through platform::services(). Start-up (ModStart) loads it, fills it and shows it;
// its QueryUnload writes the data file and then the settings file.

#include "core/KaoStore.h"
#include "core/SettingsFile.h"
#include "platform/Form.h"
#include "ui/main/EntryCommands.h"
#include "ui/main/KaoCatalogue.h"
#include "ui/main/KaoFile.h"
#include "ui/main/ListReorder.h"
#include "ui/main/MainControls.h"
#include "ui/main/PanelLayout.h"
#include "ui/main/StayOnTop.h"

namespace platform {
class DataObject;
}

class frmMain final : public platform::Form
{
    Q_OBJECT
public:
    frmMain();
    // Before anything else at start-up: the window manager's answer on the main window's frame
    // then arrives while the program does other work.
    static void requestFrame();
    // kao.txt in the program directory.
    static QString kaoPath();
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
    core::KaoStore &storeForTest() { return sKaoData; }
    const KaoFile &kaoFile() const { return m_kaoFile; }

    // The shut-down's writes without the window (the display is gone): no box, no window state
    // change; failures end in the rescue file and on stderr.
    void saveWithoutWindow();
    static QString settingsPath();

protected:
    void paintEvent(QPaintEvent *e) override;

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

    core::KaoStore sKaoData;
    MainControls m_controls;
    KaoCatalogue m_catalogue;
    EntryCommands m_commands;
    PanelLayout m_layout;
    StayOnTop m_topmost;
    ListReorder m_reorder;
    KaoFile m_kaoFile;
    bool m_shuttingDown = false;
    bool m_dataFileDone = false;
    bool m_settingsFileDone = false;
};
