#include "core/DataFileEncoding.h"

#include <windows.h>

namespace core {

TextEncoding newFileEncoding()
{
    // The ANSI code page: 932 on a Japanese system, where Notepad and the older programs read
    // CP932.
    return GetACP() == 932 ? TextEncoding::Cp932 : TextEncoding::Utf8;
}

} // namespace core
