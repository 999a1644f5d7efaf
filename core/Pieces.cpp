#include "core/Pieces.h"

namespace core {

QThreadPool &pieceThreads()
{
    static QThreadPool pool;
    return pool;
}

qsizetype threadCount()
{
    return qMax(1, pieceThreads().maxThreadCount());
}

} // namespace core
