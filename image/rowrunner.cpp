/*
 * Runs independent chunks on the calling thread and at most one helper thread, both drawing
 * indices from a shared atomic counter. Only the calling thread calls finished, in ascending
 * order, by watching per-chunk done flags. ForRowBands cuts a row range into bands and hands them
 * to RunChunks.
 */
#include "image/rowrunner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

void RunChunks(int count, bool parallel, const std::function<void(int)> &work, const std::function<void(int)> &finished)
{
    if (!parallel || count < 2 || std::thread::hardware_concurrency() < 2) {
        for (int c = 0; c < count; ++c) {
            work(c);
            finished(c);
        }
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> helperFailed{false};
    std::exception_ptr helperError;
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[size_t(count)]);
    for (int c = 0; c < count; ++c)
        done[size_t(c)] = false;
    {
        // Declared after everything it uses, so it is joined before they go.
        std::jthread helper([&] {
            try {
                for (int c; !stop && (c = next++) < count;) {
                    work(c);
                    done[size_t(c)].store(true, std::memory_order_release);
                }
            } catch (...) {
                helperError = std::current_exception();
                stop = true;
                helperFailed.store(true, std::memory_order_release);
            }
        });
        try {
            int reported = 0;
            while (reported < count && !helperFailed.load(std::memory_order_acquire)) {
                // Once stop is set, this thread takes no new chunk and only drains reports,
                // yielding while the helper finishes the chunk it holds.
                const int c = stop ? count : next++;
                if (c < count) {
                    work(c);
                    done[size_t(c)].store(true, std::memory_order_release);
                }
                // Reports advance only over an unbroken run of done flags, so a chunk the helper
                // still holds delays reports for later chunks that are already done.
                while (reported < count && done[size_t(reported)].load(std::memory_order_acquire))
                    finished(reported++);
                if (c >= count && reported < count)
                    std::this_thread::yield();
            }
        } catch (...) {
            // The helper is stopped and joined before rethrowing so that it no longer uses this
            // stack; its own error is preferred over this thread's.
            stop = true;
            helper.join();
            if (helperError)
                std::rethrow_exception(helperError);
            throw;
        }
    }
    if (helperError)
        std::rethrow_exception(helperError);
}

void ForRowBands(int first, int last, const std::function<void(int, int)> &body, const std::function<void(int)> &done)
{
    const int total = last - first;
    if (total <= 0)
        return;
    // A band holds at least 64 rows, otherwise about a sixteenth of the range: 1000 rows give
    // bands of 64, which makes 16 bands with the last holding 40. Work is spread over threads only
    // from 128 rows.
    const int band = std::max(64, total / 16);
    const int bands = (total + band - 1) / band;
    RunChunks(
        bands, total >= 128, [&](int b) { body(first + b * band, std::min(last, first + (b + 1) * band)); },
        [&](int b) {
            for (int y = first + b * band; y < std::min(last, first + (b + 1) * band); ++y)
                done(y);
        });
}
