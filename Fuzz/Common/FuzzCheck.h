// What every harness shares: the entry point libFuzzer calls (and the replay
// program, in the normal build), and the check that stops on a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A property the code must keep for every input; a break of it is a fault,
// reported and stopped at, so that the fuzzer saves the input and a replay fails.
#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: fault: %s\n", __FILE__, __LINE__, what);                                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
