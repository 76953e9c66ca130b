// A test fixture: the program's English language module and its
// language-neutral module, from the program folder, added to the base
// library's resource modules for one test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Win/Types.h"

namespace AppTest {

class CProgramResourceModulesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<HINSTANCE> modules;
};

} // namespace AppTest
