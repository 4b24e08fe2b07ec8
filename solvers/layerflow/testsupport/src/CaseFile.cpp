/*
 * Gives each test its own scratch folder and writes input files into it through a CalcFile: single
 * values, a one-entry tide table and two small triangle meshes. writeCase creates the file, lets
 * the caller's callback fill it with these helpers, closes it and returns the path, which OpenCase
 * can then open again through the Fortran-style interface.
 */
#include "layerflow/testsupport/CaseFile.h"

#include <umbolib/umbolib.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace lftest {

fs::path testFolder()
{
    // Must run inside a test: googletest has no current test info outside one, and the pointer is
    // used unchecked.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        // Names of parameterised tests contain slashes, which would otherwise split the folder
        // name into nested folders.
        if (c == '/') c = '_';
    }
    const fs::path dir = fs::temp_directory_path() / ("layerflow_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void integer(CalcFile& f, const std::string& key, int v) { f.writeInteger(Scope::top(), key, v); }

void real(CalcFile& f, const std::string& key, double v) { f.writeReal(Scope::top(), key, v); }

void writeOneTide(CalcFile& f, const Scope& group, double periodHours, double amplitude)
{
    f.writeInteger(group, "TIDE_COUNT", 1);
    f.writeFunctional(group, "TIDAL_C",
                      {{"TIDE_NO", {1}},
                       {"T_PERIOD", {periodHours}},
                       {"AMPLITUDE", {amplitude}},
                       {"PHASE_S", {0.0}},
                       {"PHASE_N", {0.0}},
                       {"AVRG_WELE", {0.0}}});
}

void writeStripMesh(CalcFile& f, int nodesPerRow)
{
    std::vector<double> x, y;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < nodesPerRow; ++i) {
            x.push_back(i);
            y.push_back(row);
        }
    }
    std::vector<int> tri;
    for (int i = 1; i < nodesPerRow; ++i) {
        // Node numbers start at 1. With three nodes per row, i = 1 gives a = 1, b = 2, c = 5, d =
        // 4, hence triangles 1 2 5 and 1 5 4.
        const int a = i, b = i + 1, c = nodesPerRow + i + 1, d = nodesPerRow + i;
        tri.insert(tri.end(), {a, b, c, a, c, d});
    }
    f.writeUnstructuredGrid2d(x, y, tri);
}

void writeSquareMesh(CalcFile& f)
{
    std::vector<double> x, y;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            x.push_back(10.0 * i);
            y.push_back(10.0 * j);
        }
    }
    std::vector<int> tri;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const int a = 1 + i + 3 * j, b = a + 1, c = a + 4, d = a + 3;
            tri.insert(tri.end(), {a, b, c, a, c, d});
        }
    }
    f.writeUnstructuredGrid2d(x, y, tri);
}

std::string writeCase(const fs::path& path, const Build& build)
{
    CalcFile f(path.string(), OpenMode::Create);
    if (build) build(f);
    f.close();
    return path.string();
}

OpenCase::OpenCase(const fs::path& path)
{
    // The interface takes its arguments by address, so the mode needs a variable; the length of
    // the path follows by value at the end.
    const int mode = UMBO_MODE_MODIFY;
    const std::string p = path.string();
    CG_UMBO_OPEN_F2C(p.c_str(), &mode, &fid, &ier, static_cast<int>(p.size()));
    EXPECT_EQ(ier, 0) << p;
}

OpenCase::~OpenCase()
{
    int e = 0;
    CG_UMBO_CLOSE_F2C(&fid, &e);
}

} // namespace lftest
