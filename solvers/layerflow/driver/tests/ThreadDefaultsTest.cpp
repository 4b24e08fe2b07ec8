// The default thread set-up of the programs: added only when the user has
// set none of the thread variables, read by the OpenMP runtime of the
// program (its own display of its settings), the threads the cores that
// other work leaves, and what the user set kept.
#include "layerflow/core/ThreadDefaults.h"

#include "layerflow/testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using layerflow::defaultThreadVariables;
using layerflow::kDefaultSpinCount;
using Added = std::vector<std::pair<std::string, std::string>>;

TEST(ThreadDefaults, AddedOnlyWhenTheUserSetNoThreadVariable)
{
    const Added spin = {{"GOMP_SPINCOUNT", kDefaultSpinCount}, {layerflow::kThreadDefaultMark, "1"}};
    const std::pair<std::map<std::string, std::string>, Added> cases[] = {
        {{}, spin},
        {{{"OMP_SCHEDULE", "static"}, {"OMP_PROC_BIND", "true"}}, spin},
        {{{"OMP_NUM_THREADS", "4"}}, {}},
        {{{"OMP_WAIT_POLICY", "active"}}, {}},
        {{{"GOMP_SPINCOUNT", "0"}}, {}},
        {{{"OMP_NUM_THREADS", ""}}, {}},
    };
    for (const auto& [env, added] : cases) {
        const auto lookup = [&env = env](const char* name) -> const char* {
            const auto at = env.find(name);
            return at == env.end() ? nullptr : at->second.c_str();
        };
        EXPECT_EQ(defaultThreadVariables(lookup), added) << env.size();
    }
}

// The cores no other runnable task holds, at least one; all of them when the
// load is not known.
TEST(ThreadDefaults, TheThreadsAreTheCoresLeftByOtherWork)
{
    const int cases[][3] = {{8, 0, 8}, {8, 3, 5}, {8, 7, 1}, {8, 8, 1}, {8, 40, 1}, {8, -1, 8}, {1, 0, 1}, {0, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(layerflow::threadsForLoad(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

// The program `layerflow` without its argument (it stops at once) under
// `env` (words of env(1): -u NAME or NAME=value) with the runtime showing
// its settings: what it wrote on both outputs.
std::string runtimeSettings(const std::string& env)
{
    const std::string cmd = "env -u OMP_NUM_THREADS -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT OMP_DISPLAY_ENV=verbose " +
                            env + " '" + lftest::kLayerflow + "' 2>&1";
    std::string text;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return text;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
    ::pclose(p);
    return text;
}

// The runtime's display of one setting, as many times as it shows it (once
// per start of the program).
std::vector<std::string> shown(const std::string& text, const std::string& name)
{
    std::vector<std::string> values;
    const std::string key = "  " + name + " = '";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        values.push_back(text.substr(from, text.find('\'', from) - from));
    }
    return values;
}

TEST(ThreadDefaults, TheProgramsRuntimeTakesTheDefaultAndKeepsWhatTheUserSet)
{
    // None set: the program starts again, and the runtime of that start
    // spins as long as the default says.
    const std::string fresh = runtimeSettings("");
    ASSERT_EQ(shown(fresh, "GOMP_SPINCOUNT").size(), 2u) << fresh;
    EXPECT_EQ(shown(fresh, "GOMP_SPINCOUNT")[1], kDefaultSpinCount);
    EXPECT_NE(fresh.find(" Input File not specified."), std::string::npos) << fresh;

    // Any one set: one start, the user's settings as they are.
    const std::string active = runtimeSettings("OMP_WAIT_POLICY=active");
    EXPECT_EQ(shown(active, "OMP_WAIT_POLICY"), std::vector<std::string>{"ACTIVE"}) << active;
    const std::string three = runtimeSettings("OMP_NUM_THREADS=3");
    EXPECT_EQ(shown(three, "OMP_NUM_THREADS"), std::vector<std::string>{"3"}) << three;
    EXPECT_EQ(shown(three, "GOMP_SPINCOUNT").size(), 1u) << three;
    EXPECT_NE(shown(three, "GOMP_SPINCOUNT"), std::vector<std::string>{kDefaultSpinCount}) << three;
    const std::string spin = runtimeSettings("GOMP_SPINCOUNT=123");
    EXPECT_EQ(shown(spin, "GOMP_SPINCOUNT"), std::vector<std::string>{"123"}) << spin;
}

} // namespace
