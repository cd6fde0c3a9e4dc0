/*
 * Tests RunChunks and ForRowBands. RunChunks runs a work callback once for each chunk index from 0
 * to count-1, serially or across threads. It reports every chunk to a finished callback on the
 * calling thread, in ascending order, and only after that chunk's work is done. An exception from
 * either callback reaches the caller, and no later chunk is reported. ForRowBands splits a
 * half-open row range into bands, hands each band to the work callback, and reports every row in
 * order.
 */
#include <gtest/gtest.h>

#include "image/rowrunner.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(RowRunnerTest, DoesEveryChunkOnceAndReportsInOrderOnTheCallingThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    for (int count : {0, 1, 2, 7, 100}) {
        for (bool parallel : {false, true}) {
            SCOPED_TRACE(testing::Message() << count << " chunks, parallel " << parallel);
            // Atomic counters, because work callbacks may run on worker threads at the same time.
            std::vector<std::atomic<int>> runs(size_t(count) + 1);
            std::vector<int> finished;
            bool finishedElsewhere = false, finishedEarly = false;
            RunChunks(
                count, parallel, [&](int c) { ++runs[size_t(c)]; },
                [&](int c) {
                    // Both flags are only set here and checked after the run. A finished call on
                    // another thread, or one made before its chunk ran exactly once, fails the
                    // test.
                    finishedElsewhere |= std::this_thread::get_id() != caller;
                    finishedEarly |= runs[size_t(c)] != 1;
                    finished.push_back(c);
                });
            std::vector<int> expected;
            for (int c = 0; c < count; ++c) {
                expected.push_back(c);
                EXPECT_EQ(runs[size_t(c)], 1) << "chunk " << c;
            }
            EXPECT_EQ(finished, expected);
            EXPECT_FALSE(finishedElsewhere);
            EXPECT_FALSE(finishedEarly);
        }
    }
}

TEST(RowRunnerTest, AWorkersExceptionReachesTheCaller)
{
    // Whichever thread takes the failing chunk, the caller gets the error,
    // no chunk after it is reported, and nothing is left running.
    const struct {
        int failing;
        bool fromFinished;
    } cases[] = {{0, false}, {1, false}, {37, false}, {99, false}, {0, true}, {50, true}};
    for (const auto &c : cases)
        for (int repeat = 0; repeat < 20; ++repeat) {
            SCOPED_TRACE(testing::Message() << "chunk " << c.failing << " from finished " << c.fromFinished);
            std::atomic<int> running{0};
            int lastFinished = -1;
            try {
                RunChunks(
                    100, true,
                    [&](int chunk) {
                        ++running;
                        if (!c.fromFinished && chunk == c.failing) {
                            // The counter is decremented before throwing, so it counts only work
                            // in progress. Zero at the end means no worker was still running when
                            // RunChunks returned.
                            --running;
                            throw std::runtime_error("chunk failed");
                        }
                        --running;
                    },
                    [&](int chunk) {
                        if (c.fromFinished && chunk == c.failing)
                            throw std::runtime_error("chunk failed");
                        lastFinished = chunk;
                    });
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), "chunk failed");
            }
            // Reports are in chunk order, so lastFinished below the failing chunk proves nothing
            // at or after it was reported.
            EXPECT_LT(lastFinished, c.failing);
            EXPECT_EQ(running, 0);
        }
}

TEST(RowRunnerTest, RowBandsCoverTheRangeAndReportEachRowInOrder)
{
    // Ranges are half-open [first, last). {0, 0} is empty, {5, 6} is one row, and the larger ones
    // are meant to split into several bands.
    for (auto [first, last] : {std::pair{0, 0}, {5, 6}, {0, 127}, {10, 138}, {0, 3508}}) {
        SCOPED_TRACE(testing::Message() << first << ".." << last);
        std::vector<std::atomic<int>> covered(size_t(last) + 1);
        std::vector<int> done;
        ForRowBands(
            first, last,
            [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    ++covered[size_t(y)];
            },
            [&](int y) { done.push_back(y); });
        // Exactly last - first rows are reported. Together with the per-row checks, each row is
        // covered once and reported once, in order.
        ASSERT_EQ(int(done.size()), last - first);
        for (int y = first; y < last; ++y) {
            EXPECT_EQ(covered[size_t(y)], 1) << "row " << y;
            EXPECT_EQ(done[size_t(y - first)], y);
        }
    }
}

} // namespace
