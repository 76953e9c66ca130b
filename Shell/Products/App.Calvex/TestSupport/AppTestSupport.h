// What the main program's tests share: the library started with the
// product's registry roots in a private registry folder, and a temporary folder.
#pragma once

#include <string>

#include "ToolsetTestSupport.h"

namespace AppTest {

// The scratch folder, the traced test, the internal-error check and the
// reading of a file's lines are the shell's common test helpers.
using ToolsetTest::CTempFolder;
using ToolsetTest::RaisesInternalError;
using ToolsetTest::ReadLines;
using CTracedTest = ToolsetTest::CTraceLogTest;

// The folder of this test program's registry hives.
const std::string& RegistryFolder();

} // namespace AppTest
