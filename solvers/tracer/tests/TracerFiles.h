#pragma once

// Calculation files for the tracer_solver tests: a temporary folder per
// test, case texts for umbo_casebuilder (structured grids, cell attributes,
// stored flow solutions, conditions) and runs of the programs.

#include <tracer/Routines.h>
#include <umbolib/umbolib.h>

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

    // cgnscheck (when installed) accepts the file without errors.
    void expectCgnsCheckClean(const std::string& name)
    {
        if (UMBO_CGNSCHECK[0] == '\0') return;
        const RunResult check = runIn(dir_.string(), shq(UMBO_CGNSCHECK) + " " + shq(name), true);
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << check.output;
    }

    RunResult runSolver(const std::vector<std::string>& args)
    {
        std::string cmd = shq(kTracerSolver);
        for (const auto& a : args) cmd += " " + shq(a);
        return runIn(dir_.string(), cmd);
    }

    std::filesystem::path dir_;
};

using tracer::Model;

// Routines driven directly on files opened in the test.
class ModelFilesTest : public TracerFilesTest {
protected:
    // Opens a file built from the case text; closed at the end of the test.
    int open(const std::string& name, const std::string& caseText, int mode = UMBO_MODE_READ)
    {
        build(name, caseText);
        int fid = 0, ier = 0;
        const std::string path = file(name);
        CG_UMBO_OPEN_F2C(path.data(), &mode, &fid, &ier, static_cast<int>(path.size()));
        EXPECT_EQ(ier, 0);
        fids_.push_back(fid);
        return fid;
    }
    void TearDown() override
    {
        removeFiles();
        TracerFilesTest::TearDown();
    }
    // Closes the files opened so far, so that a table row can build anew.
    void removeFiles()
    {
        for (int fid : fids_) {
            int ier = 0;
            CG_UMBO_CLOSE_F2C(&fid, &ier);
        }
        fids_.clear();
    }

    // Grid of ni x nj nodes (x = (i-1)a + (j-1)c, y = (j-1)b) in both files.
    void readGrid(Model& m, int ni, int nj, double a, double b, double c, double iniVel = 0.0,
                  const std::string& extra = "")
    {
        const std::string grid = gridText(ni, nj, a, b, c);
        const int flow = open("flow.cgn", grid + extra);
        const int project = open("project.cgn", grid + extra);
        flow_ = flow;
        tracer::READ_TRACER_GRID(m, flow, project, iniVelXi_, iniVel);
    }

    // A whole start-up on an ni x nj grid of a x b rectangles: the keys
    // (case lines) in the project file, one flow solution in the flow file.
    void setUpModel(Model& m, int ni, int nj, double a, double b, const std::string& keys, const std::string& solution,
                    double ddt, int j_flow = 0, double iniVel = 0.0, double iniDepth = 0.0)
    {
        const std::string grid = gridText(ni, nj, a, b);
        const int flow = open("flow.cgn", grid + solution);
        const int project = open("project.cgn", grid + keys);
        flow_ = flow;
        tracer::READ_TRACER_CONDITIONS(m, project, ddt);
        tracer::READ_TRACER_GRID(m, flow, project, iniVelXi_, iniVel);
        tracer::INIT_CLONES_VEGE_GRAVEL(m, project);
        tracer::INIT_FLOW_INPUT(m, flow, 0);
        tracer::READ_FLOW_STEP(m, 1, flow, j_flow, iniVelXi_, iniDepth);
    }

    std::vector<int> fids_;
    int flow_ = 0;
    double iniVelXi_ = 0.0;
};

} // namespace tracertest
