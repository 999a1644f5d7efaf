#pragma once

// Writing a file of ours without ever losing the old one: through QSaveFile, so that a failed
// write (read-only directory, full disk) leaves the previous file intact, and with a message box
// that names the file and the reason and offers to retry or to close without saving. SaveUi is
// how a save talks to the user: boxes over the window, or stderr once the display is gone.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QSaveFile;
class QWidget;

enum class SaveChoice { Retry, Cancel, SaveElsewhere };

class SaveUi
{
public:
    virtual ~SaveUi() = default;
    // The save of `path` failed for `reason`: retry, give up, or (when offered) pick a file.
    virtual SaveChoice failed(const QString &path, const QString &reason, bool offerElsewhere) = 0;
    // The file the user picks to save in; empty when none was picked.
    virtual QString chooseFile(const QString &suggested) = 0;
    // A message that needs no answer.
    virtual void tell(const QString &title, const QString &text) = 0;
};

// Boxes over `parent` through the desktop services.
std::unique_ptr<SaveUi> makeDesktopSaveUi(QWidget *parent);
// No display: every failure is given up at once, messages go to stderr.
std::unique_ptr<SaveUi> makeConsoleSaveUi();

inline const QString &saveFailedTitle()
{
    static const QString t = QStringLiteral("もふね顔文字 - 保存できません");
    return t;
}

// Writes a file's bytes into the open file; false when a write failed (the file tells why).
using FileContents = std::function<bool(QSaveFile &file)>;

// One write of the whole file; `beforeCommit` runs once the bytes are written and before they
// replace the old file. The reason of a failure in `reason`.
bool writeFileOnce(const QString &path, const FileContents &contents,
                   const std::function<void()> &beforeCommit, QString &reason);
bool writeFileOnce(const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit, QString &reason);

// Writes until it works or the user gives up. `beforeCommit` runs once, before the first commit.
// Returns true when the file was written.
bool saveWithRetry(SaveUi &ui, const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit = {});

// The message of a failed save (also used when the old file cannot be kept aside).
QString saveFailedMessage(const QString &path, const QString &reason, bool offerElsewhere);
