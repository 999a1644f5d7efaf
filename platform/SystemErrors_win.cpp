/*
 * Does for GetLastError() codes what the errno version does on Unix. systemErrorReason() gives the
 * shared wording when failureOf() knows the code, and otherwise systemText() asks Windows for its
 * message. The last error is kept per thread, so clearing, the step and reading must happen on the
 * same thread.
 */
#include "platform/SystemErrors.h"

#include <windows.h>

#include <optional>

namespace platform {

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

std::optional<FileFailure> failureOf(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return FileFailure::NoPermission;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileFailure::NoSpace;
    case kDiskQuotaExceeded:
        return FileFailure::OverQuota;
    case ERROR_WRITE_PROTECT:
        return FileFailure::ReadOnly;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return FileFailure::NotFound;
    case ERROR_DIRECTORY:
        return FileFailure::NotDirectory;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FileFailure::TooManyOpenFiles;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
        return FileFailure::InputOutput;
    case ERROR_FILENAME_EXCED_RANGE:
        return FileFailure::NameTooLong;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileFailure::InUse;
    case ERROR_FILE_TOO_LARGE:
        return FileFailure::TooLarge;
    case ERROR_CANT_RESOLVE_FILENAME:
        return FileFailure::LinkLoop;
    case ERROR_INVALID_NAME:
        return FileFailure::BadName;
    default:
        return std::nullopt;
    }
}

// The system's own text, in the user's language.
QString systemText(DWORD error)
{
    // Stays null if FormatMessageW fails, since no buffer is allocated then.
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER the function takes the address of the pointer, hence the cast.
    // IGNORE_INSERTS is needed because no arguments are passed for placeholders such as %1 in a
    // system message.
    const DWORD n =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                   | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // System messages end in a line break, which trimmed() removes; with no message the number
    // itself is shown.
    QString s = n ? QString::fromWCharArray(text, int(n)).trimmed()
                  : QStringLiteral("エラー %1").arg(error);
    // The buffer belongs to the caller; LocalFree() accepts null.
    LocalFree(text);
    return s;
}

} // namespace

QString systemErrorReason(int error)
{
    if (error == 0)
        return {};
    if (const auto failure = failureOf(DWORD(error)))
        return failureText(*failure);
    return systemText(DWORD(error));
}

int lastSystemError()
{
    // The cast to int is undone by DWORD(error) in systemErrorReason(), so large codes survive the
    // round trip.
    return int(GetLastError());
}

void clearSystemError()
{
    SetLastError(ERROR_SUCCESS);
}

} // namespace platform
