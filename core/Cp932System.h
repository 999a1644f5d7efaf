#pragma once

// The system's CP932 converter, one implementation file per system chosen by CMake; Cp932.cpp
// calls it for runs of text without the single bytes it codes itself. Inputs stay below 2^28
// bytes or units, and a run never begins or ends inside a character.

#include <QByteArrayView>
#include <QStringView>

namespace core::cp932::system {

qsizetype decodeRoom(qsizetype bytes);
// nullptr when the bytes are not CP932.
char16_t *decode(QByteArrayView bytes, char16_t *out);

qsizetype encodeRoom(qsizetype units);
// nullptr when a character has no code (no best-fit substitution).
char *encode(QStringView text, char *out);

} // namespace core::cp932::system
