/*
 * Reads, clears and words errno. systemErrorReason() looks for a cause in failureOf() first and
 * uses the C library's text for the rest. Successful calls need not reset errno, so a stale value
 * stays until clearSystemError() runs.
 */
#include "platform/SystemErrors.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace platform {

namespace {

// Several codes can share a cause: EMFILE (the process's limit) and ENFILE (the system's) both
// give TooManyOpenFiles.
std::optional<FileFailure> failureOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return FileFailure::NoPermission;
    case ENOSPC:
        return FileFailure::NoSpace;
    case EDQUOT:
        return FileFailure::OverQuota;
    case EROFS:
        return FileFailure::ReadOnly;
    case ENOENT:
        return FileFailure::NotFound;
    case EISDIR:
        return FileFailure::IsDirectory;
    case ENOTDIR:
        return FileFailure::NotDirectory;
    case EMFILE:
    case ENFILE:
        return FileFailure::TooManyOpenFiles;
    case EIO:
        return FileFailure::InputOutput;
    case ENAMETOOLONG:
        return FileFailure::NameTooLong;
    case EBUSY:
    case ETXTBSY:
        return FileFailure::InUse;
    case EFBIG:
        return FileFailure::TooLarge;
    case ELOOP:
        return FileFailure::LinkLoop;
    default:
        return std::nullopt;
    }
}

} // namespace

QString systemErrorReason(int error)
{
    if (error == 0)
        return {};
    if (const auto failure = failureOf(error))
        return failureText(*failure);
    // strerror() may reuse its buffer on a later call; fromLocal8Bit() copies the text out.
    return QString::fromLocal8Bit(std::strerror(error));
}

int lastSystemError()
{
    return errno;
}

void clearSystemError()
{
    errno = 0;
}

} // namespace platform
