/*
 * Drives tinshrink_main end to end through real files, and StatusContainerGui from two threads.
 * The thinning tests write a generated grid into a folder of their own, run the program, read the
 * binary result back and compare it with the input by plan area, facet count and vertical
 * distance. The failure tests look at the return code, the last status report and the files left
 * behind. Distance limits carry an extra 1e-6, because binary STL stores coordinates as floats.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "StlTestSupport.h"
#include "tinshrink/StatusContainerGui.h"
#include "tinshrink/tinshrink.h"

namespace fs = std::filesystem;
using stltest::Facet;

namespace {

struct Report {
    std::string text1;
    std::string text2;
    int percentage;
};

// Keeps the reports in the order they arrive. There is no lock, so it suits only reports that come
// from one thread at a time.
class RecordingStatus : public StatusContainerI {
public:
    void setStatus(const std::string& text1, const std::string& text2, int percentage) override
    {
        reports.push_back({text1, text2, percentage});
    }
    std::vector<Report> reports;
};

class TinShrinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named after the running test, so that different tests of this fixture can run side by
        // side in separate processes.
        m_dir = fs::temp_directory_path() /
                ("tinshrink-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run left, since TearDown would not have run then.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // Files in the work folder other than the given ones.
    std::vector<std::string> strayFiles(const std::vector<std::string>& known) const
    {
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            // Names must match in full, so a leftover "out.stl.<pid>.part" counts as stray
            // although "out.stl" is known.
            if (std::find(known.begin(), known.end(), name) == known.end()) stray.push_back(name);
        }
        return stray;
    }

    fs::path m_dir;
};

// A valley: two planes of slope 0.05 that meet along x = 50, on a 10 m grid.
std::vector<Facet> valley()
{
    // Heights fall from 2.5 at x = 0 to 0 at the fold and rise to 2.5 again at x = 100.
    return stltest::gridFacets(10, 10, 10, [](double x, double) { return 0.05 * std::fabs(x - 50); });
}

// Counts the distinct points on the fold strictly between its ends, which belong to the outline.
// The untouched valley has nine, at y = 10 to 90. Each point occurs once per facet that uses it,
// hence the sort and unique.
int interiorValleyPoints(const std::vector<Facet>& facets)
{
    std::vector<double> ys;
    for (const Facet& f : facets) {
        for (const auto& v : f.v) {
            if (std::fabs(v[0] - 50) < 1e-6 && v[1] > 1e-6 && v[1] < 100 - 1e-6) ys.push_back(v[1]);
        }
    }
    std::sort(ys.begin(), ys.end());
    return static_cast<int>(std::unique(ys.begin(), ys.end()) - ys.begin());
}

} // namespace

TEST_F(TinShrinkTest, KeepsFootprintWithHolesAndBoundsTheVerticalError)
{
    // Hills with a hole and a missing corner.
    const std::vector<Facet> input = stltest::gridFacets(
        40, 40, 2.5, [](double x, double y) { return 3 * std::sin(x / 9) * std::cos(y / 13) + 0.01 * x; },
        [](double x, double y) { return !(x > 30 && x < 60 && y > 30 && y < 60) && !(x > 80 && y > 80); });
    stltest::writeAsciiStl(path("in.stl"), input);

    for (double threshold : {0.05, 0.3}) {
        SCOPED_TRACE(threshold);
        ASSERT_EQ(TINSHRINK_OK, tinshrink_main(path("in.stl"), path("out.stl"), 1, 1, 0, threshold, 5, 135, nullptr));
        const std::vector<Facet> output = stltest::readBinaryStl(path("out.stl"));
        ASSERT_FALSE(output.empty());
        double inputArea = 0;
        double outputArea = 0;
        for (const Facet& f : input) inputArea += stltest::planArea(f);
        for (const Facet& f : output) outputArea += stltest::planArea(f);
        // A filled hole or a cut corner would change the total area. The plan coordinates are
        // multiples of 2.5, which floats hold exactly, so the tight tolerance is fair.
        EXPECT_NEAR(outputArea, inputArea, 1e-9 * inputArea);
        // The probe is built on the output and asked at the input's corners, as the bound applies
        // to the vertices that were left out.
        EXPECT_LE(stltest::SurfaceProbe(output).largestError(input), threshold + 1e-6);
        EXPECT_LT(output.size(), input.size());
    }
}

TEST_F(TinShrinkTest, ContourSpacingBoundsTheErrorWhenThresholdOneIsOff)
{
    const std::vector<Facet> input =
        stltest::gridFacets(30, 30, 3, [](double x, double y) { return 4 * std::sin(x / 11) + 2 * std::cos(y / 7); });
    stltest::writeAsciiStl(path("in.stl"), input);
    // Interval 1.5 in 3 sub-divisions: 0.5 m.
    ASSERT_EQ(TINSHRINK_OK, tinshrink_main(path("in.stl"), path("out.stl"), 1.5, 3, 0, -1, -1, -1, nullptr));
    const std::vector<Facet> output = stltest::readBinaryStl(path("out.stl"));
    const double error = stltest::SurfaceProbe(output).largestError(input);
    EXPECT_LE(error, 0.5 + 1e-6);
    // Guards the other direction: a run that used a much tighter bound than 0.5 would pass the
    // check above but fail here.
    EXPECT_GT(error, 0.25); // thinned as far as the bound allows
}

TEST_F(TinShrinkTest, FoldsSharperThanTheAngleBecomeFeatureLines)
{
    // The valley folds to 174.3 degrees along a line 100 m long between
    // facets of 50 m2; a 5 m error bound alone would keep none of its points.
    stltest::writeAsciiStl(path("in.stl"), valley());
    // With the fold at 174.3 degrees, a threshold of 175 finds it, while 170 and the negative one
    // do not. Its 100 m pass a line length of 50 but not 200, and its 50 m2 facets pass a minimum
    // area of 40 but not 60. A fold that is found keeps all nine points, otherwise none stay.
    const struct {
        double minimumArea;
        double lineLength;
        double angle;
        int kept;
    } cases[] = {
        {0, -1, 175, 9},  {0, -1, -1, 0},   {0, -1, 170, 0},  {0, 50, 175, 9},
        {0, 200, 175, 0}, {40, -1, 175, 9}, {60, -1, 175, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimumArea << " " << c.lineLength << " " << c.angle);
        // The bound of 5 exceeds the valley's whole relief of 2.5, so no point is inserted for its
        // distance and any that stay come from the feature line.
        ASSERT_EQ(TINSHRINK_OK, tinshrink_main(path("in.stl"), path("out.stl"), 1, 1, c.minimumArea, 5, c.lineLength,
                                               c.angle, nullptr));
        EXPECT_EQ(c.kept, interiorValleyPoints(stltest::readBinaryStl(path("out.stl"))));
    }
}

TEST_F(TinShrinkTest, FailuresReturnTheirCodeNameTheCauseAndLeaveNoOutput)
{
    stltest::writeAsciiStl(path("in.stl"), valley());
    // Breaks off inside a vertex, after two of its three coordinates.
    std::ofstream(path("damaged.stl")) << "solid x\nfacet normal 0 0 1\nouter loop\nvertex 1 2\n";
    // Each row has one fault and is otherwise valid, so the code and the named text can only stem
    // from that fault.
    const struct {
        std::string input;
        std::string output;
        double interval;
        int subdivision;
        double threshold1;
        int code;
        std::string named;
    } cases[] = {
        {"missing.stl", "out.stl", 1, 1, 0.2, TINSHRINK_INPUT_ERROR, "missing.stl"},
        {"damaged.stl", "out.stl", 1, 1, 0.2, TINSHRINK_INPUT_ERROR, "damaged.stl"},
        {"in.stl", "out.stl", 0, 1, 0.2, TINSHRINK_VALUE_ERROR, "INTERVAL 0"},
        {"in.stl", "out.stl", -2, 1, 0.2, TINSHRINK_VALUE_ERROR, "INTERVAL -2"},
        {"in.stl", "out.stl", 1, 0, 0.2, TINSHRINK_VALUE_ERROR, "SUBDIV 0"},
        {"in.stl", "out.stl", 1, 1, NAN, TINSHRINK_VALUE_ERROR, "DISTANCE_THRE1"},
        {"in.stl", "no-such-folder/out.stl", 1, 1, 0.2, TINSHRINK_OUTPUT_ERROR, "no-such-folder/out.stl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Planted before each run, since a run refused for its values must clear an old result as
        // well.
        std::ofstream(path("out.stl")) << "stale result";
        RecordingStatus status;
        EXPECT_EQ(c.code, tinshrink_main(path(c.input), path(c.output), c.interval, c.subdivision, 0, c.threshold1, -1,
                                         -1, &status));
        ASSERT_FALSE(status.reports.empty());
        const Report& last = status.reports.back();
        // Searching backwards from position 0 can match only there, which makes this a test for
        // the prefix.
        EXPECT_EQ(0u, last.text1.rfind("Error: ", 0)) << last.text1;
        EXPECT_NE(std::string::npos, last.text2.find(c.named)) << last.text2;
        // The row with the missing folder writes elsewhere, so the planted file rightly stays;
        // that is also why out.stl is a known name below.
        if (c.output == "out.stl") {
            EXPECT_FALSE(fs::exists(path("out.stl")));
        }
        EXPECT_EQ(std::vector<std::string>(), strayFiles({"in.stl", "damaged.stl", "out.stl"}));
    }
}

TEST_F(TinShrinkTest, ProgressRunsFromZeroToHundredWithoutGoingBack)
{
    stltest::writeAsciiStl(path("in.stl"), valley());
    RecordingStatus status;
    ASSERT_EQ(TINSHRINK_OK, tinshrink_main(path("in.stl"), path("out.stl"), 1, 1, 0, 0.2, 5, 135, &status));
    ASSERT_GE(status.reports.size(), 3u);
    EXPECT_EQ(0, status.reports.front().percentage);
    EXPECT_EQ(100, status.reports.back().percentage);
    EXPECT_EQ("Finished", status.reports.back().text1);
    // Neighbouring reports may be equal, as a stage can report again at the same percentage.
    for (size_t i = 1; i < status.reports.size(); ++i) {
        EXPECT_LE(status.reports[i - 1].percentage, status.reports[i].percentage) << status.reports[i].text1;
    }
}

TEST_F(TinShrinkTest, OutputOverTheInputReplacesItWithTheResult)
{
    stltest::writeAsciiStl(path("in.stl"), valley());
    // One path serves as input and output, so the old file must not be removed before it is read.
    ASSERT_EQ(TINSHRINK_OK, tinshrink_main(path("in.stl"), path("in.stl"), 1, 1, 0, 5, -1, -1, nullptr));
    // The input was ASCII, so reading it back as binary already shows that the file was replaced.
    const std::vector<Facet> output = stltest::readBinaryStl(path("in.stl"));
    EXPECT_FALSE(output.empty());
    EXPECT_LT(output.size(), valley().size());
}

// Every field of a report derives from one number i, so a read that mixes two reports contradicts
// itself. For i = 123 the first text is 123 letters a and "123", the second "123" and 53 letters
// b, and the percentage is 22.
TEST(StatusContainerGuiTest, ReadsAreNeverTornByConcurrentReports)
{
    StatusContainerGui status;
    std::atomic<bool> done(false);
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i) {
            const std::string tag = std::to_string(i);
            status.setStatus(std::string(100 + i % 50, 'a') + tag, tag + std::string(i % 70, 'b'), i % 101);
        }
        done = true;
    });
    int torn = 0;
    int reads = 0;
    // The second condition forces at least one read even if the writer finishes first.
    while (!done || reads == 0) {
        std::string text1;
        std::string text2;
        int percentage = -1;
        status.getStatus(&text1, &text2, &percentage);
        ++reads;
        // A written first text has at least 100 letters, so an empty one means that no report has
        // arrived yet.
        if (text1.empty()) continue;
        const std::string tag1 = text1.substr(text1.find_first_not_of('a'));
        // When i is a multiple of 70 there is no b; find then returns npos and the whole text is
        // taken as the tag.
        const std::string tag2 = text2.substr(0, text2.find('b'));
        const int i = std::stoi(tag1);
        if (tag1 != tag2 || percentage != i % 101 || text1.size() != 100 + i % 50 + tag1.size() ||
            text2.size() != tag2.size() + i % 70) {
            ++torn;
        }
    }
    writer.join();
    EXPECT_EQ(0, torn) << reads << " reads";
}

namespace {

// The grid's vertex at (x, y) moved by (dx, dy) in plan wherever it stands.
void moveVertex(std::vector<Facet>* facets, double x, double y, double dx, double dy)
{
    // Each facet holds its own copy of the corner, so all copies have to move together or the mesh
    // would tear. The elevation stays that of the old place.
    for (Facet& f : *facets) {
        for (auto& v : f.v) {
            if (std::fabs(v[0] - x) < 1e-9 && std::fabs(v[1] - y) < 1e-9) {
                v[0] += dx;
                v[1] += dy;
            }
        }
    }
}

} // namespace

// Facets that fold over their neighbours in plan (a vertex pushed across
// others, a row of vertices pushed over the next, an edge vertex pushed in):
// seeded folds of hilly grids. Each run ends in the code of an input that is
// no TIN or of a failed thinning, with nothing written.
TEST_F(TinShrinkTest, FoldedFacetsEndInAnErrorCode)
{
    // The fixed seed repeats the same folds on every run with the same standard library.
    std::mt19937 random(86);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    for (int n = 0; n < 24; ++n) {
        // The grid size cycles by 4 and the kind of fold by 3, so the 24 runs cover all 12
        // combinations twice.
        const int cells = std::array<int, 4>{4, 6, 10, 20}[n % 4];
        const double h = 10;
        std::vector<Facet> facets = stltest::gridFacets(cells, cells, h, [](double x, double y) {
            return 10 + 3 * std::sin(x * 0.07) + 2 * std::cos(y * 0.05) + 0.03 * x;
        });
        // Picks a grid line that is never on the outline: 10, 20 or 30 for 4 cells.
        auto interior = [&] { return h * (1 + static_cast<int>(random() % static_cast<unsigned>(cells - 1))); };
        switch (n % 3) {
        case 0: moveVertex(&facets, interior(), interior(), h * uniform(1.05, 6), h * uniform(-1, 6)); break;
        // Pushes a whole column 11 to 16 m, past the next one at 10 m. The loop leaves out the
        // column's two ends, which lie on the outline.
        case 1: {
            const double x = interior();
            const double dx = h * uniform(1.1, 1.6);
            for (int j = 1; j < cells; ++j) moveVertex(&facets, x, j * h, dx, 0);
            break;
        }
        // Moves an outline vertex 12 to 25 m inwards, beyond the first inner column at x = 10.
        case 2: moveVertex(&facets, 0, interior(), h * uniform(1.2, 2.5), 0); break;
        }
        SCOPED_TRACE("fold " + std::to_string(n));
        stltest::writeAsciiStl(path("in.stl"), facets);
        const int code = tinshrink_main(path("in.stl"), path("out.stl"), 1, 1, 0, 0.2, -1, 170, nullptr);
        // Either code will do, because a fold may be noticed as a broken TIN or only once the
        // thinning or its area check fails.
        EXPECT_TRUE(code == TINSHRINK_INPUT_ERROR || code == TINSHRINK_SIMPLIFY_ERROR) << code;
        // Here even out.stl counts as stray, so a failed run may leave neither a result nor a
        // temporary file.
        EXPECT_TRUE(strayFiles({"in.stl"}).empty());
    }
}

namespace {

using Vertex3 = std::array<double, 3>;

// Largest vertical distance of the points from the facets, each point
// measured in every facet whose closed triangle holds it in plan (on a side
// or a corner as well as inside); infinity for a point that no facet holds.
double largestDistanceFromFacets(const std::vector<Vertex3>& points, const std::vector<Facet>& facets)
{
    // Tries every facet for every point and does not stop at the first that holds it, unlike
    // SurfaceProbe. A point on a shared side is therefore measured on both sides, at a cost of
    // points times facets.
    double largest = 0;
    for (const Vertex3& p : points) {
        bool held = false;
        for (const Facet& f : facets) {
            const double* a = f.v[0];
            const double* b = f.v[1];
            const double* c = f.v[2];
            const double d = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
            if (d == 0) continue;
            // u, v and w are the weights of a, b and c; dividing by d makes their signs
            // independent of the facet's orientation. For (0,0), (10,0), (10,10) and the point
            // (5,5) they are 0.5, 0 and 0.5: the zero puts it on the side from a to c.
            const double u = ((b[0] - p[0]) * (c[1] - p[1]) - (c[0] - p[0]) * (b[1] - p[1])) / d;
            const double v = ((c[0] - p[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (c[1] - p[1])) / d;
            const double w = ((a[0] - p[0]) * (b[1] - p[1]) - (b[0] - p[0]) * (a[1] - p[1])) / d;
            // Slightly negative, so that rounding does not push a point on a side out of both
            // neighbouring facets.
            const double slack = -1e-12;
            if (u < slack || v < slack || w < slack) continue;
            held = true;
            largest = std::max(largest, std::fabs(u * a[2] + v * b[2] + w * c[2] - p[2]));
        }
        if (!held) return INFINITY;
    }
    return largest;
}

std::vector<Vertex3> cornersOf(const std::vector<Facet>& facets)
{
    std::vector<Vertex3> corners;
    for (const Facet& f : facets) {
        for (const auto& v : f.v) corners.push_back({v[0], v[1], v[2]});
    }
    // Arrays compare element by element, so sorting brings equal corners together for unique. A
    // grid of 16 by 16 cells goes from 1536 corners to 17 * 17 = 289.
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    return corners;
}

} // namespace

// Grids of 2 m with centimetres of seeded noise on a gentle slope or on
// hills: the thinned surface's nodes lie on the sides and corners of its
// triangles in many places. Every node stays within the bound, wherever it
// falls.
TEST_F(TinShrinkTest, NoisyGridsKeepEveryPointWithinTheBound)
{
    const struct {
        int cells;
        unsigned seed;
        double noise;
        double hills;
    } grids[] = {{16, 1, 0.03, 0}, {16, 2, 0.05, 0}, {16, 3, 0.08, 1},
                 {40, 4, 0.04, 0}, {40, 5, 0.05, 2}, {64, 6, 0.05, 0.5}};
    for (const auto& g : grids) {
        std::mt19937 random(g.seed);
        std::uniform_real_distribution<double> noise(-g.noise, g.noise);
        // One height per grid node, drawn beforehand, so that all facets around a node get the
        // same noise and fit together.
        std::vector<double> heights((g.cells + 1) * (g.cells + 1));
        for (double& h : heights) h = noise(random);
        const std::vector<Facet> input = stltest::gridFacets(g.cells, g.cells, 2, [&](double x, double y) {
            // Recovers the node from its position: (4, 2) gives i = 2 and j = 1, which in a grid
            // of 16 cells is entry 2 * 17 + 1 = 35. Rounding avoids landing one node too low.
            const int i = static_cast<int>(std::lround(x / 2)), j = static_cast<int>(std::lround(y / 2));
            return 10 + 0.004 * x + 0.002 * y + g.hills * std::sin(x / 9) * std::cos(y / 13) +
                   heights[i * (g.cells + 1) + j];
        });
        stltest::writeAsciiStl(path("in.stl"), input);
        const std::vector<Vertex3> nodes = cornersOf(input);
        // The smallest bound lies below the noise of every grid and the largest above it, so both
        // dense and sparse results are covered.
        for (double bound : {0.02, 0.05, 0.1}) {
            SCOPED_TRACE(::testing::Message() << g.cells << " cells, seed " << g.seed << ", bound " << bound);
            ASSERT_EQ(TINSHRINK_OK, tinshrink_main(path("in.stl"), path("out.stl"), 1, 1, 0, bound, -1, -1, nullptr));
            const std::vector<Facet> output = stltest::readBinaryStl(path("out.stl"));
            EXPECT_LT(output.size(), input.size());
            EXPECT_LE(largestDistanceFromFacets(nodes, output), bound + 1e-6);
        }
    }
}

// The bundled relief (14,000 facets on a 10 m grid): within each bound, with
// no more facets than the thinning gave before it held vertices on the sides
// of its triangles to the bound.
TEST_F(TinShrinkTest, BundledReliefKeepsItsBoundAndItsFacetCounts)
{
    // The macro has to expand to a string literal, because it is joined to the path at compile
    // time.
    const std::string relief = KELPA_SOURCE_DIR "/examples/terrain/relief.stl";
    const std::vector<Vertex3> nodes = cornersOf(stltest::readBinaryStl(relief));
    // The counts are upper limits, so a result with fewer facets passes too, provided it also
    // keeps the bound.
    const struct {
        double bound;
        std::size_t facets;
    } cases[] = {{1, 940}, {0.25, 2696}, {0.05, 8546}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        ASSERT_EQ(TINSHRINK_OK, tinshrink_main(relief, path("out.stl"), 1, 1, 0, c.bound, -1, -1, nullptr));
        const std::vector<Facet> output = stltest::readBinaryStl(path("out.stl"));
        EXPECT_LE(output.size(), c.facets);
        EXPECT_LE(largestDistanceFromFacets(nodes, output), c.bound + 1e-6);
    }
}
