#pragma once

// The converters the data file's fast paths work with, writing into buffers the caller sizes:
// room() bounds what some input gives, and every call converts its input on its own (a sequence
// cut off at its end is an error). After a failure a converter is spent. The CP932 pair goes to
// the system's converter through core/Cp932.h.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>

namespace core {

// A byte that begins no character of the file's encoding is kept as the code U+DC00 + byte, a
// low surrogate without its high one (as Python's surrogateescape keeps it): no decoded text
// holds such a unit otherwise, and the encoders write the very byte back. Bytes below 0x80 are
// characters in both encodings, so the codes are U+DC80 to U+DCFF.
inline constexpr char16_t escapeOf(uchar byte)
{
    return char16_t(0xDC00 + byte);
}

// The unit at i is such a code: U+DC80 to U+DCFF with no high surrogate before it.
inline bool isEscapeAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()));
}

bool holdsEscapes(QStringView text);
// The text with every escape as U+FFFD: what is shown and copied of it.
QString withEscapesReplaced(QStringView text);

// Strict UTF-8 (what QStringDecoder accepts: no overlong forms, surrogates or code points above
// U+10FFFF) to UTF-16.
class Utf8Decoder
{
public:
    qsizetype room(qsizetype bytes) const;
    // The end of what was written at out, or nullptr when the bytes are no UTF-8.
    char16_t *decode(QByteArrayView bytes, char16_t *out);
};

// The same, keeping each byte that begins no UTF-8 character as its escape (escapeOf): the
// first byte of a bad sequence is escaped and decoding goes on at the next byte.
class EscapingUtf8Decoder
{
public:
    qsizetype room(qsizetype bytes) const { return bytes; }
    // The end of what was written at out; never nullptr.
    char16_t *decode(QByteArrayView bytes, char16_t *out);
    qsizetype escaped = 0; // bytes escaped so far
};

class Cp932Decoder
{
public:
    qsizetype room(qsizetype bytes) const;
    // The end of what was written at out, or nullptr when the bytes are no CP932.
    char16_t *decode(QByteArrayView bytes, char16_t *out);
};

// The same, keeping each byte that begins no CP932 character as its escape: a lead byte without
// a valid trail byte is escaped and decoding goes on at the byte after it.
class EscapingCp932Decoder
{
public:
    qsizetype room(qsizetype bytes) const;
    char16_t *decode(QByteArrayView bytes, char16_t *out);
    qsizetype escaped = 0;
};

// UTF-16 to UTF-8: an escape (escapeOf) becomes its byte, any other surrogate without its partner
// '?' (as QString::toUtf8 writes it).
class Utf8Encoder
{
public:
    Utf8Encoder();
    qsizetype room(qsizetype units) const;
    // The end of what was written at out.
    char *encode(QStringView text, char *out);

private:
    QStringEncoder m_encoder;
};

class Cp932Encoder
{
public:
    qsizetype room(qsizetype units) const;
    // The end of what was written at out, or nullptr when a character has no CP932 code. An
    // escape becomes its byte.
    char *encode(QStringView text, char *out);
};

// The first bytes can begin valid UTF-8 (a sequence cut off at the end of what is looked at
// counts as valid). Lets a CP932 file skip the full UTF-8 attempt: its first Japanese character
// fails here.
bool mayBeUtf8(QByteArrayView bytes);

// What marks a UTF-8 file that came with a byte-order mark.
inline constexpr char utf8Bom[] = "\xEF\xBB\xBF";

// The separator line as it stands in a file of each encoding. Apart: the CP932 one asks the
// system's converter (ICU, which a UTF-8 file never needs to load). Empty where the system has
// no CP932.
const QByteArray &utf8Separator();
const QByteArray &cp932Separator();

} // namespace core
