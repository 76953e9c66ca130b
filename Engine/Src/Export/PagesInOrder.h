// Work on the pages of an export that several threads can do at once (a
// page's document, its image compressed), handed on in page order.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Engine::Export {

// Makes make(i) for the pages i = 0 .. count - 1 on up to workerCount
// threads, each page by one thread, and hands each to take(i, made) on the
// calling thread in page order, so the progress, the caller's stop and a
// page's error come as they do one page at a time. take returns false to
// stop: no page after it is handed on (the pages being made are finished
// and dropped), and ForPagesInOrder returns false. What make(i) raises is
// raised here once the pages before i are handed on. With one worker, or
// one page, everything runs on the calling thread.
//
// No more than heldPages pages (at least one a thread) are held at once,
// from the start of their make to the end of their take: a worker starts
// page i only once page i - heldPages is handed on, so threads that make
// pages faster than the calling thread takes them wait instead of piling up
// made pages. A caller whose made page is megabytes (a prepared image) holds
// one a thread; one whose made page is small lets the threads run further
// ahead, so that a slow page keeps the others' threads busy meanwhile
// instead of waiting for it.
template <class T>
bool ForPagesInOrder(size_t count, int workerCount, int heldPages, const std::function<T(size_t)>& make,
                     const std::function<bool(size_t, T&)>& take) {
    const int threadCount = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(std::max(workerCount, 1))));
    const size_t held = static_cast<size_t>(std::max(heldPages, threadCount));
    if (threadCount <= 1) {
        for (size_t i = 0; i < count; i++) {
            T made = make(i);
            if (!take(i, made)) {
                return false;
            }
        }
        return true;
    }
    struct CShared {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::optional<T>> made;
        std::vector<std::exception_ptr> failures;
        size_t next = 0;
        size_t taken = 0; // pages whose take has returned
        bool stop = false;
    } shared;
    shared.made.resize(count);
    shared.failures.resize(count);
    const auto work = [&] {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> guard(shared.lock);
                shared.changed.wait(guard, [&] {
                    return shared.stop || shared.next >= count || shared.next < shared.taken + held;
                });
                if (shared.stop || shared.next >= count) {
                    return;
                }
                index = shared.next++;
            }
            std::optional<T> result;
            std::exception_ptr failure;
            try {
                result.emplace(make(index));
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.made[index] = std::move(result);
            shared.failures[index] = failure;
            // The pages after a failed one are not wanted: every page before
            // it was taken by a worker already.
            shared.stop = shared.stop || failure != nullptr;
            shared.changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    // The workers stop and are joined however the calling thread leaves.
    struct CJoin {
        CShared& shared;
        std::vector<std::thread>& threads;
        ~CJoin() {
            {
                std::lock_guard<std::mutex> guard(shared.lock);
                shared.stop = true;
            }
            shared.changed.notify_all();
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    } join{shared, threads};
    for (int i = 0; i < threadCount; i++) {
        threads.emplace_back(work);
    }
    for (size_t i = 0; i < count; i++) {
        std::optional<T> result;
        std::exception_ptr failure;
        {
            std::unique_lock<std::mutex> guard(shared.lock);
            shared.changed.wait(guard, [&] { return shared.made[i].has_value() || shared.failures[i] != nullptr; });
            failure = shared.failures[i];
            result.swap(shared.made[i]);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (!take(i, *result)) {
            return false;
        }
        result.reset();
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.taken = i + 1;
        }
        shared.changed.notify_all();
    }
    return true;
}

} // namespace Engine::Export
