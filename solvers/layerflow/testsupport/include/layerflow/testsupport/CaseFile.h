#pragma once

// Calculation files for the layerflow tests, written with the host-side
// writer of umbolib, and the file opened again through the solver's entry
// points.

#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lftest {

namespace fs = std::filesystem;

using umbolib::CalcFile;
using umbolib::Columns;
using umbolib::Location;
using umbolib::OpenMode;
using umbolib::Scope;

using Build = std::function<void(CalcFile&)>;

// A fresh folder for the running test (emptied if it exists).
fs::path testFolder();

void writeText(const fs::path& path, const std::string& text);
std::string readText(const fs::path& path);

// Top-level keys.
void integer(CalcFile& f, const std::string& key, int v);
void real(CalcFile& f, const std::string& key, double v);

// One tidal constituent of an open boundary group (TIDE_COUNT 1): period in
// hours, amplitude in metres, no phases, mean level 0.
void writeOneTide(CalcFile& f, const Scope& group, double periodHours, double amplitude);

// A strip of two rows of nodesPerRow nodes one metre apart, with two
// counter-clockwise triangles per cell.
void writeStripMesh(CalcFile& f, int nodesPerRow);

// A square of 2 x 2 cells of 10 m: 9 nodes, 8 triangles (counter-clockwise).
void writeSquareMesh(CalcFile& f);
constexpr int kSquareNodes = 9;
constexpr int kSquareElems = 8;

// Writes a new calculation file at `path`; `build` writes its grid and
// conditions.
std::string writeCase(const fs::path& path, const Build& build);

// A folder per test, removed afterwards.
class CaseTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testFolder(); }
    void TearDown() override
    {
        if (!std::getenv("LF_KEEP_CASES")) fs::remove_all(dir_);
    }

    std::string path(const std::string& name = "case.cgn") const { return (dir_ / name).string(); }

    // A new calculation file in the test's folder, written by `build`.
    std::string makeCase(const Build& build, const std::string& name = "case.cgn")
    {
        return writeCase(dir_ / name, build);
    }

    // The same on a strip mesh of two rows of nodesPerRow nodes.
    std::string makeStripCase(int nodesPerRow, const Build& fill, const std::string& name = "case.cgn")
    {
        return makeCase(
            [&](CalcFile& f) {
                writeStripMesh(f, nodesPerRow);
                if (fill) fill(f);
            },
            name);
    }

    fs::path dir_;
};

// The calculation file opened through the solver entry points (modify
// mode), closed at the end of the scope.
class OpenCase {
public:
    explicit OpenCase(const fs::path& path);
    ~OpenCase();
    OpenCase(const OpenCase&) = delete;
    OpenCase& operator=(const OpenCase&) = delete;

    int fid = 0;
    int ier = 0;
};

} // namespace lftest
