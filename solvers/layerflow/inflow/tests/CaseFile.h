#pragma once

// Small calculation files for the reader tests, and a way to run a reader
// that may stop the run in a child process and see what it printed.

#include <gtest/gtest.h>

#include <solver/Cp932.h>
#include <solver/Stop.h>
#include <umbolib/CalcFile.h>
#include <umbolib/umbolib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace lftest {

using umbolib::CalcFile;
using umbolib::Columns;
using umbolib::Location;
using umbolib::OpenMode;
using umbolib::Scope;

// A folder per test, removed afterwards.
class CaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / ("lfinflow_" + std::string(info->test_suite_name()) + "_" +
                                                         info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name = "case.cgn") const { return (dir_ / name).string(); }

    // A new calculation file with a strip of n nodes (two rows) and its
    // triangles; `fill` writes the conditions.
    std::string makeCase(int nodesPerRow, const std::function<void(CalcFile&)>& fill,
                         const std::string& name = "case.cgn")
    {
        const std::string p = path(name);
        CalcFile f(p, OpenMode::Create);
        std::vector<double> x, y;
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < nodesPerRow; ++i) {
                x.push_back(i);
                y.push_back(row);
            }
        }
        std::vector<int> tri;
        for (int i = 1; i < nodesPerRow; ++i) {
            const int a = i, b = i + 1, c = nodesPerRow + i + 1, d = nodesPerRow + i;
            tri.insert(tri.end(), {a, b, c, a, c, d});
        }
        f.writeUnstructuredGrid2d(x, y, tri);
        fill(f);
        f.close();
        return p;
    }

    std::filesystem::path dir_;
};

// The calculation file opened through the solver entry points.
class OpenCase {
public:
    explicit OpenCase(const std::string& path)
    {
        const int mode = UMBO_MODE_MODIFY;
        CG_UMBO_OPEN_F2C(path.c_str(), &mode, &fid, &ier, static_cast<int>(path.size()));
        EXPECT_EQ(ier, 0) << path;
    }
    ~OpenCase()
    {
        int e = 0;
        CG_UMBO_CLOSE_F2C(&fid, &e);
    }
    int fid = 0;
    int ier = 0;
};

// What a child run printed and how it ended.
struct ChildRun {
    int status = -1;    // exit status, -1 when it did not exit
    std::string output; // standard output, as bytes
};

// Runs body in a child process with standard output caught in a file.
inline ChildRun runInChild(const std::string& outFile, const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(outFile.c_str(), "wb", stdout)) std::_Exit(100);
        body();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    ChildRun run;
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) run.status = WEXITSTATUS(st);
    std::ifstream in(outFile, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The bytes a fatal stop writes for these lines (UTF-8 in the test).
inline std::string stopOutput(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += solver::toCp932(l) + "\n";
    return s;
}

} // namespace lftest
