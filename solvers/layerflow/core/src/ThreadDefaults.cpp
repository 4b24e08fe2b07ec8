#include "layerflow/core/ThreadDefaults.h"

#include <cstdlib>

#include <unistd.h>

namespace layerflow {

const char* const kThreadVariables[3] = {"OMP_NUM_THREADS", "OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};

const char* const kDefaultSpinCount = "10000";

std::vector<std::pair<std::string, std::string>> defaultThreadVariables(const EnvironmentLookup& lookup)
{
    for (const char* name : kThreadVariables)
        if (lookup(name) != nullptr) return {};
    return {{"GOMP_SPINCOUNT", kDefaultSpinCount}};
}

void applyThreadDefaults(char** argv)
{
    const auto added = defaultThreadVariables([](const char* name) { return std::getenv(name); });
    if (added.empty() || argv == nullptr || argv[0] == nullptr) return;
    for (const auto& [name, value] : added)
        if (::setenv(name.c_str(), value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // The new start failed: the variables stay in the environment of this
    // process but its runtime has read its own default already.
}

} // namespace layerflow
