#include "core/DataFileEncoding.h"

#include "core/Cp932.h"
#include "core/DataFileCodecs.h"
#include "core/DataFileRules.h"
#include "core/Pieces.h"

#include <QSemaphore>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace core {

namespace {

constexpr auto stateless = QStringConverter::Flag::Stateless;
// A BOM is dropped before decoding, so a U+FEFF met by a decoder is content and stays.
constexpr auto keepBom = QStringConverter::Flag::ConvertInitialBom;

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

} // namespace

// -- the converters ------------------------------------------------------------------------------

qsizetype Utf8Decoder::room(qsizetype bytes) const
{
    return bytes;
}

// Hand-written rather than QStringDecoder::appendToBuffer: bench_datafile reading 1,000,000
// entries of UTF-8 took 86 ms (median) with Qt's decoder against 61 ms with this loop, Qt's 54 %
// slower (median of paired runs, 15 cores). It accepts what QStringDecoder accepts; decodeText,
// which uses Qt's, is the reference the fuzz target holds it to.
char16_t *Utf8Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    while (p != end) {
        const uint c = *p;
        // Three bytes first: most of Japanese text.
        if ((c & 0xF0) == 0xE0) {
            if (end - p < 3)
                return nullptr;
            const uint c1 = p[1], c2 = p[2];
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80)
                return nullptr;
            const uint u = ((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                return nullptr;
            *out++ = char16_t(u);
            p += 3;
        } else if (c < 0x80) {
            *out++ = char16_t(c);
            ++p;
            while (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull)
                    break;
                for (int i = 0; i < 8; ++i)
                    out[i] = p[i];
                p += 8;
                out += 8;
            }
        } else if (c >= 0xC2 && c < 0xE0) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80)
                return nullptr;
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xF0 && c < 0xF5) {
            if (end - p < 4)
                return nullptr;
            const uint c1 = p[1], c2 = p[2], c3 = p[3];
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80)
                return nullptr;
            const uint u =
                    ((c & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((c2 & 0x3F) << 6) | (c3 & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return nullptr;
            *out++ = QChar::highSurrogate(u);
            *out++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return nullptr; // a continuation byte, C0, C1 or F5 and above
        }
    }
    return out;
}

qsizetype Cp932Decoder::room(qsizetype bytes) const
{
    return cp932::decodeRoom(bytes);
}

char16_t *Cp932Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    return cp932::decode(bytes, out);
}

Utf8Encoder::Utf8Encoder() : m_encoder(QStringConverter::Utf8, stateless) { }

qsizetype Utf8Encoder::room(qsizetype units) const
{
    return m_encoder.requiredSpace(units);
}

char *Utf8Encoder::encode(QStringView text, char *out)
{
    char *end = m_encoder.appendToBuffer(out, text);
    if (!m_encoder.hasError())
        return end;
    // The encoder writes U+FFFD for a lone surrogate; written files have always had '?'.
    m_encoder.resetState();
    const QByteArray bytes = text.toUtf8();
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    return out + bytes.size();
}

qsizetype Cp932Encoder::room(qsizetype units) const
{
    return cp932::encodeRoom(units);
}

char *Cp932Encoder::encode(QStringView text, char *out)
{
    return cp932::encode(text, out);
}

bool mayBeUtf8(QByteArrayView bytes)
{
    // Not stateless: a sequence cut off at the end waits for more bytes instead of failing.
    QStringDecoder decoder(QStringConverter::Utf8, keepBom);
    // decode() converts only when its result becomes a QString: unconverted, nothing would be
    // looked at and every file would seem to be UTF-8.
    const QString probe = decoder.decode(bytes.first(qMin(bytes.size(), qsizetype(4096))));
    return !decoder.hasError();
}

const QByteArray &utf8Separator()
{
    static const QByteArray bytes = separatorLine().toUtf8();
    return bytes;
}

const QByteArray &cp932Separator()
{
    static const QByteArray bytes = [] {
        QByteArray cp932(Cp932Encoder().room(separatorLine().size()), Qt::Uninitialized);
        const char *end = Cp932Encoder().encode(separatorLine(), cp932.data());
        cp932.truncate(end ? end - cp932.constData() : 0);
        return cp932;
    }();
    return bytes;
}

// -- whole texts ---------------------------------------------------------------------------------

namespace {

std::optional<QString> decodeUtf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, stateless | keepBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeCp932Text(QByteArrayView bytes)
{
    Cp932Decoder decoder;
    QString text(decoder.room(bytes.size()), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    const char16_t *end = decoder.decode(bytes, begin);
    if (!end)
        return std::nullopt;
    text.truncate(end - begin);
    return text;
}

} // namespace

std::optional<DecodedText> decodeText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    const bool bom = view.startsWith(utf8Bom);
    if (bom)
        view = view.sliced(3);
    if (mayBeUtf8(view)) {
        if (std::optional<QString> text = decodeUtf8Text(view))
            return DecodedText{std::move(*text), bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8};
    }
    if (bom)
        return std::nullopt; // a BOM followed by invalid UTF-8 is no CP932 text either
    if (std::optional<QString> text = decodeCp932Text(view))
        return DecodedText{std::move(*text), TextEncoding::Cp932};
    return std::nullopt;
}

// -- entry by entry ------------------------------------------------------------------------------

namespace {

// After each entry: CR LF, the separator, CR LF.
char *appendSeparator(char *out, QByteArrayView sep)
{
    *out++ = '\r';
    *out++ = '\n';
    std::memcpy(out, sep.data(), size_t(sep.size()));
    out += sep.size();
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// As for reading: fewer entries than twice this are written on one thread.
constexpr qsizetype leastPieceEntries = 8192;

qsizetype defaultPieceEntries(qsizetype entries)
{
    if (entries < 2 * leastPieceEntries)
        return qMax<qsizetype>(entries, 1);
    return qMax(leastPieceEntries, entries / (4 * threadCount()));
}

// Encoders beside the writer. Three keep well ahead of one thread writing into the page cache;
// more only compete with it for memory: closing a million entries took 370 ms with fourteen,
// 270-280 ms with two to four (interleaved runs, 15 processors).
constexpr qsizetype mostEncoders = 3;

enum class Streamed { Done, Unencodable, Refused };

// `start` (when not empty), then every entry followed by the separator, handed to `sink` in
// pieces of `pieceEntries` entries in file order on this thread, while other threads encode the
// pieces after it: at most a few pieces ahead of the sink, so that the bytes are never all held.
template<typename Encoder>
Streamed streamPieces(const TextSequence &entries, QByteArrayView sep, QByteArrayView start,
                      qsizetype pieceEntries, const PartSink &sink)
{
    const qsizetype n = qsizetype(entries.size());
    const qsizetype count = (n + pieceEntries - 1) / pieceEntries;
    const qsizetype perEntry = sep.size() + 4;
    // Piece k into `bytes`; false when a character cannot be encoded.
    auto encodePiece = [&](qsizetype k, QByteArray &bytes) {
        Encoder encoder;
        const qsizetype first = k * pieceEntries;
        const qsizetype end = qMin(n, first + pieceEntries);
        qsizetype room = 0;
        for (qsizetype i = first; i < end; ++i)
            room += encoder.room(entries.at(i).size()) + perEntry;
        bytes.resize(room);
        char *out = bytes.data();
        for (qsizetype i = first; i < end; ++i) {
            out = encoder.encode(entries.at(i), out);
            if (!out)
                return false;
            out = appendSeparator(out, sep);
        }
        bytes.truncate(out - bytes.data());
        return true;
    };
    if (!start.isEmpty() && !sink(start))
        return Streamed::Refused;
    const qsizetype encoders =
            n >= 2 * leastPieceEntries ? std::min({count, threadCount() - 1, mostEncoders}) : 0;
    if (encoders <= 0) {
        QByteArray bytes;
        for (qsizetype k = 0; k < count; ++k) {
            if (!encodePiece(k, bytes))
                return Streamed::Unencodable;
            if (!sink(bytes))
                return Streamed::Refused;
        }
        return Streamed::Done;
    }

    struct Piece
    {
        QByteArray bytes;
        bool done = false;
    };
    std::vector<Piece> pieces(static_cast<size_t>(count));
    // Buffers go round: memory touched once costs no page faults when filled again.
    std::vector<QByteArray> spare;
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype next = 0; // the next piece an encoder takes
    qsizetype sunk = 0; // pieces handed to the sink
    bool unencodable = false;
    bool stop = false;
    std::exception_ptr error;
    const qsizetype ahead = encoders + 2;
    auto encode = [&] {
        for (;;) {
            qsizetype k;
            QByteArray bytes;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < sunk + ahead; });
                if (stop || next >= count)
                    return;
                k = next++;
                if (!spare.empty()) {
                    bytes = std::move(spare.back());
                    spare.pop_back();
                }
            }
            bool ok = false;
            try {
                ok = encodePiece(k, bytes);
            } catch (...) {
                const std::lock_guard lock(mutex);
                error = std::current_exception();
                stop = true;
            }
            {
                const std::lock_guard lock(mutex);
                pieces[size_t(k)].bytes = std::move(bytes);
                pieces[size_t(k)].done = true;
                if (!ok) {
                    unencodable = true;
                    stop = true;
                }
            }
            changed.notify_all();
        }
    };
    QSemaphore finished;
    for (qsizetype t = 0; t < encoders; ++t) {
        pieceThreads().start([&] {
            encode();
            finished.release();
        });
    }
    Streamed result = Streamed::Done;
    for (qsizetype k = 0; k < count; ++k) {
        QByteArray bytes;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || pieces[size_t(k)].done; });
            if (stop) {
                result = Streamed::Unencodable;
                break;
            }
            bytes = std::move(pieces[size_t(k)].bytes);
        }
        if (!sink(bytes)) {
            result = Streamed::Refused;
            break;
        }
        {
            const std::lock_guard lock(mutex);
            sunk = k + 1;
            spare.push_back(std::move(bytes));
        }
        changed.notify_all();
    }
    {
        const std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    finished.acquire(int(encoders));
    if (error)
        std::rethrow_exception(error);
    if (result == Streamed::Refused)
        return result;
    return unencodable ? Streamed::Unencodable : result;
}

} // namespace

std::optional<TextEncoding> streamDataFile(const TextSequence &entries, TextEncoding preferred,
                                           const PartSink &sink,
                                           const std::function<bool()> &restart)
{
    return streamDataFile(entries, preferred, defaultPieceEntries(qsizetype(entries.size())), sink,
                          restart);
}

std::optional<TextEncoding> streamDataFile(const TextSequence &entries, TextEncoding preferred,
                                           qsizetype pieceEntries, const PartSink &sink,
                                           const std::function<bool()> &restart)
{
    pieceEntries = qMax<qsizetype>(pieceEntries, 1);
    if (preferred == TextEncoding::Cp932 && !cp932Separator().isEmpty()) {
        switch (streamPieces<Cp932Encoder>(entries, cp932Separator(), {}, pieceEntries, sink)) {
        case Streamed::Done:
            return TextEncoding::Cp932;
        case Streamed::Refused:
            return std::nullopt;
        case Streamed::Unencodable:
            if (!restart())
                return std::nullopt;
            break;
        }
    }
    // Reading drops a leading BOM: a first entry that begins with U+FEFF keeps it behind one.
    const bool bom = preferred == TextEncoding::Utf8Bom
            || (entries.size() > 0 && entries.at(0).startsWith(QChar(0xFEFF)));
    const Streamed done = streamPieces<Utf8Encoder>(
            entries, utf8Separator(), bom ? QByteArrayView(utf8Bom, 3) : QByteArrayView(),
            pieceEntries, sink);
    if (done != Streamed::Done)
        return std::nullopt;
    return bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
}

} // namespace core
