#pragma once

// The system's CP932 converter, one implementation file per system chosen by CMake. Cp932.cpp
// asks it for one code or one character at a time to fill its tables, never for the single
// bytes it codes itself.

#include <QByteArrayView>
#include <QStringView>

namespace core::cp932::system {

// At most `bytes` units at out; nullptr when the bytes are not CP932.
char16_t *decode(QByteArrayView bytes, char16_t *out);

// At most 2 * `text.size()` bytes at out; nullptr when the character has no code (no best-fit
// substitution). One character at a time.
char *encode(QStringView text, char *out);

} // namespace core::cp932::system
