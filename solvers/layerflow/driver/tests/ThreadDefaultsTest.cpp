// The default thread set-up of the programs: added only when the user has
// set none of the thread variables, read by the OpenMP runtime of the
// program (its own display of its settings), the threads the cores that
// other work leaves, and what the user set kept.
#include "layerflow/core/ThreadDefaults.h"

#include "layerflow/testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

using layerflow::kDefaultSpinCount;
using Added = std::vector<std::pair<std::string, std::string>>;

// The default set-up comes when the user set none of the thread variables
// to a value the runtime can use; a value it cannot use is left out (with
// its line), one it can use stays and keeps the default away.
TEST(ThreadDefaults, AddedOnlyWhenTheUserSetNoUsableThreadVariable)
{
    const Added spin = {{"GOMP_SPINCOUNT", kDefaultSpinCount}, {layerflow::kThreadDefaultMark, "1"}};
    struct Case {
        std::map<std::string, std::string> env;
        Added added;
        std::vector<std::string> leftOut;
    };
    const Case cases[] = {
        {{}, spin, {}},
        {{{"OMP_SCHEDULE", "static"}, {"OMP_PROC_BIND", "true"}}, spin, {}},
        {{{"OMP_NUM_THREADS", "4"}}, {}, {}},
        {{{"OMP_NUM_THREADS", " 4,2 "}}, {}, {}},
        {{{"OMP_NUM_THREADS", "1000"}}, {}, {}},
        {{{"OMP_WAIT_POLICY", "active"}}, {}, {}},
        {{{"OMP_WAIT_POLICY", "PASSIVE"}}, {}, {}},
        {{{"GOMP_SPINCOUNT", "0"}}, {}, {}},
        {{{"GOMP_SPINCOUNT", "10k"}}, {}, {}},
        {{{"GOMP_SPINCOUNT", "infinite"}}, {}, {}},
        {{{"OMP_NUM_THREADS", ""}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_NUM_THREADS", "0"}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_NUM_THREADS", "-1"}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_NUM_THREADS", "abc"}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_NUM_THREADS", "4,0"}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_NUM_THREADS", "1001"}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_NUM_THREADS", "100000"}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_NUM_THREADS", "99999999999999999999"}}, spin, {"OMP_NUM_THREADS"}},
        {{{"OMP_WAIT_POLICY", "sometimes"}}, spin, {"OMP_WAIT_POLICY"}},
        {{{"GOMP_SPINCOUNT", "many"}}, spin, {"GOMP_SPINCOUNT"}},
        {{{"OMP_WAIT_POLICY", "passive"}, {"OMP_NUM_THREADS", "abc"}}, {}, {"OMP_NUM_THREADS"}},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& [key, value] : c.env) name += key + "=\"" + value + "\" ";
        SCOPED_TRACE(name);
        const auto lookup = [&env = c.env](const char* key) -> const char* {
            const auto at = env.find(key);
            return at == env.end() ? nullptr : at->second.c_str();
        };
        const layerflow::ThreadSetUp setUp = layerflow::threadSetUp(lookup, 1000);
        EXPECT_EQ(setUp.added, c.added);
        std::vector<std::string> leftOut;
        for (const auto& [key, line] : setUp.leftOut) {
            leftOut.push_back(key);
            EXPECT_EQ(line.rfind(" Thread variable " + key + "=\"" + c.env.at(key) + "\": ", 0), 0u) << line;
            EXPECT_NE(line.find("; it is left out."), std::string::npos) << line;
        }
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

// The user's process limit bounds the threads the system can start: with it
// lowered to 3 the count is 3, with it at 0 the count is still one.
TEST(ThreadDefaults, TheUsersProcessLimitBoundsTheStartableThreads)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NPROC, &saved), 0);
    for (const rlim_t limit : {rlim_t{3}, rlim_t{0}}) {
        if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit) continue;
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &lowered), 0);
        const long startable = layerflow::startableThreads();
        ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &saved), 0);
        EXPECT_EQ(startable, std::max(1L, static_cast<long>(limit))) << limit;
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

    // A value the runtime cannot use: its line, then the new start of the
    // default set-up without it.
    for (const std::string value : {"0", "-1", "abc", "", "100000"}) {
        const std::string text = runtimeSettings("OMP_NUM_THREADS='" + value + "'");
        SCOPED_TRACE(value);
        EXPECT_NE(text.find(" Thread variable OMP_NUM_THREADS=\"" + value + "\": "), std::string::npos) << text;
        ASSERT_EQ(shown(text, "GOMP_SPINCOUNT").size(), 2u) << text;
        EXPECT_EQ(shown(text, "GOMP_SPINCOUNT")[1], kDefaultSpinCount);
        EXPECT_NE(text.find(" Input File not specified."), std::string::npos) << text;
    }
}

} // namespace
