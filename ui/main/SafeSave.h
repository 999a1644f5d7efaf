#pragma once

// Writing a file of ours without ever losing the old one: through QSaveFile, so that a failed
// write (read-only directory, full disk) leaves the previous file intact, and with a message box
// that names the file and the reason and offers to retry or to close without saving.

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

// `beforeCommit` runs once, before the first commit. Returns true when the file was written.
bool saveWithRetry(QWidget *parent, const QString &path, const QByteArray &bytes,
                   const std::function<void()> &beforeCommit = {});

// The message of a failed save (also used when the old file cannot be moved aside).
QString saveFailedMessage(const QString &path, const QString &reason);
