/*
 * Carries out the program's requests to the desktop behind the Services interface: boxes,
 * clipboard, screens, opening files, window stacking and the immediate end. The class has no
 * fields, so no call relies on state kept here by an earlier one. Boxes run their own event loop
 * until answered and translate Qt's result into the program's answer constants; clipboard text
 * passes through lineends in both directions, and pixels become twips on the way out. Opening and
 * stacking go on to shell and windowsystem.
 */
#include "platform/DataObject.h"
#include "platform/LineEnds.h"
#include "platform/QuitSignals.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/WindowSystem.h"
#include "platform/WindowTitle.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>

namespace platform {

namespace {

// A request to end the program while a box waits for its answer: the box gives its cancel
// answer, and the shut-down goes on.
void endOnQuitRequest(QMessageBox &box)
{
    // Without a QuitSignals object the box simply waits for the user. The box is the receiver, so
    // the connection ends with it.
    if (QuitSignals *quit = QuitSignals::current())
        QObject::connect(quit, &QuitSignals::requested, &box, &QMessageBox::reject);
}

class DesktopServices final : public Services
{
public:
    int msgBox(QWidget *parent, const QString &prompt, int buttons, const QString &title) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(literalWindowTitle(title));
        box.setText(prompt);
        endOnQuitRequest(box);
        // One number carries both choices: 0x35 splits into 0x30 for the icon and 0x05 for the
        // buttons. Unlisted values mean no icon, or OK alone.
        switch (buttons & 0xF0) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        switch (buttons & 0x0F) {
        case vbOKCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case vbRetryCancel:
            // The buttons must be set first: button() finds only those that setStandardButtons has
            // made.
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            // The program's prompts name these two buttons in Japanese, whatever the locale.
            box.button(QMessageBox::Retry)->setText(QStringLiteral("再試行"));
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Ok:
            return vbOK;
        case QMessageBox::Cancel:
            return vbCancel;
        case QMessageBox::Retry:
            return vbRetry;
        default: // closed otherwise: the box's escape answer
            return (buttons & 0x0F) == vbOKOnly ? vbOK : vbCancel;
        }
    }

    int saveFailedBox(QWidget *parent, const QString &prompt, const QString &title,
                      bool offerElsewhere) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(prompt);
        box.setIcon(QMessageBox::Warning);
        // These are not standard buttons, so exec()'s result is passed over and clickedButton()
        // compared.
        QPushButton *retry = box.addButton(QStringLiteral("再試行"), QMessageBox::AcceptRole);
        QPushButton *elsewhere = offerElsewhere
                ? box.addButton(QStringLiteral("別の場所に保存…"), QMessageBox::ActionRole)
                : nullptr;
        QPushButton *cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(retry);
        box.setEscapeButton(cancel);
        endOnQuitRequest(box);
        box.exec();
        if (box.clickedButton() == retry)
            return vbRetry;
        // The null test matters: with no button pressed and none offered, both sides would be null
        // and compare equal.
        if (elsewhere && box.clickedButton() == elsewhere)
            return saveElsewhereAnswer;
        return vbCancel;
    }

    QString chooseSaveFile(QWidget *parent, const QString &title, const QString &suggested) override
    {
        return QFileDialog::getSaveFileName(parent, title, suggested,
                                            QStringLiteral("テキスト ファイル (*.txt)"));
    }

    // Three answers: nullopt when the clipboard gives no data, false for data that is not plain
    // text, true for text.
    std::optional<bool> clipboardHasText() override
    {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        if (!mime)
            return std::nullopt;
        // Plain text proper, as for drops: a copied file (a URL list) is no text.
        return DataObject(mime).GetFormat(vbCFText);
    }

    std::optional<QString> clipboardText() override
    {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        if (!mime)
            return std::nullopt;
        // An empty selection reads back as a null text: that is text without characters.
        const QString text = mime->text();
        // Unlike DataObject::GetData, where a null text counts as a failed read; here nullopt is
        // kept for a clipboard without data.
        return text.isNull() ? QStringLiteral("") : lineends::fromDesktop(text);
    }

    bool clipboardSetText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // The converted text is kept for the comparison below; the caller's form may differ in its
        // line breaks.
        const QString desktopText = lineends::toDesktop(text);
        clipboard->setText(desktopText);
        // Taken only when the clipboard now offers this text. On X11 that asks the server who
        // owns the selection (ownsClipboard() does not: it answers from Qt's own note, also when
        // the server refused us); another owner offers its own text.
        const QMimeData *mime = clipboard->mimeData();
        return mime && mime->hasText() && mime->text() == desktopText;
    }

    QSizeF screenTwips() override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return {};
        const double tpp = twipsPerPixel();
        // The whole primary screen, bars included: at 15 twips per pixel, 1920 by 1080 becomes
        // 28800 by 16200.
        return QSizeF(screen->size()) * tpp;
    }

    QList<QRectF> screensTwips() override
    {
        const double tpp = twipsPerPixel();
        QList<QRectF> out;
        for (const QScreen *screen : QGuiApplication::screens()) {
            // The area left free by panels, unlike screenTwips(). A screen left of the primary one
            // has a negative x, kept as it is: -1920 gives -28800 at 15 twips per pixel.
            const QRect g = screen->availableGeometry();
            out.append(QRectF(g.x() * tpp, g.y() * tpp, g.width() * tpp, g.height() * tpp));
        }
        return out;
    }

    bool fileExists(const QString &path) override { return QFileInfo(path).isFile(); }

    // Handlers run inside this call, so the caller's state may have changed when it returns.
    void doEvents() override { QCoreApplication::processEvents(); }

    void openDocument(QWidget *owner, const QString &path, std::function<void()> failed) override
    {
        shell::openDocument(owner, path, std::move(failed));
    }

    void openHelpFile(QWidget *owner, const QString &path, std::function<void()> failed) override
    {
        shell::openHelpFile(owner, path, std::move(failed));
    }

    bool setWindowPos(QWidget *window, int insertAfter, int, int, int, int, unsigned) override
    {
        // Position, size and flags are ignored; only a change between topmost and not topmost is
        // carried out.
        if (insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST)
            return false;
        return windowsystem::setTopmost(window, insertAfter == HWND_TOPMOST);
    }

    // No destructors, exit handlers or stream flushes run: what must last has to be written
    // before.
    [[noreturn]] void endProgramNow(int exitCode) override { std::_Exit(exitCode); }
};

} // namespace

std::unique_ptr<Services> makeDesktopServices()
{
    return std::make_unique<DesktopServices>();
}

} // namespace platform
