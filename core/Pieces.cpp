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

void endIdlePieceThreads()
{
    // Called with no work queued: returns as soon as the idle threads have ended.
    pieceThreads().waitForDone();
}

} // namespace core
