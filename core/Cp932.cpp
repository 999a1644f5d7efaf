#include "core/Cp932.h"

#include "core/Cp932System.h"

#include <atomic>
#include <mutex>

namespace core::cp932 {

namespace {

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

// Neither a character CP932 reads (U+FFFF is a noncharacter) nor a code it has (0xFF is no lead
// byte).
constexpr char16_t none = 0xFFFF;

// The system's converter is asked once per code, a row of 256 codes at a time when the first
// text needs one: one call per character costs as much as one per text, so a table filled on
// demand turns the per-entry calls of a large file into lookups, and a file touches few rows.
// Rows never change once published; the flag's release/acquire makes a row's contents visible
// to every thread that sees it published.
class Rows
{
public:
    template<typename Fill>
    const char16_t *row(uchar index, Fill fill)
    {
        if (!m_ready[index].load(std::memory_order_acquire)) {
            const std::lock_guard lock(m_filling[index]);
            if (!m_ready[index].load(std::memory_order_relaxed)) {
                fill(index, m_rows[index]);
                m_ready[index].store(true, std::memory_order_release);
            }
        }
        return m_rows[index];
    }

private:
    char16_t m_rows[256][256] = {};
    std::atomic<bool> m_ready[256] = {};
    std::mutex m_filling[256]; // one a row: threads fill different rows at once
};

// Decoding: row 0 holds the single bytes, a lead byte's row its trail bytes.
void fillDecodeRow(uchar lead, char16_t *row)
{
    for (int low = 0; low < 256; ++low) {
        const uchar b = uchar(low);
        if (lead == 0 && isLeadByte(b)) {
            row[low] = none;
            continue;
        }
        if (lead == 0 && ownCharacter(b)) {
            row[low] = ownCharacter(b);
            continue;
        }
        const char code[2] = {char(lead ? lead : b), char(b)};
        char16_t out[4];
        const char16_t *end = system::decode(QByteArrayView(code, lead ? 2 : 1), out);
        row[low] = end == out + 1 && out[0] != none ? out[0] : none;
    }
}

// Encoding: a row per high byte of the UTF-16 unit; a code of one byte is stored as it is, one
// of two as lead << 8 | trail.
void fillEncodeRow(uchar high, char16_t *row)
{
    for (int low = 0; low < 256; ++low) {
        const char16_t c = char16_t(high << 8 | low);
        const int own = ownCode(c);
        if (own != notOwn) {
            row[low] = own == noCode ? none : char16_t(own);
            continue;
        }
        if (c >= 0xDC80 && c <= 0xDCFF) {
            row[low] = char16_t(low); // a byte kept as it was read (decodeEscaping)
            continue;
        }
        if (QChar::isSurrogate(c)) {
            row[low] = none; // CP932 has no character beyond the BMP
            continue;
        }
        char out[8];
        const char *end = system::encode(QStringView(&c, 1), out);
        const qsizetype n = end ? end - out : 0;
        if (n == 1 && !isLeadByte(uchar(out[0])))
            row[low] = uchar(out[0]);
        else if (n == 2 && isLeadByte(uchar(out[0])))
            row[low] = char16_t(uchar(out[0]) << 8 | uchar(out[1]));
        else
            row[low] = none;
    }
}

Rows &decodeRows()
{
    static Rows rows;
    return rows;
}

Rows &encodeRows()
{
    static Rows rows;
    return rows;
}

} // namespace

qsizetype decodeRoom(qsizetype bytes)
{
    return bytes; // every character is one UTF-16 unit, of one or two bytes
}

namespace {

template<bool Escaping>
char16_t *decodeBytes(QByteArrayView bytes, char16_t *out, qsizetype *escaped)
{
    Rows &rows = decodeRows();
    const char16_t *const single = rows.row(0, fillDecodeRow);
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    while (p != end) {
        const uchar b = *p++;
        char16_t c = single[b];
        if (c == none) {
            // A lead byte at the end is cut off.
            if (isLeadByte(b) && p != end)
                c = rows.row(b, fillDecodeRow)[*p];
            if (c != none) {
                ++p;
            } else if constexpr (Escaping) {
                c = char16_t(0xDC00 + b); // the trail byte, if any, is read on its own
                ++*escaped;
            } else {
                return nullptr;
            }
        }
        *out++ = c;
    }
    return out;
}

} // namespace

char16_t *decode(QByteArrayView bytes, char16_t *out)
{
    return decodeBytes<false>(bytes, out, nullptr);
}

char16_t *decodeEscaping(QByteArrayView bytes, char16_t *out, qsizetype &escaped)
{
    return decodeBytes<true>(bytes, out, &escaped);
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
    return 2 * units;
}

char *encode(QStringView text, char *out)
{
    Rows &rows = encodeRows();
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        const char16_t code = rows.row(uchar(c >> 8), fillEncodeRow)[c & 0xFF];
        if (code == none)
            return nullptr;
        if (code > 0xFF)
            *out++ = char(code >> 8);
        *out++ = char(code);
    }
    return out;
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
