/*
 * Chooses the OpenMP thread settings at program start, restarting the program once if needed.
 * applyThreadDefaults has threadSetUp judge the user's thread variables, prints and unsets the
 * unusable ones and, when no usable one remains, sets a spin count and a mark and replaces the
 * process through execv. The second start is recognised by markedStart and takes its thread count
 * from the current load. The environment is the state both starts share, so what is set before
 * execv must match what markedStart compares.
 */
#include "layerflow/core/ThreadDefaults.h"

#include <common/process/Valgrind.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <omp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace layerflow {

const char* const kThreadVariables[3] = {"OMP_NUM_THREADS", "OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};

// Compared as text in markedStart, so a restart is recognised by this exact spelling.
const char* const kDefaultSpinCount = "10000";

const char* const kThreadDefaultMark = "LAYERFLOW_THREAD_DEFAULT";

namespace {

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    // A blank string has to leave here, since substr throws when its start is npos.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string lowered(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool allDigits(const std::string& s)
{
    // The empty test is needed because all_of is true for an empty range.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Why a list of thread counts "4" or "4,2" cannot be used, empty when it can.
std::string unusableThreadCounts(const std::string& value, long startable)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = value.find(',', from);
        // "4,2" gives the entries "4" and "2"; "4," gives "4" and then an empty entry, which is
        // refused below.
        const std::string entry = trimmed(value.substr(from, comma == std::string::npos ? comma : comma - from));
        if (!allDigits(entry) || entry.find_first_not_of('0') == std::string::npos)
            return "not a positive number of threads";
        // The length test comes first so that std::stol sees at most nine digits, which fit even a
        // 32-bit long.
        if (entry.size() > 9 || std::stol(entry) > startable)
            return "more threads than this system can start now (" + std::to_string(startable) + ")";
        if (comma == std::string::npos) return {};
        from = comma + 1;
    }
}

// The first number of a /proc file, -1 when it cannot be read.
long procNumber(const char* path)
{
    std::ifstream in(path);
    long v = -1;
    // A failed extraction may store 0 in v, so the stream's state decides, not the value.
    return in >> v ? v : -1;
}

// "procs_running" of /proc/stat, -1 when it cannot be read.
int runningTasks()
{
    std::ifstream in("/proc/stat");
    std::string word;
    while (in >> word) {
        if (word != "procs_running") continue;
        int count = -1;
        in >> count;
        return in ? count : -1;
    }
    return -1;
}

// Whether this start carries the mark of the default set-up and the user's
// environment sets neither the number of threads nor the wait policy.
bool markedStart()
{
    const char* mark = std::getenv(kThreadDefaultMark);
    const char* spin = std::getenv("GOMP_SPINCOUNT");
    return mark != nullptr && std::strcmp(mark, "1") == 0 && spin != nullptr &&
           std::strcmp(spin, kDefaultSpinCount) == 0 && std::getenv("OMP_NUM_THREADS") == nullptr &&
           std::getenv("OMP_WAIT_POLICY") == nullptr;
}

// The program's own file, empty when it cannot be told.
std::string executablePath()
{
    char path[PATH_MAX + 1];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

// Returns the reason a value is refused; an empty result means usable, also for a name not handled
// here.
std::string unusableThreadValue(const std::string& name, const std::string& value, long startable)
{
    const std::string v = trimmed(value);
    if (name == "OMP_NUM_THREADS") return unusableThreadCounts(v, startable);
    if (name == "OMP_WAIT_POLICY") {
        const std::string p = lowered(v);
        return p == "active" || p == "passive" ? std::string() : "neither \"active\" nor \"passive\"";
    }
    if (name == "GOMP_SPINCOUNT") {
        const std::string s = lowered(v);
        if (s == "infinite" || s == "infinity") return {};
        // One unit letter is cut off before the digit check: "300k" is checked as "300", while a
        // bare "k" leaves nothing and is refused.
        const std::string digits = !s.empty() && std::strchr("kmgt", s.back()) ? s.substr(0, s.size() - 1) : s;
        return allDigits(digits) ? std::string() : "not a count of spins";
    }
    return {};
}

ThreadSetUp threadSetUp(const EnvironmentLookup& lookup, long startable)
{
    ThreadSetUp setUp;
    bool userSet = false;
    for (const char* name : kThreadVariables) {
        const char* value = lookup(name);
        if (value == nullptr) continue;
        const std::string why = unusableThreadValue(name, value, startable);
        if (why.empty()) {
            userSet = true;
        } else {
            setUp.leftOut.emplace_back(name, std::string(" Thread variable ") + name + "=\"" + value + "\": " + why +
                                                 "; it is left out.");
        }
    }
    // One usable variable is enough to hold back both defaults. With OMP_NUM_THREADS="0" alone,
    // the value is left out and the defaults are added; with OMP_WAIT_POLICY="passive" beside it,
    // nothing is added.
    if (!userSet) setUp.added = {{"GOMP_SPINCOUNT", kDefaultSpinCount}, {kThreadDefaultMark, "1"}};
    return setUp;
}

// Takes the smallest of several system limits; a source that cannot be read leaves the limit as it
// stands.
long startableThreads()
{
    long limit = LONG_MAX;
    // The tasks the system runs now: the total of "running/total" in /proc/loadavg.
    long tasks = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        double a = 0, b = 0, c = 0;
        long running = 0;
        if (std::fscanf(f, "%lf %lf %lf %ld/%ld", &a, &b, &c, &running, &tasks) != 5) tasks = 0;
        std::fclose(f);
    }
    for (const char* path : {"/proc/sys/kernel/threads-max", "/proc/sys/kernel/pid_max"}) {
        const long v = procNumber(path);
        // A pid_max of 32768 with 500 tasks running leaves 32268.
        if (v > 0) limit = std::min(limit, v - tasks);
    }
    // Every thread's stack takes two mappings (the stack and its guard).
    const long maps = procNumber("/proc/sys/vm/max_map_count");
    if (maps > 0) limit = std::min(limit, maps / 2);
    rlimit processes{};
    if (::getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY)
        limit = std::min(limit, static_cast<long>(processes.rlim_cur));
    // The floor of 1 keeps a thread count of 1 usable whatever the limits say.
    return std::max(1L, limit);
}

int threadsForLoad(int cores, int others)
{
    // At least one core keeps the bounds of std::clamp in order. With 8 cores, 3 other tasks give
    // 5 threads, 8 give 1, and -1 (unknown) gives 8.
    const int all = std::max(1, cores);
    return others < 0 ? all : std::clamp(all - others, 1, all);
}

int otherRunnableTasks()
{
    constexpr int kLooks = 9;
    int counts[kLooks];
    for (int i = 0; i < kLooks; ++i) {
        counts[i] = runningTasks();
        if (counts[i] < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The median of nine looks ignores up to four outliers; the pauses make the sampling take at
    // least 45 ms.
    std::nth_element(counts, counts + kLooks / 2, counts + kLooks);
    // One is taken off for this program's own running thread, and the floor of 0 keeps the result
    // apart from -1, which means unknown.
    return std::max(0, counts[kLooks / 2] - 1);
}

// Belongs at the very start of the program: execv begins it anew, so work done earlier is
// repeated, and changing the environment is not thread-safe.
void applyThreadDefaults(char** argv)
{
    // This return ends the restart: the new process carries the mark and the spin count, and
    // neither of the two OMP variables.
    if (markedStart()) {
        omp_set_num_threads(threadsForLoad(omp_get_num_procs(), otherRunnableTasks()));
        return;
    }
    const long startable = std::getenv("OMP_NUM_THREADS") != nullptr ? startableThreads() : LONG_MAX;
    const ThreadSetUp setUp = threadSetUp([](const char* name) { return std::getenv(name); }, startable);
    bool countLeftOut = false;
    for (const auto& [name, line] : setUp.leftOut) {
        std::printf("%s\n", line.c_str());
        ::unsetenv(name.c_str());
        countLeftOut = countLeftOut || name == "OMP_NUM_THREADS";
    }
    // execv discards unwritten stdio buffers, so the lines above would be lost without this flush.
    std::fflush(stdout);
    if (!setUp.added.empty() && !common::process::runningOnValgrind() && argv != nullptr && argv[0] != nullptr) {
        const std::string self = executablePath();
        bool set = !self.empty();
        for (const auto& [name, value] : setUp.added) set = set && ::setenv(name.c_str(), value.c_str(), 1) == 0;
        // The file itself, not /proc/self/exe: the process takes its name
        // from the path it starts.
        if (set) ::execv(self.c_str(), argv);
        // Reached only without a restart, as a successful execv does not return. Removing the
        // variables keeps child processes from inheriting the mark.
        for (const auto& added : setUp.added) ::unsetenv(added.first.c_str());
    }
    // No new start: the runtime read its variables when it was loaded, a
    // count left out among them.
    if (!setUp.added.empty()) {
        omp_set_num_threads(threadsForLoad(omp_get_num_procs(), otherRunnableTasks()));
    } else if (countLeftOut) {
        // Another variable of the user's is usable here, so the load is not measured and the
        // refused count gives way to the number of processors.
        omp_set_num_threads(omp_get_num_procs());
    }
}

} // namespace layerflow
