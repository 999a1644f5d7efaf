#include "platform/FileSystem.h"

#include <new>

namespace platform {

// The whole file through the per-system RegularFile, so that both read paths check alike.
FileRead readRegularFile(const QString &path)
{
    FileRead r;
    const RegularFile file(path);
    if (!file.ok()) {
        r.error = file.error();
        return r;
    }
    r.identity = file.identity();
    const qint64 memory = availableMemory();
    if (memory > 0 && file.size() > memory) {
        r.error = QStringLiteral("ファイルが大きすぎて、メモリーに読み込めません。");
        return r;
    }
    try {
        r.bytes.resize(qsizetype(file.size()));
    } catch (const std::bad_alloc &) {
        r.bytes = QByteArray();
        r.error = QStringLiteral("ファイルが大きすぎて、メモリーに読み込めません。");
        return r;
    }
    r.bytes.truncate(file.readAt(0, r.bytes.data(), r.bytes.size())); // cut short: what was there
    if (file.failed()) {
        // Never a part of the file taken for the whole: the close would write that part back.
        r.bytes = QByteArray();
        r.error = QStringLiteral("ファイルを読み込む途中でエラーが起きました。");
        return r;
    }
    r.ok = true;
    return r;
}

QString programDirectory()
{
    const QString file = programFile();
    const qsizetype slash = file.lastIndexOf(u'/');
    return slash > 0 ? file.left(slash) : QString();
}

} // namespace platform
