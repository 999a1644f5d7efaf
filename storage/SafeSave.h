#pragma once

// Writing a file of ours without ever losing the old one: the new bytes are written and synced
// under a name of their own beside it and then replace it in one step (platform::replaceFile),
// so that a failed write (read-only directory, full disk) leaves the previous file intact, and
// the user (SaveUi) is asked whether to retry or to give up.

#include "storage/SaveUi.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QFileDevice;

// No display: every failure is given up at once, messages go to stderr.
std::unique_ptr<SaveUi> makeConsoleSaveUi();
// One line on stderr, as the program's messages without a window read.
void printProgramMessage(const QString &text);

// Writes a file's bytes into the open file; false when a write failed (the file tells why).
using FileContents = std::function<bool(QFileDevice &file)>;
// The last look before the new file takes the old one's name; false (the reason given) stops it.
using LastCheck = std::function<bool(QString &reason)>;
// Where the new file took the old one's name by swapping the two in one step (where the system
// can), what the name held at that instant is now under `displaced`: the caller keeps it or
// lets it go. A change between the last look and the swap is then never lost.
using Displaced = std::function<void(const QString &displaced)>;

// One write of the whole file; `beforeCommit` runs once the bytes are written and before they
// replace the old file. `lastCheck`, when given, runs once they are on the disk, right before
// the rename. With `displaced` the rename is a swap where the system has one. The reason of a
// failure in `reason`.
bool writeFileOnce(const QString &path, const FileContents &contents,
                   const std::function<void()> &beforeCommit, QString &reason,
                   const LastCheck &lastCheck = {}, const Displaced &displaced = {});
bool writeFileOnce(const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit, QString &reason);

// Writes until it works or the user gives up. `beforeCommit` runs once, before the first commit.
// Returns true when the file was written.
bool saveWithRetry(SaveUi &ui, const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit = {});
