#pragma once

// Work on a large data file in pieces, spread over threads.

#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace core {

// Threads for the pieces of large files; they stay a while between calls, so that one read or
// write in several steps starts its threads once.
QThreadPool &pieceThreads();

qsizetype threadCount();

// Ends the threads that wait for more pieces, once the work they were started for is done; the
// next large piece of work starts them again.
void endIdlePieceThreads();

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

// How runOrderedPieces ended.
enum class PipelineEnd { Done, MakeStopped, ConsumeStopped };

// Makes pieces 0 to count - 1 with make(k, buffer) and hands each to consume(buffer) in order on
// this thread, while up to `helpers` other threads make the pieces after it (0: all on this
// thread). They keep at most a few pieces ahead of consume, so that not all pieces are held at
// once, and buffers go round: memory touched once costs no page faults when filled again.
// MakeStopped when make returned false for some piece (what follows it is not consumed),
// ConsumeStopped when consume returned false first. An exception from make is rethrown here.
template<typename Buffer, typename Make, typename Consume>
PipelineEnd runOrderedPieces(qsizetype count, qsizetype helpers, const Make &make,
                             const Consume &consume)
{
    if (helpers <= 0) {
        Buffer buffer;
        for (qsizetype k = 0; k < count; ++k) {
            if (!make(k, buffer))
                return PipelineEnd::MakeStopped;
            if (!consume(buffer))
                return PipelineEnd::ConsumeStopped;
        }
        return PipelineEnd::Done;
    }

    struct Piece
    {
        Buffer buffer;
        bool done = false;
    };
    std::vector<Piece> pieces(static_cast<size_t>(count));
    std::vector<Buffer> spare;
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype next = 0; // the next piece a helper takes
    qsizetype consumed = 0;
    bool makeStopped = false;
    bool stop = false;
    std::exception_ptr error;
    const qsizetype ahead = helpers + 2;
    auto makePieces = [&] {
        for (;;) {
            qsizetype k;
            Buffer buffer;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock,
                             [&] { return stop || next >= count || next < consumed + ahead; });
                if (stop || next >= count)
                    return;
                k = next++;
                if (!spare.empty()) {
                    buffer = std::move(spare.back());
                    spare.pop_back();
                }
            }
            bool ok = false;
            try {
                ok = make(k, buffer);
            } catch (...) {
                const std::lock_guard lock(mutex);
                error = std::current_exception();
                stop = true;
            }
            {
                const std::lock_guard lock(mutex);
                pieces[size_t(k)].buffer = std::move(buffer);
                pieces[size_t(k)].done = true;
                if (!ok) {
                    makeStopped = true;
                    stop = true;
                }
            }
            changed.notify_all();
        }
    };
    QSemaphore finished;
    for (qsizetype t = 0; t < helpers; ++t) {
        pieceThreads().start([&] {
            makePieces();
            finished.release();
        });
    }
    PipelineEnd result = PipelineEnd::Done;
    for (qsizetype k = 0; k < count; ++k) {
        Buffer buffer;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || pieces[size_t(k)].done; });
            if (stop) {
                result = PipelineEnd::MakeStopped;
                break;
            }
            buffer = std::move(pieces[size_t(k)].buffer);
        }
        if (!consume(buffer)) {
            result = PipelineEnd::ConsumeStopped;
            break;
        }
        {
            const std::lock_guard lock(mutex);
            consumed = k + 1;
            spare.push_back(std::move(buffer));
        }
        changed.notify_all();
    }
    {
        const std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    finished.acquire(int(helpers));
    if (error)
        std::rethrow_exception(error);
    if (result == PipelineEnd::ConsumeStopped)
        return result;
    return makeStopped ? PipelineEnd::MakeStopped : result;
}

} // namespace core
