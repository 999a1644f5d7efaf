#pragma once

// The one facade over the desktop: everything the forms need of the window system that is not a
// widget. The default implementation is portable Qt (plus small per-system parts chosen by CMake).
// The start-up code makes it once and hands it to what needs it; tests hand in RecordingServices
// instead, so that nothing blocks and every call can be checked.

#include <QList>
#include <QRectF>
#include <QString>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

// Message box "buttons" values and results, as the forms use them.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbExclamation = 48,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbRetry = 4 };
// The third answer of the box of a failed save.
inline constexpr int saveElsewhereAnswer = 100;

// SetWindowPos insert-after handles and the flags the program passes.
inline constexpr int HWND_TOPMOST = -1;
inline constexpr int HWND_NOTOPMOST = -2;
inline constexpr unsigned SWP_NOSIZE = 0x01;
inline constexpr unsigned SWP_NOMOVE = 0x02;
inline constexpr unsigned SWP_SHOWWINDOW = 0x40;

class Services
{
public:
    virtual ~Services() = default;

    // Modal message box; `buttons` is a sum of MsgBoxStyle values. Returns an MsgBoxResult.
    virtual int msgBox(QWidget *parent, const QString &prompt, int buttons,
                       const QString &title) = 0;
    // The box of a failed save, with 再試行 and キャンセル, and 別の場所に保存… when
    // `offerElsewhere`. Returns vbRetry, vbCancel or saveElsewhereAnswer.
    virtual int saveFailedBox(QWidget *parent, const QString &prompt, const QString &title,
                              bool offerElsewhere) = 0;
    // A file chosen by the user to save in (QFileDialog); empty when none was chosen.
    virtual QString chooseSaveFile(QWidget *parent, const QString &title,
                                   const QString &suggested) = 0;

    // Clipboard, text format only. nullopt: the clipboard could not be asked or read.
    virtual std::optional<bool> clipboardHasText() = 0;
    virtual std::optional<QString> clipboardText() = 0;
    // Clears the clipboard and puts `text` on it. False when it could not be written.
    virtual bool clipboardSetText(const QString &text) = 0;

    // Screen size in twips (Screen.Width, Screen.Height).
    virtual QSizeF screenTwips() = 0;
    // Where windows can stand on each screen (the desktop less its panels), in twips, in the
    // coordinates of Top and Left.
    virtual QList<QRectF> screensTwips() = 0;
    virtual bool fileExists(const QString &path) = 0;
    // Runs the events that are waiting, once.
    virtual void doEvents() = 0;
    // Opens a document with the program the desktop associates with it ("Open" verb). `failed`
    // runs when the opener reports that it could not: at once, or later from the event loop
    // (an opener that runs on its own tells only when it ends).
    virtual void openDocument(QWidget *owner, const QString &path,
                              std::function<void()> failed) = 0;
    // Opens the program's help file in the system's help viewer (what the context-help key
    // does); `failed` as for openDocument.
    virtual void openHelpFile(QWidget *owner, const QString &path,
                              std::function<void()> failed) = 0;
    // Topmost or not (insertAfter HWND_TOPMOST / HWND_NOTOPMOST); position and size untouched.
    virtual bool setWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                              unsigned flags) = 0;
    // Ends the program at once: no further event, no shut-down handler.
    [[noreturn]] virtual void endProgramNow(int exitCode) = 0;
};

// The desktop implementation (what the shipped program uses).
std::unique_ptr<Services> makeDesktopServices();

} // namespace platform
