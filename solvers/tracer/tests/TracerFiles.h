#pragma once

// Calculation files for the tracer_solver tests: a temporary folder per
// test, case texts for umbo_casebuilder (structured grids, cell attributes,
// stored flow solutions, conditions) and runs of the programs.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tracertest {

inline const std::string kCaseBuilder = KELPA_BINARY_DIR "/bin/umbo_casebuilder";
inline const std::string kTracerSolver = KELPA_BINARY_DIR "/bin/tracer_solver";

inline std::string shq(const std::string& s) { return "'" + s + "'"; }

struct RunResult {
    std::string output;
    int status = -1;
};

// Runs a shell command in `dir`; standard output (and standard error when
// asked) is returned with the exit status.
inline RunResult runIn(const std::string& dir, const std::string& cmd, bool withStderr = false)
{
    RunResult r;
    const std::string full = "cd " + shq(dir) + " && " + cmd + (withStderr ? " 2>&1" : " 2>/dev/null");
    std::FILE* p = ::popen(full.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Node coordinates x = (i-1)a + (j-1)c, y = (j-1)b, i fastest.
inline std::string gridText(int ni, int nj, double a, double b, double c = 0.0)
{
    std::ostringstream s;
    s.precision(17);
    s << "grid2d " << ni << " " << nj << "\n";
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < ni; ++i) s << "  " << (i * a + j * c) << " " << (j * b) << "\n";
    return s.str();
}

// One node field with the value f(i, j) (1-based), i fastest.
inline std::string nodeText(const std::string& name, int ni, int nj, const std::function<double(int, int)>& f)
{
    std::ostringstream s;
    s.precision(17);
    s << "  node \"" << name << "\"\n";
    for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i) s << "    " << f(i, j) << "\n";
    return s.str();
}

inline std::string constNode(const std::string& name, int ni, int nj, double v)
{
    return nodeText(name, ni, nj, [v](int, int) { return v; });
}

// A cell attribute with the value f(i, j) (1-based cells), i fastest.
inline std::string cellAttribute(const std::string& name, int ni, int nj, const std::function<int(int, int)>& f)
{
    std::ostringstream s;
    s << "cell-attribute integer " << name << "\n";
    for (int j = 1; j < nj; ++j)
        for (int i = 1; i < ni; ++i) s << "  " << f(i, j) << "\n";
    return s.str();
}

// A stored solution with depth, bed elevation and a uniform velocity.
inline std::string flowSolution(double time, int ni, int nj, double depth, double u, double v,
                                const std::string& depthName = "Depth", const std::string& velocityName = "Velocity")
{
    std::ostringstream s;
    s.precision(17);
    s << "solution " << time << "\n"
      << constNode(depthName, ni, nj, depth) << constNode("Elevation", ni, nj, 0.0)
      << constNode(velocityName + "X", ni, nj, u) << constNode(velocityName + "Y", ni, nj, v) << "end\n";
    return s.str();
}

class TracerFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        dir_ = std::filesystem::temp_directory_path() / ("tracer_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // Builds `calcName` from the case text with umbo_casebuilder.
    void build(const std::string& calcName, const std::string& caseText)
    {
        const std::string caseFile = file(calcName + ".txt");
        std::ofstream(caseFile) << caseText;
        const RunResult r =
            runIn(dir_.string(), shq(kCaseBuilder) + " --force " + shq(caseFile) + " " + shq(file(calcName)), true);
        ASSERT_EQ(r.status, 0) << r.output;
    }

    RunResult runSolver(const std::vector<std::string>& args)
    {
        std::string cmd = shq(kTracerSolver);
        for (const auto& a : args) cmd += " " + shq(a);
        return runIn(dir_.string(), cmd);
    }

    std::filesystem::path dir_;
};

} // namespace tracertest
