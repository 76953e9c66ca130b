#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <string>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ProgramSymbols.h"

namespace {

using EngineHost::Testing::DefiningFile;
using EngineHost::Testing::ProgramFile;

// What the regions of one call saw: the sections in the order they ran, and
// for every pass through a region's body its thread number and team size.
struct CRegionTrace {
    std::mutex guard;
    std::vector<int> sections;
    std::set<int> threadNumbers;
    std::vector<int> teamSizes;
    std::set<std::thread::id> threads;

    void Section(int number) {
        const std::lock_guard<std::mutex> lock(guard);
        sections.push_back(number);
        threads.insert(std::this_thread::get_id());
    }
    void Body() {
        const std::lock_guard<std::mutex> lock(guard);
        threadNumbers.insert(omp_get_thread_num());
        teamSizes.push_back(omp_get_num_threads());
        threads.insert(std::this_thread::get_id());
    }
};

// A region of four threads, then a region of three sections.
void OpenRegions(CRegionTrace& trace) {
#pragma omp parallel num_threads(4)
    { trace.Body(); }
#pragma omp parallel sections num_threads(3)
    {
#pragma omp section
        { trace.Section(1); }
#pragma omp section
        { trace.Section(2); }
#pragma omp section
        { trace.Section(3); }
    }
}

TEST(SerialRegions, TheProgramsEntryPointsComeAheadOfTheRuntimes) {
    const std::string program = ProgramFile();
    ASSERT_FALSE(program.empty());
    for (const char* name : {"GOMP_parallel", "GOMP_parallel_sections", "GOMP_sections_next",
                             "GOMP_sections_end_nowait", "omp_get_thread_num", "omp_get_num_threads"}) {
        EXPECT_EQ(DefiningFile(name), program) << name;
    }
}

TEST(SerialRegions, AThreadWithoutActiveLevelsRunsEveryRegionAndSectionOnItselfInOrder) {
    CRegionTrace trace;
    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        omp_set_max_active_levels(0);
        OpenRegions(trace);
        // Nested regions of a serial region are serial too.
#pragma omp parallel num_threads(2)
        { OpenRegions(trace); }
    }).join();
    EXPECT_EQ(trace.sections, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(trace.teamSizes, (std::vector<int>{1, 1}));
    EXPECT_EQ(trace.threadNumbers, (std::set<int>{0}));
    EXPECT_EQ(trace.threads, (std::set<std::thread::id>{worker}));
}

TEST(SerialRegions, AThreadThatAllowsTeamsStillGetsThemFromTheRuntime) {
    CRegionTrace trace;
    std::thread([&] {
        omp_set_max_active_levels(1);
        omp_set_dynamic(0);
        OpenRegions(trace);
    }).join();
    // Every section once, whichever member of the team took it.
    std::vector<int> sections = trace.sections;
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(trace.threadNumbers, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(trace.teamSizes, (std::vector<int>{4, 4, 4, 4}));
    EXPECT_GT(trace.threads.size(), 1u);
}

} // namespace
