#include "layerflow/core/Conditions.h"
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Fixtures.h"

#include <solver/TextFile.h>

#include <layerflow/input/SurveySections.h>

#include <cmath>

using namespace layerflow;
using namespace lftest;

namespace {

struct Item {
    int iarea = 0;
    std::string file; // survey file name (type 1, 2)
    double hq = 0.0, dsx = 0.0, water = 0.0;
};

// Writes the calculation file of a survey case: grid, "Elevation", the
// "AREA_CORD" items and the item of every node.
fs::path writeSurveyCase(const fs::path& dir, const Mesh& m, const std::vector<double>& bed,
                         const std::vector<int>& itemOfNode, const std::vector<Item>& items)
{
    return lftest::writeCase(dir / "case.cgn", [&](CalcFile& f) {
        f.writeUnstructuredGrid2d(m.x, m.y, m.triangles);
        f.writeGridAttribute("Elevation", umbolib::Location::Node, bed);
        f.writeGridAttribute("AREA_CORD", umbolib::Location::Node, itemOfNode);
        for (std::size_t t = 0; t < items.size(); ++t) {
            const auto scope = umbolib::Scope::complex("AREA_CORD", static_cast<int>(t) + 1);
            const Item& it = items[t];
            f.writeInteger(scope, "IAREA", it.iarea);
            if (!it.file.empty()) f.writeString(scope, "SURVEY_FILE", (dir / it.file).string());
            if (it.iarea == 1 || it.iarea == 2) {
                f.writeReal(scope, "HQ_00", it.hq);
                f.writeReal(scope, "DSX_00", it.dsx);
            }
            if (it.iarea == 3) f.writeReal(scope, "WATER_S", it.water);
        }
    });
}

struct Result {
    solver::FArray<double, 1> depth, bed;
    solver::FArray<std::int32_t, 1> set;
};

// The survey step on the case, with the given start depth at every node.
Result runSurvey(const fs::path& cgn, const Mesh& m, const std::vector<double>& bed, double depth0 = -1.0)
{
    resetGlobals();
    OpenCase c(cgn);
    Result r;
    const int n = m.nnode();
    r.bed = reals(bed);
    r.depth = reals(std::vector<double>(static_cast<std::size_t>(n), depth0));
    r.set.allocate(n);
    readSurveySections(n, 1, reals(m.x), reals(m.y), r.depth, r.bed, r.set, c.fid, c.ier, constants());
    return r;
}

double trapezoid(double x) { return x < 10 ? 5 - 0.5 * x : x <= 30 ? 0.0 : 0.5 * (x - 30); }

// A small hand-made mesh: a 40 x 100 rectangle with a centre node.
Mesh smallMesh()
{
    Mesh m;
    m.x = {0, 40, 40, 0, 20};
    m.y = {0, 0, 100, 100, 50};
    m.triangles = {1, 2, 5, 2, 3, 5, 3, 4, 5, 4, 1, 5};
    return m;
}

} // namespace

TEST(SurveySections, PrismaticChannelWithSurfaceSlope)
{
    // A straight channel along y, 40 m wide and 400 m long, with five equal
    // trapezoidal sections 100 m apart and a level rising 1 m per 1000 m.
    const fs::path dir = testFolder();
    std::string survey = "prismatic channel\n";
    for (int k = 0; k < 5; ++k)
        survey += std::to_string(k + 1) + " 0 " + std::to_string(100 * k) + " 40 " + std::to_string(100 * k) + "\n";
    survey += "# end of locations\n";
    for (int k = 0; k < 5; ++k) survey += std::to_string(k + 1) + ".0 4 1 2 3 4\n0 5  10 0\n30 0  40 5\n";
    writeText(dir / "channel.txt", survey);

    const Mesh m = meshPolygon({{0, 0}, {40, 0}, {40, 400}, {0, 400}}, 30.0);
    ASSERT_GT(m.nnode(), 200);
    const std::vector<double> flatBed(static_cast<std::size_t>(m.nnode()), -100.0);
    const fs::path cgn = writeSurveyCase(dir, m, flatBed, std::vector<int>(static_cast<std::size_t>(m.nnode()), 1),
                                         {{2, "channel.txt", 8.0, 1000.0}});

    testing::internal::CaptureStdout();
    const Result r = runSurvey(cgn, m, flatBed);
    solver::console().flush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Crosssection :      5.000  k\n"), std::string::npos) << out;

    for (int p = 1; p <= m.nnode(); ++p) {
        const double x = m.x[p - 1], y = m.y[p - 1];
        EXPECT_EQ(r.set(p), 1);
        EXPECT_NEAR(r.bed(p), trapezoid(x), 1e-9) << "node " << p << " at " << x << ", " << y;
        EXPECT_NEAR(r.depth(p), 8.0 + y / 1000.0 - r.bed(p), 1e-9) << "node " << p;
    }
}

TEST(SurveySections, SectorReachGivesLevelsLinearInAngle)
{
    // Five sections from one common point (the origin) at 0, 20, .. 80
    // degrees; the reach is the annulus sector between radii 5 and 50.
    const fs::path dir = testFolder();
    const double deg = kPi / 180.0;
    std::string survey = "sector\n";
    for (int k = 0; k < 5; ++k) {
        const double a = 20.0 * k * deg;
        char row[128];
        std::snprintf(row, sizeof row, "%d 0 0 %.17g %.17g\n", k + 1, 60 * std::cos(a), 60 * std::sin(a));
        survey += row;
    }
    survey += "#\n";
    for (int k = 0; k < 5; ++k) survey += std::to_string(k + 1) + " 2\n0 0 50 0\n";
    writeText(dir / "sector.txt", survey);

    std::vector<std::pair<double, double>> outline;
    for (int a = 0; a <= 80; a += 5) outline.push_back({50 * std::cos(a * deg), 50 * std::sin(a * deg)});
    for (int a = 80; a >= 0; a -= 5) outline.push_back({5 * std::cos(a * deg), 5 * std::sin(a * deg)});
    const Mesh m = meshPolygon(outline, 8.0);
    ASSERT_GT(m.nnode(), 100);
    const std::vector<double> bed(static_cast<std::size_t>(m.nnode()), 0.0);
    const fs::path cgn = writeSurveyCase(dir, m, bed, std::vector<int>(static_cast<std::size_t>(m.nnode()), 1),
                                         {{1, "sector.txt", 10.0, 100.0}});
    testing::internal::CaptureStdout();
    const Result r = runSurvey(cgn, m, bed);
    testing::internal::GetCapturedStdout();

    // Gap per interval: the angle times the distance to the mean of the ends.
    const double rate = 50 * std::cos(10 * deg) / 4 / 100.0 * 2;
    for (int p = 1; p <= m.nnode(); ++p) {
        const double theta = std::atan2(m.y[p - 1], m.x[p - 1]);
        ASSERT_TRUE(std::isfinite(r.depth(p)));
        // The angles come from arc cosines: about 1e-8 rad near a section.
        EXPECT_NEAR(r.depth(p), 10.0 + theta * rate, 1e-7) << "node " << p;
    }
}

TEST(SurveySections, ItemTypesAndSetNumbers)
{
    // Items of types 2, 4, 1 and 3: sets 1 and 2 are items 1 and 3, item 2
    // is left alone and item 4 gets a level surface.
    const fs::path dir = testFolder();
    writeText(dir / "a.txt", "a\n1 0 0 40 0\n2 0 100 40 100\n#\n1 2\n0 0 40 0\n2 2\n0 0 40 0\n");
    Mesh m = smallMesh();
    const std::vector<double> bed = {1, 2, 3, 4, 5};
    const fs::path cgn = writeSurveyCase(dir, m, bed, {1, 2, 3, 4, 0},
                                         {{2, "a.txt", 6.0, 0.0}, {4, ""}, {1, "a.txt", 7.0, 0.0}, {3, "", 0, 0, 3.5}});
    testing::internal::CaptureStdout();
    const Result r = runSurvey(cgn, m, bed, -1.0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.set(1), 1);
    EXPECT_EQ(r.set(2), 0);
    EXPECT_EQ(r.set(3), 2);
    EXPECT_EQ(r.set(4), 0);
    EXPECT_EQ(r.set(5), 0);
    EXPECT_NEAR(r.depth(1), 6.0, 1e-12); // level 6 over the rebuilt flat bed 0
    EXPECT_EQ(r.bed(1), 0.0);
    EXPECT_EQ(r.depth(2), -1.0); // item of type 4: untouched
    EXPECT_NEAR(r.depth(3), 7.0 - 3.0, 1e-12);
    EXPECT_EQ(r.bed(3), 3.0);         // type 1 keeps the bed
    EXPECT_EQ(r.depth(4), 3.5 - 4.0); // type 3: level - bed, not clipped
    EXPECT_EQ(r.depth(5), -1.0);
}

TEST(SurveyFile, LayoutVariants)
{
    const fs::path dir = testFolder();
    // A row split over two lines, a row with commas, a two-word header with
    // points over two lines, a six-word header, and a three-word header
    // (no points, one line skipped).
    writeText(dir / "v.txt", "title line, skipped\n"
                             "9 1.5 2.5\n 3.5 4.5\n"
                             "8,10,20,30,40\n"
                             "7 0 0 1 1\n"
                             "#\n"
                             "12.4 3\n0 1 5\n2 10 3 rest of the line ignored\n"
                             "2 4 1 2 3 4   \n0 0 1 1 2 2 3 3\n"
                             "x y z\n"
                             "this line is skipped\n");
    testing::internal::CaptureStdout();
    const auto sections = readSurveyFile((dir / "v.txt").string());
    solver::console().flush();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].x1, 1.5);
    EXPECT_EQ(sections[0].y2, 4.5);
    EXPECT_EQ(sections[1].x1, 10.0);
    EXPECT_EQ(sections[1].y2, 40.0);
    EXPECT_EQ(sections[0].label, 12.4);
    EXPECT_EQ(sections[0].npt, 3);
    EXPECT_EQ(sections[0].mark1, 1);
    EXPECT_EQ(sections[0].mark2, 1);
    EXPECT_EQ(sections[0].mark3, 3);
    EXPECT_EQ(sections[0].mark4, 3);
    EXPECT_EQ(sections[0].dist, (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(sections[0].elev, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(sections[1].mark2, 2);
    EXPECT_EQ(sections[1].mark3, 3);
    EXPECT_EQ(sections[2].npt, 0);
    EXPECT_EQ(sections[2].mark4, 0);
    EXPECT_NE(out.find("Crosssection :     12.400  k\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Crosssection :      0.000  k\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n " + (dir / "v.txt").string() + std::string(256 - (dir / "v.txt").string().size(), ' ')), 0u)
        << out;
}

TEST(SurveyDeathTest, FileErrorsStopTheRun)
{
    const fs::path dir = testFolder();
    std::string out = expectFatalStop([&] { readSurveyFile((dir / "missing.txt").string()); });
    EXPECT_NE(out.find("\n\n\n SURVEY FILE 10 DOSE NOT FIND \n\n     GOOD LUCK  !!\n"), std::string::npos) << out;

    writeText(dir / "short.txt", "t\n1 0 0 1 0\n2 0 5 1 5\n");
    out = expectFatalStop([&] { readSurveyFile((dir / "short.txt").string()); });
    EXPECT_NE(out.find(" SURVEY FILE READ ERROR: " + (dir / "short.txt").string()), std::string::npos) << out;

    writeText(dir / "bad.txt", "t\n1 0 0 1 0\n#\n1 2\n0 zero 1 0\n");
    out = expectFatalStop([&] { readSurveyFile((dir / "bad.txt").string()); });
    EXPECT_NE(out.find(" SURVEY FILE READ ERROR: "), std::string::npos) << out;
}

TEST(SurveyDeathTest, PlacementErrorsNameTheirNodeOrSection)
{
    const fs::path dir = testFolder();
    const Mesh m = smallMesh();
    const std::vector<double> bed(5, 0.0);
    const std::vector<int> all(5, 1);
    // Parallel sections 100 m apart and sheared by 100 m, with a narrow
    // right part on the first and a wide one on the second: node 5 lies off
    // its interpolated section line and maps beyond the first profile.
    Mesh sheared;
    sheared.x = {0, 40, 140, 100, 84};
    sheared.y = {0, 0, 100, 100, 70.71067811865476};
    sheared.triangles = m.triangles;
    struct Case {
        const char* name;
        std::string survey;
        int iarea;
        std::string expected;
        const Mesh* mesh = nullptr;
    };
    const Case cases[] = {
        // One section for a set with nodes: no interval.
        {"single section", "s\n1 0 0 40 0\n#\n1 2\n0 0 40 0\n", 1,
         "\n     NODE NUMBER =     1  IPAT =     0\n FTORYU PARAMETER ERROR \n"},
        // V-shaped profiles whose middle part has no width: no inner line.
        {"zero middle width",
         "v\n1 0 0 40 0\n2 0 100 40 100\n#\n1 3 1 2 2 3\n0 5 20 0 40 5\n2 3 1 2 2 3\n0 5 20 0 40 5\n", 2,
         " SURVEY SET    1, SECTION    1: THE MIDDLE PART (DIVIDING POINTS 2 TO 3) HAS NO WIDTH"},
        // Points closer than 1 m merge into one: the section line has no length.
        {"zero length", "z\n1 0 0 40 0\n2 0 100 40 100\n#\n1 2\n0 0 40 0\n2 2\n0 0 0.5 0\n", 1,
         " SURVEY SET    1, SECTION    2: THE SECTION LINE (DIVIDING POINTS 1 TO 4) HAS NO LENGTH"},
        // A second profile of one point: no segment holds any position on it.
        {"position beyond the profile",
         "p\n1 0 0 40 0\n2 100 100 140 100\n#\n1 4 1 2 3 4\n0 5 10 0 38 0 40 5\n2 4 1 2 3 4\n0 5 10 0 20 0 40 5\n", 2,
         " NODE NUMBER =       5: ITS POSITION      52.260 LIES ON NO SEGMENT OF SURVEY PROFILE    1", &sheared},
        // Dividing points out of order.
        {"marks out of order", "o\n1 0 0 40 0\n2 0 100 40 100\n#\n1 4 1 3 2 4\n0 5 10 0 30 0 40 5\n2 2\n0 0 40 0\n", 1,
         " SURVEY SET    1, SECTION    1: DIVIDING POINTS    1    3    2    4 ARE NOT IN ORDER WITHIN 1 ..    4"},
        // A section without points.
        {"section without points", "n\n1 0 0 40 0\n2 0 100 40 100\n#\n1 2 3\n\n2 2\n0 0 40 0\n", 1,
         " SURVEY SET    1, SECTION    1: DIVIDING POINTS    0    0    0    0 ARE NOT IN ORDER WITHIN 1 ..    0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir / "s.txt", c.survey);
        const Mesh& mesh = c.mesh ? *c.mesh : m;
        const fs::path cgn = writeSurveyCase(dir, mesh, bed, all, {{c.iarea, "s.txt", 5.0, 0.0}});
        const std::string out = expectFatalStop([&] { runSurvey(cgn, mesh, bed); });
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}

TEST(SurveySections, MergingAndDepthThreshold)
{
    // Points 0.99 apart merge (lower elevation kept), 1.0 apart stay; a
    // level 0.04 above the bed gives depth 0, exactly 0.05 gives 0 as well.
    const fs::path dir = testFolder();
    writeText(dir / "m.txt", "m\n1 0 0 40 0\n2 0 100 40 100\n#\n"
                             "1 5\n0 3  0.99 -1  20 -1  39 -1  40 -1\n"
                             "2 5\n0 3  0.99 -1  20 -1  39 -1  40 -1\n");
    Mesh m = smallMesh();
    m.x = {0.5, 40, 40, 0.5, 20};
    const std::vector<double> bed(5, 0.0);
    const fs::path cgn = writeSurveyCase(dir, m, bed, {1, 1, 1, 1, 1}, {{2, "m.txt", -0.95, 0.0}});
    testing::internal::CaptureStdout();
    const Result r = runSurvey(cgn, m, bed);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(r.bed(1), -1.0, 1e-12); // first merged point: min(3, -1)
    EXPECT_NEAR(r.bed(5), -1.0, 1e-12);
    EXPECT_EQ(r.depth(5), 0.0); // 0.05 is below the single-precision threshold
    EXPECT_EQ(r.depth(1), 0.0);
}

namespace {

// Work arrays of two parallel horizontal sections at y = 0 and y = 100,
// 40 m long, dividing points at 10 and 30 (inner points m2, m3 given),
// with profiles 0 4 / 10 0 / 30 0 / 40 4 and 0 6 / 10 2 / 30 2 / 40 6, and
// one node in the interval.
SectionWork parallelWork(double m2 = 10, double m3 = 30)
{
    SectionWork w;
    w.allocate(1, 2, 4, 1);
    const double dist[4] = {0, 10, 30, 40};
    for (int k = 1; k <= 2; ++k) {
        const double y = 100.0 * (k - 1), lift = 2.0 * (k - 1);
        w.SEC_XL(k) = 0, w.SEC_YL(k) = y, w.SEC_XR(k) = 40, w.SEC_YR(k) = y;
        w.SEC_XM2(k) = m2, w.SEC_YM2(k) = y, w.SEC_XM3(k) = m3, w.SEC_YM3(k) = y;
        w.PRF_NPT(k) = 4;
        for (int q = 1; q <= 4; ++q) {
            w.PRF_DIST(k, q) = dist[q - 1];
            w.PRF_ELEV(k, q) = (q == 1 || q == 4 ? 4.0 : 0.0) + lift;
        }
        w.PRF_W12(k) = 10, w.PRF_W23(k) = 20, w.PRF_W34(k) = 10;
    }
    w.IVL_XC(1) = w.IVL_YC(1) = w.IVL_XC2(1) = w.IVL_YC2(1) = kSectionMark;
    w.IVL_ANGLE(1) = w.IVL_ANGLE2(1) = 0.0;
    w.SEC_GAP(2) = w.SEC_GAP2(2) = 100.0;
    w.IVL_NNODE(1) = 1;
    w.IVL_NODES(1, 1) = 1;
    return w;
}

double bedOf(SectionWork& w, double px, double py, double offset, int flag = 0)
{
    w.IVL_OFFSET1(1, 1) = w.IVL_OFFSET2(1, 1) = offset;
    w.BED_RULE_FLAG(1) = flag;
    solver::FArray<double, 1> bed(1), X(1), Y(1);
    X(1) = px, Y(1) = py;
    PROFILE_BED_ELEVATIONS(1, 2, bed, 2, w, X, Y);
    return bed(1);
}

} // namespace

TEST(ProfileBedElevations, PositionsOnBothProfiles)
{
    struct Case {
        const char* name;
        double px, py, offset;
        int flag;
        double bed;
    };
    const Case cases[] = {
        {"on section 1, left part", 5, 0, 0, 0, 2.0},
        {"halfway, middle part", 20, 50, 50, 0, 1.0},
        {"on section 2, right part", 35, 100, 100, 0, 4.0},
        {"beyond the right end", 50, 0, 0, 0, 4.0},
        {"beyond the left end", -5, 50, 50, 0, 5.0},
        {"end rule, right side", 35, 50, 50, 1, 5.0},
        {"end rule, left side", 2, 0, 0, 1, 4.0 + 2.0 * 2.0 / (2.0 + std::hypot(2.0, 100.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionWork w = parallelWork();
        EXPECT_NEAR(bedOf(w, c.px, c.py, c.offset, c.flag), c.bed, 1e-12);
    }
}

TEST(ProfileBedDeathTest, InnerPointsOutsideTheOuterEndsStop)
{
    // Inner points swapped: on the line through the node the middle part
    // has width 40 - 30 - 30.
    const std::string out = expectFatalStop([] {
        SectionWork w = parallelWork(30, 10);
        bedOf(w, 20, 40, 10);
    });
    EXPECT_NE(out.find(" NODE NUMBER =       1: THE MIDDLE PART OF ITS SURVEY SECTION LINE HAS ZERO OR NEGATIVE WIDTH"
                       "     -20.000\n"),
              std::string::npos)
        << out;
}
