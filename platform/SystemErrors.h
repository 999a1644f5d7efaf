#pragma once

// The reason our messages give ("理由: …") for an error of the operating system: one wording for
// one cause, whichever path met it (reading, saving) and whichever system.

#include <QString>

class QFileDevice;

namespace platform {

// The causes worded by us; any other is told in the system's own text.
enum class FileFailure {
    NoPermission,
    NoSpace,
    OverQuota,
    ReadOnly,
    ReadOnlyFile, // the file itself (its attribute or permissions), not the file system
    NotFound,
    IsDirectory,
    NotDirectory,
    TooManyOpenFiles,
    InputOutput,
    NameTooLong,
    InUse,
    TooLarge,
    LinkLoop,
    BadName,
};

QString failureText(FileFailure failure);

// The reason an error code of the system gives (errno on Unix, GetLastError() on Windows): our
// wording for the causes above, the system's text for the rest. Empty for 0 (no error).
QString systemErrorReason(int error);

// The calling thread's last system error; cleared before a step whose failure is to be told, so
// that what the step leaves there is its own.
int lastSystemError();
void clearSystemError();

// Why the last step on `file` failed, the system error cleared before that step: the error the
// step left, worded as above; Qt's own text when no call of the system failed (a check of Qt's,
// such as a name that is a directory).
QString failureReason(const QFileDevice &file);

} // namespace platform
