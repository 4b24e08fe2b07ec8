// The whole program on calculation files of a square basin built by
// umbo_casebuilder (BasinCase.h): the peak memory of a run of `layerflow`,
// and the start-up against what no start-up can skip: reading the
// calculation file (the main program's reads, as in the start-up) and
// building the mesh tables (MESH_TOPOLOGY into tables of their own), both
// through the program's main in the same run.

#include "BasinCase.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/mesh/Topology.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace layerflow;
namespace fs = std::filesystem;

// Standard output goes to /dev/null while one lives.
class QuietOutput {
public:
    QuietOutput()
    {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietOutput()
    {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int saved_;
};

// The time of the first call of the run's afterStep hook, which comes at the
// end of the start-up, before the first step.
std::chrono::steady_clock::time_point g_firstStep;
bool g_firstStepSeen = false;

// Wall seconds of the program's main on a fresh copy of `calc` with `run` as
// its solver routine: to its end, or where `toFirstStep`, to the end of its
// start-up (the first call of the afterStep hook).
double mainSeconds(const fs::path& calc, const RunSolverFn& run, bool toFirstStep = false)
{
    const fs::path copy = calc.parent_path() / "run.cgn";
    fs::copy_file(calc, copy, fs::copy_options::overwrite_existing);
    std::string program = "layerflow", path = copy.string();
    char* argv[] = {program.data(), path.data(), nullptr};
    QuietOutput quiet;
    g_firstStepSeen = false;
    const auto t0 = std::chrono::steady_clock::now();
    SOLVER_MAIN(2, argv, run);
    const auto t1 = toFirstStep && g_firstStepSeen ? g_firstStep : std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

// The program's solver routine with a hook that marks the end of the
// start-up (layerflow itself otherwise: the hook reads nothing).
void runMarkingTheStartUp(RunInput& in)
{
    Variant variant;
    variant.afterStep = [](const Run&) {
        if (g_firstStepSeen) return;
        g_firstStep = std::chrono::steady_clock::now();
        g_firstStepSeen = true;
    };
    RUN_SOLVER(in, variant);
}

// The mesh tables of MESH_TOPOLOGY, allocated with the extents of the run
// (zero node codes: every node interior), built, then released.
void meshTablesOnly(RunInput& in)
{
    static const std::set<std::string> tables = {
        "NODE_CODE",        "NODE_RING_COUNT", "NODE_RING",       "NODE_NNBR",      "NODE_NBRS",
        "NODE_RING2_COUNT", "NODE_RING2_LIST", "NODE_ELEM_COUNT", "NODE_ELEM_LIST", "NODE_RING_DIST",
        "NODE_RING_SIN",    "NODE_RING_COS",   "NODE_RING_REACH", "RING4_NELEM",    "RING4_ELEMS",
        "STENCIL1_NNODE",   "STENCIL1_NODES",  "ELEM_RING_COUNT", "ELEM_RING_NODES"};
    ModelArrays m;
    const ArrayExtents x(in.dims, FieldRows::Model);
    LF_EXTENT_NAMES(x);
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    if (tables.count(#NAME)) LF_ALLOCATE(m, NAME, EXTENTS);
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    setConstantsBlock(constants());
    MESH_TOPOLOGY(inputGrid(in), m, constants());
    releaseModelArrays(m);
}

// Arg: nodes on a side (633: 400,689 nodes, 798,728 triangles). Each
// iteration runs the reference and the program twice, alternating; the
// program's case has one step (a run needs one), its start-up is timed to
// the start of that step. The counters are the shorter of each.
void BM_StartUp(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const fs::path dir = lfbench::benchFolder("lfstartup");
    const fs::path calc = lfbench::writeBasinCase(dir, side, 1);
    double reference = 1e30, startUp = 1e30;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            reference = std::min(reference, mainSeconds(calc, meshTablesOnly));
            startUp = std::min(startUp, mainSeconds(calc, runMarkingTheStartUp, true));
        }
    }
    fs::remove_all(dir);
    state.counters["nodes"] = static_cast<double>(side) * side;
    state.counters["threads"] = omp_get_max_threads();
    state.counters["startup_s"] = startUp;
    state.counters["read_and_mesh_s"] = reference;
    state.counters["ratio"] = startUp / reference;
}

// Args: nodes on a side (317: 100,489 nodes, 199,712 triangles) and the
// density model (0 off, 1 on). Runs the program `layerflow` for 4 steps as a
// process of its own and reads its peak resident memory.
void BM_ProgramMemory(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const fs::path dir = lfbench::benchFolder("lfmemory");
    const fs::path calc = lfbench::writeBasinCase(dir, side, 4, state.range(1) != 0);
    double peakBytes = 0, seconds = 0;
    int status = -1;
    for (auto _ : state) {
        std::string program = LFBENCH_LAYERFLOW, path = calc.string();
        char* argv[] = {program.data(), path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0) {
            struct rusage use {};
            int st = 0;
            if (::wait4(pid, &st, 0, &use) == pid) {
                status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                peakBytes = static_cast<double>(use.ru_maxrss) * 1024.0;
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        posix_spawn_file_actions_destroy(&actions);
    }
    fs::remove_all(dir);
    const double nodes = static_cast<double>(side) * side;
    if (status != 0) state.SkipWithError("layerflow did not end normally");
    state.counters["nodes"] = nodes;
    state.counters["density"] = static_cast<double>(state.range(1));
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.counters["kB_per_node"] = peakBytes / 1e3 / nodes;
    state.counters["run_s"] = seconds;
}

// The environment of this process without the variables that decide the
// threads, with `extra` ("NAME=value") added.
std::vector<std::string> threadEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "OMP_NUM_THREADS" && name != "OMP_WAIT_POLICY" && name != "GOMP_SPINCOUNT") env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Wall seconds of the program `layerflow` on `calc` as a process of its own
// with the environment `env`; a negative figure when it did not end normally.
double programSeconds(const fs::path& calc, const std::vector<std::string>& env)
{
    std::string program = LFBENCH_LAYERFLOW, path = calc.string();
    char* argv[] = {program.data(), path.data(), nullptr};
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) == 0) {
        int st = 0;
        if (::waitpid(pid, &st, 0) == pid) status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? seconds : -1.0;
}

// `count` processes of this process group that spin until the object ends.
class BusyLoops {
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyLoops()
    {
        for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> pids_;
};

double loadAverage()
{
    double load[1] = {0.0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Arg 0: no other work; arg 1: as many busy loops as cores in this process
// group. Runs `layerflow` for 24 steps on 317 x 317 nodes (100,489 nodes)
// on one thread (OMP_NUM_THREADS=1) and with the default thread set-up
// (none of the thread variables set), alternating, twice each with the busy
// loops and six times without (its runs are short, and they spread by a
// third on a shared machine from one run to the next); the
// counters are the shorter of each, their ratio and the load average at
// the start and the end. Without busy loops also the runtime's own waiting
// (GOMP_SPINCOUNT at the runtime's 300,000, every core) in the same turns,
// and the share of its speed-up that the default keeps.
void BM_ThreadDefault(benchmark::State& state)
{
    const int loops = state.range(0) == 0 ? 0 : static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
    const fs::path dir = lfbench::benchFolder("lfthreads");
    const fs::path calc = lfbench::writeBasinCase(dir, 317, 24);
    const std::vector<std::string> one = threadEnvironment({"OMP_NUM_THREADS=1"}), fallback = threadEnvironment({});
    const std::vector<std::string> runtime = threadEnvironment({"GOMP_SPINCOUNT=300000"});
    double oneThread = 1e30, byDefault = 1e30, byRuntime = 1e30;
    bool failed = false;
    state.counters["load_start"] = loadAverage();
    for (auto _ : state) {
        BusyLoops busy(loops);
        for (int i = 0; i < (loops == 0 ? 6 : 2); ++i) {
            const double a = programSeconds(calc, one), b = programSeconds(calc, fallback);
            failed = failed || a < 0.0 || b < 0.0;
            oneThread = std::min(oneThread, a);
            byDefault = std::min(byDefault, b);
            if (loops == 0) {
                const double c = programSeconds(calc, runtime);
                failed = failed || c < 0.0;
                byRuntime = std::min(byRuntime, c);
            }
        }
    }
    state.counters["load_end"] = loadAverage();
    fs::remove_all(dir);
    if (failed) state.SkipWithError("layerflow did not end normally");
    state.counters["busy_loops"] = loops;
    state.counters["one_thread_s"] = oneThread;
    state.counters["default_s"] = byDefault;
    state.counters["speed_up"] = oneThread / byDefault;
    if (loops == 0) {
        state.counters["runtime_s"] = byRuntime;
        state.counters["kept_of_runtime"] = byRuntime / byDefault;
    }
}

} // namespace

BENCHMARK(BM_ThreadDefault)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// The basin of 1001 x 1001 nodes (1,002,001 nodes) as well where
// LFBENCH_MILLION is set: its run takes about 7 GB without models (see
// run-goals); with the density model about 20 GB, so that case is there
// only where LFBENCH_MILLION is "density".
const bool registered = [] {
    const char* value = std::getenv("LFBENCH_MILLION");
    const bool million = value != nullptr;
    const bool millionDensity = million && std::string(value) == "density";
    auto* memory = benchmark::RegisterBenchmark("BM_ProgramMemory", BM_ProgramMemory)->Args({317, 0})->Args({317, 1});
    auto* startUp = benchmark::RegisterBenchmark("BM_StartUp", BM_StartUp)->Arg(633);
    if (million) {
        memory->Args({1001, 0});
        if (millionDensity) memory->Args({1001, 1});
        startUp->Arg(1001);
    }
    for (auto* b : {memory, startUp}) b->Unit(benchmark::kSecond)->Iterations(1);
    return true;
}();
