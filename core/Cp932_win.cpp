#include "core/Cp932System.h"

#include <windows.h>

// Windows' own code page 932, through Win32.

namespace core::cp932::system {

namespace {
constexpr UINT codePage = 932;
}

char16_t *decode(QByteArrayView bytes, char16_t *out)
{
    if (bytes.isEmpty())
        return out;
    const int n =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                                reinterpret_cast<wchar_t *>(out), int(bytes.size()));
    return n > 0 ? out + n : nullptr;
}

char *encode(QStringView text, char *out)
{
    if (text.isEmpty())
        return out;
    // No best fit: a character without a code of its own is refused, never written as a
    // look-alike (U+301C as the wave dash 0x8160, U+00A5 as the backslash).
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(
            codePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(text.utf16()),
            int(text.size()), out, int(2 * text.size()), nullptr, &usedDefault);
    return n > 0 && !usedDefault ? out + n : nullptr;
}

} // namespace core::cp932::system
