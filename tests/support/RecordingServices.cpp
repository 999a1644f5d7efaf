/*
 * Answers each desktop call from values the test has set and notes what was asked for, so a test
 * can script a dialogue beforehand and read it back afterwards. The two message box methods share
 * one record and one answer queue, so answers must be queued in the order the boxes will appear.
 */
#include "tests/support/RecordingServices.h"

#include <QFileInfo>

namespace platform {

int RecordingServices::msgBox(QWidget *, const QString &prompt, int buttons, const QString &title)
{
    msgBoxes.append({prompt, buttons, title});
    if (!msgBoxAnswers.isEmpty())
        return msgBoxAnswers.takeFirst();
    // The low four bits hold the button set and the icon lies above them: 0x31 gives 1,
    // vbOKCancel, and so vbCancel.
    const int set = buttons & 0x0F;
    return set == vbOKCancel || set == vbRetryCancel ? vbCancel : vbOK;
}

int RecordingServices::saveFailedBox(QWidget *, const QString &prompt, const QString &title,
                                     bool offerElsewhere)
{
    msgBoxes.append({prompt, vbRetryCancel | vbExclamation, title, offerElsewhere});
    return msgBoxAnswers.isEmpty() ? int(vbCancel) : msgBoxAnswers.takeFirst();
}

QString RecordingServices::chooseSaveFile(QWidget *, const QString &, const QString &suggested)
{
    saveFileSuggestions.append(suggested);
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.takeFirst();
}

std::optional<bool> RecordingServices::clipboardHasText()
{
    if (clipboardUnavailable)
        return std::nullopt;
    return clipboard.has_value();
}

std::optional<QString> RecordingServices::clipboardText()
{
    if (clipboardUnavailable)
        return std::nullopt;
    // Reading text from a clipboard that holds none gives "", as the desktop's does.
    return clipboard.value_or(QString());
}

bool RecordingServices::clipboardSetText(const QString &text)
{
    // A refused call leaves both the old text and the count as they were.
    if (clipboardUnavailable)
        return false;
    ++clipboardClears;
    clipboard = text;
    return true;
}

bool RecordingServices::fileExists(const QString &path)
{
    // Asks the real file system; a directory of that name does not count.
    return QFileInfo(path).isFile();
}

void RecordingServices::openDocument(QWidget *, const QString &path, std::function<void()> failed)
{
    openedDocuments.append(path);
    // Runs before this call returns, so with openingFails set the callback must not be empty.
    if (openingFails)
        failed();
}

void RecordingServices::openHelpFile(QWidget *, const QString &path, std::function<void()> failed)
{
    openedHelpFiles.append(path);
    if (openingFails)
        failed();
}

bool RecordingServices::setWindowPos(QWidget *, int insertAfter, int x, int y, int cx, int cy,
                                     unsigned flags)
{
    setWindowPosCalls.append({insertAfter, x, y, cx, cy, flags});
    return true;
}

void RecordingServices::endProgramNow(int exitCode)
{
    // Throwing keeps the [[noreturn]] promise and unwinds the caller's stack, so destructors run
    // on the way to the test.
    throw ProgramEnded(exitCode);
}

} // namespace platform
