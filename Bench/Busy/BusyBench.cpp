// How much slower a conversion runs on a machine whose other cores are
// busy: 10 dense scanned pages (the conversion benchmark's worn office scans,
// ProseScans.h: pages full of prose on grey paper, turned, blurred, grainy
// JPEGs at 300 dpi, as two 5-page files) through the program's silent run to
// DOCX at its default worker count, and `ocrmypdf --force-ocr -j N` on the
// same 10 pages in one file, each first on a quiet machine and then beside a
// CPU-burning process on every core it competes with, in turns (quiet, busy,
// quiet, busy …).
//
// Three kinds of busy machine:
//   (a) the run is given half the cores (N = that half), a burner is pinned
//       to each of the other cores, each burner in a session of its own: the
//       run should lose next to nothing;
//   (b) a burner pinned to every core, all burners in one session of their
//       own, as a heavy job started from another terminal; and the same with
//       the burners in the run's own session, as a job started from the
//       terminal that starts the run;
//   (c) a burner pinned to every core, each in a session of its own.
// With the kernel's automatic session groups, each session gets an equal
// share of the processor time, whatever its thread count: the busy/quiet
// ratio then follows from the share of the cores the run is given.
//
// Beside the two sides, plain arithmetic on as many threads as the run has
// cores, in the benchmark's own session, shows what the kernel gives a job
// that keeps every core busy and waits for nothing: its busy/quiet ratio is
// the least a run of one session can have on that machine (with a burner on
// each core, each in a session of its own, it is about cores + 1, not 2).
// Calvex's ratio over it is what the program itself loses under the load.
//
// Prints each side's times, its busy/quiet ratio (of the median times), the
// ratio of the two sides' ratios, the processor time (user + system of the
// whole process tree) quiet and busy with the cores it kept busy on average,
// and the context switches.
// Usage: BusyBench [rounds] (2 by default). The burners end with the
// benchmark, however it ends.
#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ProseScans.h"
#include "Support/ProcessTree.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;
using namespace BenchProcess;

namespace {

constexpr int pageCount = 10;
// The conversion benchmark's seed for its worn set: the same ten pages.
constexpr unsigned wornSeed = 23;
constexpr int defaultRounds = 2;
// Time for the burners to be running on their cores before a busy run starts,
// and for the machine to settle after a run.
const std::chrono::milliseconds burnerStart(300);
const std::chrono::milliseconds settle(1000);

// ---- burners ----

// The process groups of the burners now running, for the signal handler: it
// kills them before the benchmark ends on a signal.
constexpr int maxGroups = CPU_SETSIZE + 1;
pid_t burnerGroups[maxGroups];
volatile sig_atomic_t burnerGroupCount = 0;

void KillBurnerGroups() {
    for (int i = 0; i < burnerGroupCount; i++) {
        // Before the child has made its group, the group is not there yet: the
        // child is killed by its id.
        kill(-burnerGroups[i], SIGKILL);
        kill(burnerGroups[i], SIGKILL);
    }
}

void OnEndingSignal(int signal) {
    KillBurnerGroups();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// In a child just forked: dies with its parent (however the parent ends),
// and takes the default reaction to the signals the benchmark handles.
void TieToParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(0);
    }
    for (const int signal : endingSignals) {
        ::signal(signal, SIG_DFL);
    }
}

[[noreturn]] void Burn(int core) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof(one), &one);
    volatile unsigned long turns = 0;
    for (;;) {
        turns = turns + 1;
    }
}

// Forks a burner pinned to core; in the child, arrange() runs first.
template <class TArrange>
pid_t StartBurner(int core, TArrange arrange) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        TieToParent(parent);
        arrange();
        Burn(core);
    }
    return child;
}

enum class TSessions {
    OwnEach,    // each burner in a session of its own
    OneApart,   // all burners in one session, not the run's
    TheRunsOwn, // the burners in the run's session (in a process group of their own)
};

// A CPU-burning process pinned to each of a set of cores while the object lives.
class CBurners {
public:
    CBurners(const std::vector<int>& cores, TSessions sessions) {
        if (sessions == TSessions::OneApart) {
            // A leader makes the session and starts the burners in it.
            const pid_t parent = getpid();
            const pid_t leader = fork();
            if (leader == 0) {
                TieToParent(parent);
                setsid();
                for (const int core : cores) {
                    StartBurner(core, [] {});
                }
                for (;;) {
                    pause();
                }
            }
            Keep(leader);
            return;
        }
        for (const int core : cores) {
            const pid_t burner = StartBurner(core, [sessions] {
                if (sessions == TSessions::OwnEach) {
                    setsid();
                } else {
                    setpgid(0, 0);
                }
            });
            if (burner > 0 && sessions == TSessions::TheRunsOwn) {
                setpgid(burner, burner);
            }
            Keep(burner);
        }
    }
    CBurners(const CBurners&) = delete;
    CBurners& operator=(const CBurners&) = delete;
    ~CBurners() {
        KillBurnerGroups();
        // Every burner has its kill signal: the handler has nothing more to
        // do, and is not to signal an id that a reaped burner has freed.
        const std::vector<pid_t> groups(burnerGroups, burnerGroups + burnerGroupCount);
        burnerGroupCount = 0;
        for (const pid_t group : groups) {
            // The benchmark reaps the burners of a leader too, once the
            // leader has gone (it is their subreaper).
            waitpid(group, nullptr, 0);
            while (waitpid(-group, nullptr, 0) > 0 || errno == EINTR) {
            }
        }
    }

private:
    static void Keep(pid_t group) {
        if (group > 0 && burnerGroupCount < maxGroups) {
            burnerGroups[burnerGroupCount] = group;
            burnerGroupCount = burnerGroupCount + 1;
        }
    }
};

// ---- runs ----

struct CRun {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0; // user + system of the whole process tree
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
};

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// Waits for the child started at start to end: its time and figures; ok
// when it exits with 0.
CRun Reaped(pid_t child, std::chrono::steady_clock::time_point start) {
    CRun run;
    int status = 0;
    struct rusage usage {};
    if (child <= 0 || wait4(child, &status, 0, &usage) != child) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The child's figures hold those of the processes it waited for.
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.voluntarySwitches = usage.ru_nvcsw;
    run.involuntarySwitches = usage.ru_nivcsw;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Runs the command to its end; ok when it exits with 0 and its outputs are there.
CRun Timed(const std::vector<std::string>& arguments, const std::vector<fs::path>& outputs) {
    std::error_code ignored;
    for (const fs::path& output : outputs) {
        fs::remove(output, ignored);
    }
    const auto start = std::chrono::steady_clock::now();
    // What the programs say is not wanted here.
    CRun run = Reaped(Spawn(arguments), start);
    run.ok = run.ok &&
             std::all_of(outputs.begin(), outputs.end(), [](const fs::path& output) { return fs::exists(output); });
    return run;
}

// The same fixed amount of arithmetic on each of threads threads, in a child
// process of the benchmark's session; ok when the child ends with 0.
CRun TimedArithmetic(int threads) {
    // About a second of one core's time a thread on a quiet machine.
    constexpr unsigned long turnsPerThread = 1000000000UL;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; i++) {
            workers.emplace_back([] {
                volatile unsigned long turns = 0;
                while (turns < turnsPerThread) {
                    turns = turns + 1;
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        _exit(0);
    }
    return Reaped(child, start);
}

struct CBusySide {
    std::string name;
    std::vector<CRun> quiet;
    std::vector<CRun> busy;
};

template <class TFigure>
double Mean(const std::vector<CRun>& runs, TFigure CRun::*figure) {
    TFigure total = 0;
    for (const CRun& run : runs) {
        total += run.*figure;
    }
    return runs.empty() ? 0 : static_cast<double>(total) / static_cast<double>(runs.size());
}

bool AllOk(const std::vector<CRun>& runs) {
    return !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const CRun& run) { return run.ok; });
}

// The middle time of the runs (the upper of the two middle ones): one run
// slowed by the rest of the machine does not move it.
double MedianSeconds(const std::vector<CRun>& runs) {
    std::vector<double> seconds;
    for (const CRun& run : runs) {
        seconds.push_back(run.seconds);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds.empty() ? 0 : seconds[seconds.size() / 2];
}

double Ratio(const CBusySide& side) { return MedianSeconds(side.busy) / MedianSeconds(side.quiet); }

std::string Times(const std::vector<CRun>& runs) {
    std::string text;
    for (const CRun& run : runs) {
        char figure[32];
        std::snprintf(figure, sizeof(figure), "%s%.2f", text.empty() ? "" : " ", run.seconds);
        text += figure;
    }
    return text + " s";
}

void PrintSide(const CBusySide& side) {
    std::printf("    %s\n", side.name.c_str());
    if (!AllOk(side.quiet) || !AllOk(side.busy)) {
        std::printf("      failed\n");
        return;
    }
    const double quietCpu = Mean(side.quiet, &CRun::cpuSeconds);
    const double busyCpu = Mean(side.busy, &CRun::cpuSeconds);
    std::printf("      quiet %s, busy %s: busy/quiet of the medians %.2f\n", Times(side.quiet).c_str(),
                Times(side.busy).c_str(), Ratio(side));
    std::printf("      CPU time quiet %.2f s (%.2f cores on average), busy %.2f s (%.2f cores)\n", quietCpu,
                quietCpu / Mean(side.quiet, &CRun::seconds), busyCpu, busyCpu / Mean(side.busy, &CRun::seconds));
    std::printf("      context switches voluntary/involuntary: quiet %.0f/%.0f, busy %.0f/%.0f\n",
                Mean(side.quiet, &CRun::voluntarySwitches), Mean(side.quiet, &CRun::involuntarySwitches),
                Mean(side.busy, &CRun::voluntarySwitches), Mean(side.busy, &CRun::involuntarySwitches));
}

struct CCondition {
    std::string title;
    cpu_set_t runCores;
    std::vector<int> burnerCores;
    TSessions sessions;
};

std::string CoreList(const std::vector<int>& cores) {
    std::string text;
    for (const int core : cores) {
        text += (text.empty() ? "" : ",") + std::to_string(core);
    }
    return text;
}

std::vector<int> CoresOf(const cpu_set_t& set) {
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
        if (CPU_ISSET(cpu, &set)) {
            cores.push_back(cpu);
        }
    }
    return cores;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    for (const int signal : endingSignals) {
        ::signal(signal, OnEndingSignal);
    }
    // Burners whose leader has gone are the benchmark's to reap, so that a
    // busy run ends only when its burners are gone.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string bin = Win::GetProgramFolder();
    const fs::path folder = MakeProgramFolder("calvex-busy");
    WriteSilentRunSettings(folder / "registry", 0);
    const std::string ten = (folder / "ten.pdf").string();
    const fs::path first = folder / "first.pdf";
    const fs::path second = folder / "second.pdf";
    const fs::path drawn = folder / "pages";
    fs::create_directories(drawn);
    const std::vector<ConversionPages::CDrawnPage> pages =
            ConversionPages::DrawPages(drawn.string(), pageCount, true, wornSeed);
    if (static_cast<int>(pages.size()) != pageCount) {
        std::printf("BusyBench: the pages could not be drawn\n");
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> scans;
    size_t characters = 0;
    for (const ConversionPages::CDrawnPage& page : pages) {
        scans.emplace_back(page.scan, "1");
        characters += page.text.size();
    }
    if (!JoinPages(scans, ten) || !SplitAfter(ten, pageCount / 2, first, second)) {
        std::printf("BusyBench: qpdf could not make the input files\n");
        return 1;
    }
    const bool hasPeer = Run({"ocrmypdf", "--version"}) == 0;

    const cpu_set_t all = AllowedCores();
    const std::vector<int> cores = CoresOf(all);
    const int half = std::max(1, static_cast<int>(cores.size()) / 2);
    const cpu_set_t halfSet = FirstCores(all, half);
    const std::vector<int> firstHalf(cores.begin(), cores.begin() + half);
    const std::vector<int> otherHalf(cores.begin() + half, cores.end());
    const std::vector<CCondition> conditions = {
            {"(a) the run on cores " + CoreList(firstHalf) + ", a burner on each of cores " + CoreList(otherHalf) +
                     ", each in a session of its own",
             halfSet, otherHalf, TSessions::OwnEach},
            {"(b) a burner on every core, all in one session apart from the run's", all, cores, TSessions::OneApart},
            {"(b) a burner on every core, all in the run's own session", all, cores, TSessions::TheRunsOwn},
            {"(c) a burner on every core, each in a session of its own", all, cores, TSessions::OwnEach},
    };

    const std::string autogroup = ReadWhole("/proc/sys/kernel/sched_autogroup_enabled");
    std::printf("%d dense scanned pages (worn office scans of prose at %d dpi, grey JPEGs, %zu characters of "
                "English in all; %s): Calvex's silent run to DOCX of two %d-page files at its default worker count, "
                "ocrmypdf --force-ocr -j N on one %d-page file; %zu cores here; session groups %s; %d round%s; load "
                "average before: %s\n",
                pageCount, ConversionPages::scanDpi, characters, ten.c_str(), pageCount / 2, pageCount, cores.size(),
                autogroup.rfind('1', 0) == 0 ? "on" : "off", rounds, rounds == 1 ? "" : "s", LoadAverage().c_str());
    std::fflush(stdout);

    const fs::path firstDocx = folder / "first.docx";
    const fs::path secondDocx = folder / "second.docx";
    const fs::path peerResult = folder / "peer.pdf";
    const auto runCalvex = [&] {
        return Timed({bin + "/Calvex", first.string(), second.string()}, {firstDocx, secondDocx});
    };
    const auto runPeer = [&](size_t jobs) {
        return Timed({"ocrmypdf", "--force-ocr", "-j", std::to_string(jobs), "-l", "eng", "--quiet", ten,
                      peerResult.string()},
                     {peerResult});
    };
    // A first run of each side reads the programs and the recognition data
    // from the disk; not counted.
    runCalvex();
    if (hasPeer) {
        runPeer(cores.size());
    }

    int failures = 0;
    for (const CCondition& condition : conditions) {
        sched_setaffinity(0, sizeof(condition.runCores), &condition.runCores);
        const size_t jobs = static_cast<size_t>(CPU_COUNT(&condition.runCores));
        std::printf("  %s (load average %s):\n", condition.title.c_str(), LoadAverage().c_str());
        CBusySide calvex{"Calvex silent run to DOCX", {}, {}};
        CBusySide peer{"ocrmypdf --force-ocr -j " + std::to_string(jobs), {}, {}};
        CBusySide plain{"plain arithmetic on " + std::to_string(jobs) + " threads", {}, {}};
        for (int round = 0; round < rounds; round++) {
            for (CBusySide* side : {&calvex, &plain, &peer}) {
                if (side == &peer && !hasPeer) {
                    continue;
                }
                const auto run = [&] {
                    if (side == &plain) {
                        return TimedArithmetic(static_cast<int>(jobs));
                    }
                    return side == &calvex ? runCalvex() : runPeer(jobs);
                };
                side->quiet.push_back(run());
                std::this_thread::sleep_for(settle);
                {
                    const CBurners burners(condition.burnerCores, condition.sessions);
                    std::this_thread::sleep_for(burnerStart);
                    side->busy.push_back(run());
                }
                std::this_thread::sleep_for(settle);
            }
        }
        PrintSide(calvex);
        failures += AllOk(calvex.quiet) && AllOk(calvex.busy) ? 0 : 1;
        PrintSide(plain);
        if (AllOk(calvex.quiet) && AllOk(calvex.busy) && AllOk(plain.quiet) && AllOk(plain.busy)) {
            std::printf("    ratio of the busy/quiet ratios, Calvex/plain arithmetic: %.2f (1 or less: the "
                        "program loses no more than the kernel's share takes)\n",
                        Ratio(calvex) / Ratio(plain));
        }
        if (hasPeer) {
            PrintSide(peer);
            if (AllOk(calvex.quiet) && AllOk(calvex.busy) && AllOk(peer.quiet) && AllOk(peer.busy)) {
                std::printf("    ratio of the busy/quiet ratios, Calvex/ocrmypdf: %.2f\n", Ratio(calvex) / Ratio(peer));
            }
        } else {
            PrintPeerMissing();
        }
        std::fflush(stdout);
    }
    return Finish(all, folder, failures);
}
