// Pages made on several threads and handed on in page order, with no more
// pages held at once than the caller allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Export/PagesInOrder.h"

namespace EngineTesting {

namespace {

// Counts the pages between the start of their make and the end of their take.
struct CHeld {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void Add() {
        const int held = ++now;
        int seen = most.load();
        while (held > seen && !most.compare_exchange_weak(seen, held)) {
        }
    }
};

TEST(PagesInOrder, HoldsNoMorePagesThanAskedWhileTheTakerIsSlow) {
    struct Case {
        int threads;
        int heldPages;
    };
    // Fewer held pages than threads hold one a thread.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 1}, Case{5, 5}, Case{2, 4}, Case{3, 6}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.heldPages) + " held");
        const int allowed = std::max(c.threads, c.heldPages);
        CHeld held;
        std::vector<size_t> order;
        const bool completed = Engine::Export::ForPagesInOrder<size_t>(
                24, c.threads, c.heldPages,
                [&](size_t i) {
                    held.Add();
                    return i * 10;
                },
                [&](size_t i, size_t& made) {
                    EXPECT_EQ(made, i * 10);
                    order.push_back(i);
                    // A slow taker: unbounded makers would have made every page by now.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    held.now--;
                    return true;
                });
        EXPECT_TRUE(completed);
        std::vector<size_t> expected(24);
        for (size_t i = 0; i < expected.size(); i++) {
            expected[i] = i;
        }
        EXPECT_EQ(order, expected);
        EXPECT_LE(held.most.load(), allowed);
        // The makers run ahead of the slow taker as far as they may: beyond
        // one page a thread when more are allowed.
        if (c.threads > 1) {
            EXPECT_GT(held.most.load(), allowed - c.threads);
        }
        EXPECT_GE(held.most.load(), 1);
    }
}

TEST(PagesInOrder, AStopOrAFailureEndsTheRunWithTheWaitingWorkersReleased) {
    std::vector<size_t> taken;
    EXPECT_FALSE(Engine::Export::ForPagesInOrder<size_t>(
            40, 4, 8, [](size_t i) { return i; },
            [&](size_t i, size_t&) {
                taken.push_back(i);
                return i < 2;
            }));
    EXPECT_EQ(taken, (std::vector<size_t>{0, 1, 2}));

    taken.clear();
    EXPECT_THROW(Engine::Export::ForPagesInOrder<size_t>(
                         40, 4, 8,
                         [](size_t i) {
                             if (i == 5) {
                                 throw std::runtime_error("page 6");
                             }
                             return i;
                         },
                         [&](size_t i, size_t&) {
                             taken.push_back(i);
                             return true;
                         }),
                 std::runtime_error);
    EXPECT_EQ(taken, (std::vector<size_t>{0, 1, 2, 3, 4}));
}

} // namespace

} // namespace EngineTesting
