#pragma once

// Test helpers: calculation files made with the umbolib writer, meshes from
// the triangulation engine, survey text files, and the output of a run that
// ends with a fatal stop.

#include <layerflow/Conditions.h>
#include <layerflow/Constants.h>

#include <solver/Cp932.h>
#include <solver/FArray.h>
#include <solver/Stop.h>
#include <solver/TextFile.h>

#include <triangle.h>
#include <umbolib/CalcFile.h>
#include <umbolib/umbolib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace lfsurvey {

namespace fs = std::filesystem;

// A fresh folder per test.
inline fs::path testFolder()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir =
        fs::path(testing::TempDir()) / "lfsurvey" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A mesh: 1-based node coordinates and triangles.
struct Mesh {
    std::vector<double> x, y;   // node n at index n - 1
    std::vector<int> triangles; // three 1-based node numbers per triangle
    int nnode() const { return static_cast<int>(x.size()); }
};

// Meshes the polygon (closed, counter-clockwise) with triangles of at most
// maxArea by the triangulation engine.
inline Mesh meshPolygon(const std::vector<std::pair<double, double>>& outline, double maxArea)
{
    std::vector<double> pts;
    std::vector<int> segs;
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        pts.push_back(outline[static_cast<std::size_t>(i)].first);
        pts.push_back(outline[static_cast<std::size_t>(i)].second);
        segs.push_back(i);
        segs.push_back((i + 1) % n);
    }
    triangleio_t in;
    std::memset(&in, 0, sizeof(in));
    in.pointlist = pts.data();
    in.numberofpoints = n;
    in.segmentlist = segs.data();
    in.numberofsegments = n;
    triangle_context* ctx = triangle_context_create();
    const std::string switches = "pzQq30a" + std::to_string(maxArea);
    triangle_context_options(ctx, switches.c_str());
    Mesh m;
    if (triangle_mesh_create(ctx, &in) == TRI_OK) {
        triangleio_t out;
        std::memset(&out, 0, sizeof(out));
        triangle_mesh_copy(ctx, &out, 0, 0);
        for (int i = 0; i < out.numberofpoints; ++i) {
            m.x.push_back(out.pointlist[2 * i]);
            m.y.push_back(out.pointlist[2 * i + 1]);
        }
        for (int i = 0; i < 3 * out.numberoftriangles; ++i) m.triangles.push_back(out.trianglelist[i] + 1);
        for (void* p : {(void*)out.pointlist, (void*)out.trianglelist, (void*)out.segmentlist,
                        (void*)out.segmentmarkerlist, (void*)out.pointmarkerlist})
            triangle_free(p);
    }
    triangle_context_destroy(ctx);
    return m;
}

// The calculation file opened through the solver entry points.
class OpenCase {
public:
    explicit OpenCase(const fs::path& path)
    {
        const int mode = UMBO_MODE_MODIFY;
        const std::string p = path.string();
        CG_UMBO_OPEN_F2C(p.c_str(), &mode, &fid_, &ier_, static_cast<int>(p.size()));
        EXPECT_EQ(ier_, 0) << p;
    }
    ~OpenCase()
    {
        int e = 0;
        CG_UMBO_CLOSE_F2C(&fid_, &e);
    }
    int fid() const { return fid_; }
    int& ier() { return ier_; }

private:
    int fid_ = 0;
    int ier_ = 0;
};

inline solver::FArray<double, 1> reals(const std::vector<double>& v)
{
    solver::FArray<double, 1> a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
    return a;
}

inline solver::FArray<std::int32_t, 1> ints(const std::vector<int>& v)
{
    solver::FArray<std::int32_t, 1> a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
    return a;
}

// Resets the global conditions and the constants block.
inline void resetGlobals()
{
    layerflow::resetConditions();
    layerflow::setConstantsBlock(layerflow::constants());
}

// Runs body in a child process that must end with a fatal stop; returns
// what the child wrote to standard output.
inline std::string stopOutput(const std::function<void()>& body)
{
    static int count = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const fs::path out = fs::path(testing::TempDir()) / ("lfsurvey-stop-" + std::string(info->test_suite_name()) + "." +
                                                         info->name() + "-" + std::to_string(++count) + ".out");
    EXPECT_EXIT(
        {
            if (!std::freopen(out.string().c_str(), "w", stdout)) std::abort();
            body();
        },
        testing::ExitedWithCode(solver::kFatalExitStatus), "");
    return readText(out);
}

// True when `output` (CP932 bytes) holds `utf8`.
inline bool holds(const std::string& output, const std::string& utf8)
{
    return output.find(solver::toCp932(utf8)) != std::string::npos;
}

} // namespace lfsurvey
