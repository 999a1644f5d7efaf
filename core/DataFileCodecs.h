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

// Strict UTF-8 (what QStringDecoder accepts: no overlong forms, surrogates or code points above
// U+10FFFF) to UTF-16.
class Utf8Decoder
{
public:
    qsizetype room(qsizetype bytes) const;
    // The end of what was written at out, or nullptr when the bytes are no UTF-8.
    char16_t *decode(QByteArrayView bytes, char16_t *out);
};

class Cp932Decoder
{
public:
    qsizetype room(qsizetype bytes) const;
    // The end of what was written at out, or nullptr when the bytes are no CP932.
    char16_t *decode(QByteArrayView bytes, char16_t *out);
};

// UTF-16 to UTF-8 as QString::toUtf8 writes it: a surrogate without its partner becomes '?'.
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
    // The end of what was written at out, or nullptr when a character has no CP932 code.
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
