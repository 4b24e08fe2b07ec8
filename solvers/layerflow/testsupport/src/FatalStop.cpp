/*
 * Runs code that should end the process in a forked child, so the test itself survives, and
 * returns what the child wrote to standard output. The helpers below build and search that output
 * as CP932 bytes.
 */
#include "layerflow/testsupport/FatalStop.h"

#include "layerflow/testsupport/CaseFile.h"

#include <solver/Cp932.h>
#include <solver/Stop.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lftest {

std::string expectFatalStop(const std::function<void()>& body)
{
    static int count = 0;
    const fs::path out = fs::temp_directory_path() /
                         ("layerflow_stop_" + std::to_string(::getpid()) + "_" + std::to_string(++count) + ".out");
    // Text still buffered here would be copied into the child and written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(out.string().c_str(), "wb", stdout)) std::_Exit(100);
        body();
        std::fflush(nullptr);
        // A body that returns ends the child at once, without running the exit handlers inherited
        // from the test program.
        std::_Exit(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st)) << "the run ended by a signal";
    if (WIFEXITED(st)) {
        EXPECT_EQ(WEXITSTATUS(st), solver::kFatalExitStatus) << "exit status of the run";
    }
    std::string output = readText(out);
    fs::remove(out);
    return output;
}

std::string stopLines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += solver::toCp932(l) + "\n";
    return s;
}

bool holds(const std::string& output, const std::string& utf8)
{
    return output.find(solver::toCp932(utf8)) != std::string::npos;
}

} // namespace lftest
