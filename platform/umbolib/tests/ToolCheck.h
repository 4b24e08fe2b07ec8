#ifndef UMBOLIB_TESTS_TOOLCHECK_H
#define UMBOLIB_TESTS_TOOLCHECK_H

// Checks of written files with outside tools: cgnscheck and VTK's CGNS
// reader (through tests/vtk_check.py). A tool that is not installed is
// skipped. Needs UMBO_CGNSCHECK and UMBO_VTK_PYTHON defined by the build.

#include "TestUtil.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

inline const std::string kData = KELPA_TEST_DATA_DIR;

inline std::string shq(const std::string& s) { return "'" + s + "'"; }

class ToolCheckTest : public TempDirTest {
protected:
    // Runs a shell command; returns its exit code, its output in *output.
    int run(const std::string& cmd, std::string* output = nullptr)
    {
        std::string outFile = file("out.txt");
        int rc = std::system((cmd + " > " + shq(outFile) + " 2>&1").c_str());
        if (output) {
            std::ifstream in(outFile);
            std::stringstream ss;
            ss << in.rdbuf();
            *output = ss.str();
        }
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    void expectCgnsCheckClean(const std::string& path)
    {
        std::string checker = UMBO_CGNSCHECK;
        if (checker.empty()) return;
        std::string out;
        EXPECT_EQ(run(shq(checker) + " " + shq(path), &out), 0) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }

    void expectVtkLoads(const std::string& path, int steps, const std::string& arrays)
    {
        std::string python = UMBO_VTK_PYTHON;
        if (python.empty()) return;
        std::string out;
        EXPECT_EQ(run(shq(python) + " " + shq(kData + "/../vtk_check.py") + " " + shq(path) + " " +
                          std::to_string(steps) + " " + arrays,
                      &out),
                  0)
            << out;
    }
};

#endif
