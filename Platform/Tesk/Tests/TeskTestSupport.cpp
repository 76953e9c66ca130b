#include "TeskTestSupport.h"

#include <cstdlib>
#include <map>

namespace TeskTests {

namespace {

// Tests never show windows.
const bool offscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

std::map<UINT_PTR, std::function<void()>>& Pending() {
    static std::map<UINT_PTR, std::function<void()>> pending;
    return pending;
}

void OnDelay(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto found = Pending().find(id);
    if (found == Pending().end()) {
        return;
    }
    std::function<void()> handler = std::move(found->second);
    Pending().erase(found);
    handler();
}

} // namespace

void TeskTest::SetUp() {
    (void)offscreen;
    Tesk::EnsureApplication();
    Tesk::ResetMessageQueue();
}

void TeskTest::TearDown() {
    // A delay the test did not wait for must not fire after it, when what its
    // handler refers to is gone: its timer may even have queued its message.
    for (const auto& [id, handler] : Pending()) {
        KillTimer(nullptr, id);
    }
    Pending().clear();
    Tesk::PumpMessages();
    Tesk::ResetMessageQueue();
}

void AfterDelay(unsigned milliseconds, std::function<void()> handler) {
    UINT_PTR id = SetTimer(nullptr, 0, milliseconds, OnDelay);
    Pending()[id] = std::move(handler);
}

std::string CaptureStandardError(const std::function<void()>& action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace TeskTests
