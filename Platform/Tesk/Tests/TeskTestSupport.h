// Shared helpers of the window library's tests: the offscreen platform, a
// clean message queue per test, and small templates.
#pragma once

#include "Tesk/App.h"
#include "Tesk/Dialog.h"
#include "Tesk/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace TeskTests {

class TeskTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs the handler once the loop that is running dispatches a thread timer
// after the delay (the window library's own timer, so the loop's dispatch is used).
void AfterDelay(unsigned milliseconds, std::function<void()> handler);

// Everything a function writes to standard error.
std::string CaptureStandardError(const std::function<void()>& action);

} // namespace TeskTests
