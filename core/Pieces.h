#pragma once

// Work on a large data file in pieces, spread over threads.

#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>
#include <atomic>
#include <exception>
#include <mutex>

namespace core {

// Threads for the pieces of large files; they stay a while between calls, so that one read or
// write in several steps starts its threads once.
QThreadPool &pieceThreads();

qsizetype threadCount();

// Runs work(i) for every i in [0, count) and returns when all are done: on this thread alone
// for small work (a thread costs more than it saves there), else spread over up to one thread
// per core (or `maxThreads`, when not 0), this one included. An exception from a piece stops the
// others from starting new pieces and is rethrown here.
template<typename F>
void runPieces(qsizetype count, bool large, const F &work, qsizetype maxThreads = 0)
{
    const qsizetype threads = maxThreads > 0 ? qMin(maxThreads, threadCount()) : threadCount();
    const qsizetype helpers = large ? qMin(count, threads) - 1 : 0;
    if (helpers <= 0) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<qsizetype> next{0};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto loop = [&] {
        try {
            for (qsizetype i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(i);
        } catch (...) {
            const std::lock_guard lock(errorMutex);
            if (!error)
                error = std::current_exception();
            next.store(count);
        }
    };
    QSemaphore done;
    for (qsizetype t = 0; t < helpers; ++t) {
        pieceThreads().start([&] {
            loop();
            done.release();
        });
    }
    loop();
    done.acquire(int(helpers));
    if (error)
        std::rethrow_exception(error);
}

} // namespace core
