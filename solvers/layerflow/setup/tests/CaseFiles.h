#pragma once

// Calculation files for the set-up tests, written with the host-side API of
// umbolib: a small valid run that each case changes.

#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace lftest {

using umbolib::CalcFile;
using umbolib::Location;
using umbolib::Scope;

using Build = std::function<void(CalcFile&)>;

inline void integer(CalcFile& f, const std::string& key, int v) { f.writeInteger(Scope::top(), key, v); }
inline void real(CalcFile& f, const std::string& key, double v) { f.writeReal(Scope::top(), key, v); }

// A square of 2 x 2 cells, 9 nodes, 8 triangles (counter-clockwise).
inline void writeMesh(CalcFile& f)
{
    std::vector<double> x, y;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            x.push_back(10.0 * i);
            y.push_back(10.0 * j);
        }
    std::vector<int> tri;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int a = 1 + i + 3 * j, b = a + 1, c = a + 4, d = a + 3;
            tri.insert(tri.end(), {a, b, c, a, c, d});
        }
    f.writeUnstructuredGrid2d(x, y, tri);
}

constexpr int kNodes = 9;
constexpr int kElems = 8;

// Two layers, one hour of one-second steps, output every ten minutes, no
// print file, uniform Manning roughness, per-layer interface friction, no
// wind, constant layer densities.
inline void writeBase(CalcFile& f)
{
    writeMesh(f);
    f.writeString(Scope::top(), "TITLE", "set-up test");
    integer(f, "LYER_NUMBER", 2);
    integer(f, "ICON_01", 1);
    integer(f, "ICON_02", 1);
    real(f, "ROUGH_CONST_MN", 0.025);
    real(f, "START_TIME", 0.0);
    real(f, "DLETA_T", 1.0);
    real(f, "END_TIME", 3600.0);
    real(f, "UMBO_STR_TIME", 0.0);
    real(f, "UMBO_DLT_TIME", 600.0);
    real(f, "LATITUDE", 35.0);
    f.writeFunctional(Scope::top(), "LAY_DEP", {{"LAY_NM2", {1, 2}}, {"DEP_INT", {2.0, 3.0}}});
    f.writeFunctional(Scope::top(), "LAY_MNG", {{"LAY_NM4", {1}}, {"FRIC_MNG", {0.01}}});
    f.writeFunctional(Scope::top(), "LAY_ROU", {{"LAY_NM1", {1, 2}}, {"DEN_INT", {1000.0, 1020.0}}});
    f.writeGridAttribute("Elevation", Location::Node, std::vector<double>(kNodes, -5.0));
    f.writeGridAttribute("DEPTH_00", Location::Node, std::vector<double>(kNodes, 5.0));
}

// Per-test folder under the system temporary folder.
class CaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() / ("lfsetup_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes case.cgn: the base run, then `build`.
    std::string makeCase(const Build& build, bool base = true)
    {
        const std::string p = path("case.cgn");
        CalcFile f(p, umbolib::OpenMode::Create);
        if (base) writeBase(f);
        if (build) build(f);
        f.close();
        return p;
    }

    std::filesystem::path dir_;
};

} // namespace lftest
