// The layout library's settings accessors against a direct read of one
// cached setting: every accessor should cost about one cached read, wherever
// its key stands in the section's table. Prints each accessor's time per
// call beside the direct read's and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "Core/Session/LASettings.h"
#include "OxObj/Module.h"
#include "OxObj/Setup.h"

namespace {

// A cached boolean of the same section, read once before the loop: the cost
// every accessor is measured against.
void DirectCachedRead(benchmark::State& state) {
    static OxObj::CCacheSetup<bool> setting(GetDocumentAnalysisSection(), OxObj::CUnicodeString(u"Bench_Direct"), false,
                                            OxObj::ST_User);
    setting.Get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(setting.Get());
    }
}
BENCHMARK(DirectCachedRead);

template <bool (*accessor)()>
void Accessor(benchmark::State& state) {
    accessor();
    for (auto _ : state) {
        benchmark::DoNotOptimize(accessor());
    }
}
BENCHMARK(Accessor<IsProhibitUsingAuxInfoOn>)->Name("IsProhibitUsingAuxInfoOn");
BENCHMARK(Accessor<IsForceMergeDiacriticsWithLineOn>)->Name("IsForceMergeDiacriticsWithLineOn");
BENCHMARK(Accessor<IsSplitTablesByCellsForRecognitionOn>)->Name("IsSplitTablesByCellsForRecognitionOn");
BENCHMARK(Accessor<IsUseNegativeInfoWhenDetectOrientationOn>)->Name("IsUseNegativeInfoWhenDetectOrientationOn");
BENCHMARK(Accessor<IsAlwaysDetectInversionOn>)->Name("IsAlwaysDetectInversionOn");

// The lookup by key, for the first and the last key of the table.
void ByKey(benchmark::State& state, const WCHAR* key) {
    GetDocumentAnalysisSetting(key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetDocumentAnalysisSetting(key));
    }
}
BENCHMARK_CAPTURE(ByKey, FirstKey, u"Final_EnableLogs")->Name("GetDocumentAnalysisSetting(first key)");
BENCHMARK_CAPTURE(ByKey, LastKey, u"Final_DetectCellsOrientation")->Name("GetDocumentAnalysisSetting(last key)");

// Keeps each run's processor time per call, in nanoseconds, beside the console
// output: on a loaded machine the wall time mostly measures the other work.
class CCollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations > 0) {
                order.push_back(run.benchmark_name());
                nanoseconds[run.benchmark_name()] = run.cpu_accumulated_time * 1e9 / run.iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const auto direct = nanoseconds.find("DirectCachedRead");
        if (direct == nanoseconds.end()) {
            return;
        }
        std::printf("\n%-44s %10s %10s %7s\n", "accessor", "ns/call", "direct ns", "ratio");
        for (const std::string& name : order) {
            if (name == direct->first) {
                continue;
            }
            const double time = nanoseconds.at(name);
            std::printf("%-44s %10.2f %10.2f %7.2f\n", name.c_str(), time, direct->second, time / direct->second);
        }
    }

private:
    std::vector<std::string> order;
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    // A registry of the run's own: every setting reads its default.
    const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("lasettings-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("CALVEX_REGISTRY_DIR", folder.c_str(), 1);
    if (!OxObj::AttachExecutable() || !OxObj::Initialize(u"Software\\Zentu\\LASettingsBench")) {
        std::fprintf(stderr, "the base library does not start\n");
        return 1;
    }
    BuildLASettings();
    benchmark::Initialize(&argc, argv);
    CCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    OxObj::Clean();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
