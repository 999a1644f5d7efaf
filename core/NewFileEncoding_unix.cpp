#include "core/DataFileEncoding.h"

namespace core {

TextEncoding newFileEncoding()
{
    // A Unix desktop's narrow encoding is UTF-8 (Qt 6 takes it for the local 8-bit encoding
    // whatever the locale says), and its editors open a text file as UTF-8.
    return TextEncoding::Utf8;
}

} // namespace core
