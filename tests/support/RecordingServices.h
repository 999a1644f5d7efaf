#pragma once

// The test double of the desktop: message boxes are recorded and answered, never shown; the
// clipboard is a value; SetWindowPos and the openings of documents and of the help file are
// recorded; endProgramNow throws.

#include "platform/Services.h"

#include <QList>
#include <QStringList>
#include <exception>
#include <functional>

namespace platform {

struct RecordedMsgBox
{
    QString prompt;
    int buttons;
    QString title;
    bool offeredElsewhere = false; // the save-failure box's third button
};

struct RecordedSetWindowPos
{
    int insertAfter;
    int x, y, cx, cy;
    unsigned flags;
};

// Thrown by RecordingServices::endProgramNow, so that a test sees the program end.
struct ProgramEnded : std::exception
{
    int exitCode;
    explicit ProgramEnded(int code) : exitCode(code) { }
    const char *what() const noexcept override { return "program ended"; }
};

class RecordingServices final : public Services
{
public:
    int msgBox(QWidget *parent, const QString &prompt, int buttons, const QString &title) override;
    // Recorded among the message boxes, as vbRetryCancel | vbExclamation.
    int saveFailedBox(QWidget *parent, const QString &prompt, const QString &title,
                      bool offerElsewhere) override;
    QString chooseSaveFile(QWidget *parent, const QString &title,
                           const QString &suggested) override;
    std::optional<bool> clipboardHasText() override;
    std::optional<QString> clipboardText() override;
    bool clipboardSetText(const QString &text) override;
    QSizeF screenTwips() override { return m_screen; }
    // The one screen of m_screen unless the test gives others.
    QList<QRectF> screensTwips() override
    {
        return m_screens.isEmpty() ? QList<QRectF>{QRectF(QPointF(0, 0), m_screen)} : m_screens;
    }
    bool fileExists(const QString &path) override;
    void doEvents() override
    {
        ++doEventsCalls;
        if (onDoEvents)
            onDoEvents();
    }
    void openDocument(QWidget *owner, const QString &path, std::function<void()> failed) override;
    void openHelpFile(QWidget *owner, const QString &path, std::function<void()> failed) override;
    bool setWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                      unsigned flags) override;
    [[noreturn]] void endProgramNow(int exitCode) override;

    // Set up by the test.
    QSizeF m_screen{19200, 15360}; // 1280 × 1024 pixels at 15 twips per pixel
    QList<QRectF> m_screens; // where windows can stand; empty: all of m_screen
    QList<int> msgBoxAnswers; // taken in order; when empty: vbCancel if offered, else vbOK
    std::optional<QString> clipboard; // nullopt: holds no text (a picture, or nothing)
    bool clipboardUnavailable = false; // the clipboard cannot be opened
    bool openingFails = false; // the opener reports failure for documents and the help file
    std::function<void()> onDoEvents; // what "waiting events" do when they run
    QStringList saveFileAnswers; // taken in order; when empty: none chosen

    // Recorded.
    QList<RecordedMsgBox> msgBoxes;
    QList<RecordedSetWindowPos> setWindowPosCalls;
    QStringList openedDocuments;
    QStringList openedHelpFiles;
    QStringList saveFileSuggestions; // what chooseSaveFile was offered
    int clipboardClears = 0;
    int doEventsCalls = 0;
};

} // namespace platform
