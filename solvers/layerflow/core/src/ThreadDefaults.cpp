#include "layerflow/core/ThreadDefaults.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <omp.h>
#include <unistd.h>

namespace layerflow {

const char* const kThreadVariables[3] = {"OMP_NUM_THREADS", "OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};

const char* const kDefaultSpinCount = "10000";

const char* const kThreadDefaultMark = "LAYERFLOW_THREAD_DEFAULT";

std::vector<std::pair<std::string, std::string>> defaultThreadVariables(const EnvironmentLookup& lookup)
{
    for (const char* name : kThreadVariables)
        if (lookup(name) != nullptr) return {};
    return {{"GOMP_SPINCOUNT", kDefaultSpinCount}, {kThreadDefaultMark, "1"}};
}

int threadsForLoad(int cores, int others)
{
    const int all = std::max(1, cores);
    return others < 0 ? all : std::clamp(all - others, 1, all);
}

namespace {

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

} // namespace

int otherRunnableTasks()
{
    constexpr int kLooks = 9;
    int counts[kLooks];
    for (int i = 0; i < kLooks; ++i) {
        counts[i] = runningTasks();
        if (counts[i] < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::nth_element(counts, counts + kLooks / 2, counts + kLooks);
    return std::max(0, counts[kLooks / 2] - 1);
}

void applyThreadDefaults(char** argv)
{
    if (markedStart()) {
        omp_set_num_threads(threadsForLoad(omp_get_num_procs(), otherRunnableTasks()));
        return;
    }
    const auto added = defaultThreadVariables([](const char* name) { return std::getenv(name); });
    if (added.empty() || argv == nullptr || argv[0] == nullptr) return;
    for (const auto& [name, value] : added)
        if (::setenv(name.c_str(), value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // The new start failed: this process goes on with the runtime's own
    // default, read when it was loaded.
}

} // namespace layerflow
