#pragma once

// CP932 (Shift_JIS as Windows has it), decoded and encoded as Windows' own code page 932 does,
// byte for byte, on every system. The tables come from the system (Win32 on Windows, Qt over ICU
// elsewhere); the few single bytes the two disagree on are coded here (Cp932.cpp).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace core::cp932 {

// UTF-16 units that decode() may write for `bytes` bytes, at most.
qsizetype decodeRoom(qsizetype bytes);
// Strict decoding into `out` (decodeRoom(bytes.size()) units); returns the end of what was
// written, or nullptr when the bytes are not CP932 (an undefined code, a lead byte without its
// trail byte).
char16_t *decode(QByteArrayView bytes, char16_t *out);
std::optional<QString> decode(QByteArrayView bytes);
// The same, keeping a byte that begins no character (a lead byte without its trail byte) as the
// code U+DC00 + byte and going on at the next byte; adds the bytes so kept to `escaped`.
char16_t *decodeEscaping(QByteArrayView bytes, char16_t *out, qsizetype &escaped);

// Bytes that encode() may write for `units` UTF-16 units, at most.
qsizetype encodeRoom(qsizetype units);
// Encodes into `out` (encodeRoom(text.size()) bytes) with no best-fit substitution; returns the
// end of what was written, or nullptr when a character has no code in CP932. U+DC80 to U+DCFF
// (what decodeEscaping keeps a byte as) are written as that byte.
char *encode(QStringView text, char *out);
std::optional<QByteArray> encode(QStringView text);

} // namespace core::cp932
