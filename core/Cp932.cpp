#include "core/Cp932.h"

#include "core/Cp932System.h"

namespace core::cp932 {

namespace {

// Runs handed to the system stay well inside the int sizes of Win32's converters.
constexpr qsizetype runLimit = qsizetype(1) << 28;

constexpr bool isLeadByte(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Single bytes whose character the system tables get wrong, coded as Windows' code page 932
// codes them: ICU's CP932 table swaps 0x1A, 0x1C and 0x7F (the IBM PC control codes) and has
// neither 0x80 nor 0xA0, 0xFD-0xFF; Wine decodes those four only when not asked to be strict.
// Every other code agrees between ICU's and Wine's tables, both ways (compared over all byte
// pairs and the whole BMP).
char16_t ownCharacter(uchar b)
{
    switch (b) {
    case 0x1A:
    case 0x1C:
    case 0x7F:
    case 0x80:
        return b;
    case 0xA0:
        return 0xF8F0;
    case 0xFD:
    case 0xFE:
    case 0xFF:
        return char16_t(0xF8F1 + (b - 0xFD));
    default:
        return 0;
    }
}

constexpr int notOwn = -1;
constexpr int noCode = -2;

// The byte for a character of ownCharacter(); noCode for U+F86F, which ICU writes as 0x8782
// although that code reads back as U+2116 and Windows has no code for it; notOwn otherwise.
int ownCode(char16_t c)
{
    switch (c) {
    case 0x1A:
    case 0x1C:
    case 0x7F:
    case 0x80:
        return c;
    case 0xF86F:
        return noCode;
    case 0xF8F0:
        return 0xA0;
    case 0xF8F1:
    case 0xF8F2:
    case 0xF8F3:
        return 0xFD + (c - 0xF8F1);
    default:
        return notOwn;
    }
}

} // namespace

qsizetype decodeRoom(qsizetype bytes)
{
    return system::decodeRoom(bytes);
}

char16_t *decode(QByteArrayView bytes, char16_t *out)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    const uchar *run = p;
    auto flush = [&] {
        if (p != run)
            out = system::decode(QByteArrayView(run, p - run), out);
        run = p;
        return out != nullptr;
    };
    while (p != end) {
        const uchar b = *p;
        if (isLeadByte(b)) {
            p += end - p >= 2 ? 2
                              : 1; // a lead byte at the end goes to the system, which refuses it
        } else if (const char16_t c = ownCharacter(b)) {
            if (!flush())
                return nullptr;
            *out++ = c;
            run = ++p;
            continue;
        } else {
            ++p;
        }
        if (p - run >= runLimit && !flush())
            return nullptr;
    }
    return flush() ? out : nullptr;
}

std::optional<QString> decode(QByteArrayView bytes)
{
    QString text(decodeRoom(bytes.size()), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    const char16_t *const end = decode(bytes, begin);
    if (!end)
        return std::nullopt;
    text.truncate(end - begin);
    return text;
}

qsizetype encodeRoom(qsizetype units)
{
    // Every unit takes at most two bytes, so whatever room is left before a run is at least the
    // room of the rest of the text.
    return system::encodeRoom(units);
}

char *encode(QStringView text, char *out)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    const char16_t *run = p;
    auto flush = [&] {
        if (p != run)
            out = system::encode(QStringView(run, p - run), out);
        run = p;
        return out != nullptr;
    };
    while (p != end) {
        const int code = ownCode(*p);
        if (code == noCode)
            return nullptr;
        if (code != notOwn) {
            if (!flush())
                return nullptr;
            *out++ = char(code);
            run = ++p;
            continue;
        }
        ++p;
        // Never between the two halves of a surrogate pair.
        if (p - run >= runLimit && !QChar::isHighSurrogate(p[-1]) && !flush())
            return nullptr;
    }
    return flush() ? out : nullptr;
}

std::optional<QByteArray> encode(QStringView text)
{
    QByteArray bytes(encodeRoom(text.size()), Qt::Uninitialized);
    const char *const end = encode(text, bytes.data());
    if (!end)
        return std::nullopt;
    bytes.truncate(end - bytes.constData());
    return bytes;
}

} // namespace core::cp932
