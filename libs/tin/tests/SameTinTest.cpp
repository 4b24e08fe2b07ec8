#include <gtest/gtest.h>

#include "TinCheck.h"
#include "TinEditFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <meshworker/TriangleProcessError.h>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TpoPointSetExporter.h"
#include "tin/io/TpoPointSetImporter.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/TinModifier.h"
#include "tin/util/TinToPointSet.h"

extern char** environ;

using namespace tin::core;
using tin::util::PointSetToTin;

namespace {

using PointPtr = std::shared_ptr<Point>;
using XYZ = std::array<double, 3>;

using tintest::readPointSet;

// A region ring, points and breaklines, each in the order given.
struct Layout {
    std::vector<XYZ> ring;
    std::vector<XYZ> hole;
    std::vector<XYZ> points;
    std::vector<std::array<XYZ, 2>> breaklines;
};

PointSet setOf(const Layout& l)
{
    PointSet set;
    auto ringOf = [&](const std::vector<XYZ>& corners) {
        std::vector<PointPtr> ring;
        for (const XYZ& c : corners) ring.push_back(set.addPoint(Point(c[0], c[1], c[2])));
        ring.push_back(ring.front());
        return std::make_shared<PointRing>(ring);
    };
    if (!l.ring.empty()) set.addRegion(ringOf(l.ring));
    if (!l.hole.empty()) set.addHole(ringOf(l.hole));
    for (const XYZ& p : l.points) set.addPoint(Point(p[0], p[1], p[2]));
    for (const auto& b : l.breaklines) {
        set.addBreakline(set.addPoint(Point(b[0][0], b[0][1], b[0][2])), set.addPoint(Point(b[1][0], b[1][1], b[1][2])),
                         true);
    }
    return set;
}

// Two breaklines across a square that cross at its centre, in the order
// given: the first passes (5, 5) at 5, the second at 4.
Layout crossingPair(bool diagonalFirst)
{
    Layout l;
    l.points = {{0, 0, 0}, {10, 0, 4}, {10, 10, 10}, {0, 10, 4}, {2, 7, 3}, {8, 3, 6}};
    const std::array<XYZ, 2> diagonal{XYZ{0, 0, 0}, XYZ{10, 10, 10}};
    const std::array<XYZ, 2> other{XYZ{0, 10, 4}, XYZ{10, 0, 4}};
    l.breaklines = diagonalFirst ? std::vector<std::array<XYZ, 2>>{diagonal, other}
                                 : std::vector<std::array<XYZ, 2>>{other, diagonal};
    return l;
}

// A ring of 28 corners cut by two breaklines that cross at (27.3412,
// 33.5760); both leave the ring and are cut at it.
Layout ringOf28()
{
    Layout l;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 28; ++i) {
        const double a = 2 * pi * i / 28;
        const double r = 24 + 2 * std::sin(5 * a);
        l.ring.push_back({22 + r * std::cos(a), 15 + r * std::sin(a), 10 + 2 * std::sin(3 * a)});
    }
    l.points = {{20, 10, 11.2}, {12, 20, 9.4}, {30, 18, 12.1}, {25, 28, 10.7}, {15, 5, 9.9}};
    l.breaklines = {{XYZ{27.5213, 34.3446, 8.330}, XYZ{18.5907, -3.7747, 10.504}},
                    {XYZ{2.8967, 31.4345, 12.585}, XYZ{40.9816, 34.7710, 13.190}}};
    return l;
}

// A random region: a star-shaped ring of 8 to 30 corners, at times a hole,
// 10 to 40 points, and 3 to 5 breaklines through the region that cross each
// other and often the ring; a third of the regions lie at survey
// coordinates.
Layout randomRegion(unsigned seed)
{
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double pi = std::acos(-1.0);
    const double ox = seed % 3 == 1 ? 512375 : 0, oy = seed % 3 == 1 ? 5212350 : 0;
    Layout l;
    const int corners = 8 + static_cast<int>(rng() % 23);
    // One corner in each of as many equal sectors: the ring runs round the
    // centre and never crosses itself.
    std::vector<double> angles;
    for (int i = 0; i < corners; ++i) angles.push_back((i + uniform(0.1, 0.9)) * 2 * pi / corners);
    for (double a : angles) {
        const double r = uniform(25, 40);
        l.ring.push_back({ox + r * std::cos(a), oy + r * std::sin(a), uniform(8, 14)});
    }
    auto inside = [&](double x, double y) {
        bool in = false;
        for (std::size_t i = 0, j = l.ring.size() - 1; i < l.ring.size(); j = i++) {
            const XYZ& a = l.ring[i];
            const XYZ& b = l.ring[j];
            if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) / (b[1] - a[1]) * (b[0] - a[0])) in = !in;
        }
        return in;
    };
    if (seed % 4 == 0) {
        const double hx = ox + uniform(-8, 8), hy = oy + uniform(-8, 8), s = uniform(1, 3);
        l.hole = {{hx - s, hy - s, 9}, {hx + s, hy - s, 9.5}, {hx + s, hy + s, 10}, {hx - s, hy + s, 9.5}};
    }
    const int points = 10 + static_cast<int>(rng() % 31);
    while (static_cast<int>(l.points.size()) < points) {
        const double x = ox + uniform(-40, 40), y = oy + uniform(-40, 40);
        if (inside(x, y)) l.points.push_back({x, y, uniform(8, 14)});
    }
    const int lines = 3 + static_cast<int>(rng() % 3);
    for (int i = 0; i < lines; ++i) {
        const double a = uniform(0, pi), cx = ox + uniform(-10, 10), cy = oy + uniform(-10, 10);
        const double from = uniform(8, 45), to = uniform(8, 45);
        l.breaklines.push_back({XYZ{cx - from * std::cos(a), cy - from * std::sin(a), uniform(8, 14)},
                                XYZ{cx + to * std::cos(a), cy + to * std::sin(a), uniform(8, 14)}});
    }
    return l;
}

// The TIN archive of a TIN, as bytes.
std::string archiveOf(const Tin& tin)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("sametin_" + std::to_string(::getpid()) + ".tin");
    tin::io::TinTinExporter().exportTin(path.c_str(), tin);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

// A point set as bytes: its points, its breaklines' ends, its regions' and
// holes' corners, each in the set's order.
std::string setBytes(const PointSet& set)
{
    std::string bytes;
    auto add = [&](const Point& p) {
        const double xyz[3] = {p.x(), p.y(), p.elevation()};
        bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
    };
    auto addRings = [&](const std::vector<std::shared_ptr<PointRing>>& rings) {
        for (const auto& r : rings) {
            bytes += 'R';
            for (const PointPtr& p : r->points()) add(*p);
        }
    };
    for (const PointPtr& p : set.allPoints()) add(*p);
    for (const auto& b : set.allBreaklines()) {
        add(*b->point1());
        add(*b->point2());
    }
    addRings(set.allRegions());
    addRings(set.allHoles());
    return bytes;
}

// The text point file of a set, as bytes; with readBack, the set read back
// from it writes the same file again.
std::string pointFileOf(const PointSet& set, bool readBack)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("sametin_" + std::to_string(::getpid()) + ".tpo");
    auto written = [&](const PointSet& s) {
        tin::io::TpoPointSetExporter().exportPointSet(path.c_str(), s);
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string bytes = written(set);
    if (readBack) {
        EXPECT_TRUE(written(tin::io::TpoPointSetImporter().importPointSet(path.c_str())) == bytes)
            << "a point set read from a text point file writes another";
    }
    std::filesystem::remove(path);
    return bytes;
}

// A 20 x 20 grid at 0 with 29 spikes at 1, simplified to 12 corners, at the
// origin and at survey coordinates: the spikes tie, and so do the grid points
// round each corner taken.
std::string simplifiedSpikes()
{
    std::string bytes;
    for (const double origin : {0.0, 512345.0}) {
        PointSet set;
        std::mt19937 rng(29);
        std::set<int> spikes;
        while (spikes.size() < 29) spikes.insert(static_cast<int>(rng() % 400));
        for (int k = 0; k < 400; ++k) {
            set.addPoint(Point(origin + 5.0 * (k % 20), 10 * origin + 5.0 * (k / 20), spikes.count(k) ? 1.0 : 0.0));
        }
        bytes += archiveOf(PointSetToTin::convertToSimplifiedTin(set, 12));
    }
    return bytes;
}

// The set's text point file (read back too with readBack), the plain TIN's
// archive and the point set it turns back into, then the quality TIN's (or
// the quality build's refusal).
std::string builds(const PointSet& set, bool readBack = true)
{
    const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
    std::string bytes =
        pointFileOf(set, readBack) + archiveOf(plain) + setBytes(tin::util::TinToPointSet::convert(plain));
    try {
        bytes += archiveOf(PointSetToTin::convertCleanPointSet(set, false, true));
    } catch (const meshworker::TriangleProcessError& e) {
        bytes += e.what();
    }
    return bytes;
}

const std::string SIDE_CORNER = std::string(KELPA_TEST_DATA_DIR) + "/side-corner.ps";
const std::string SIDE_CROSSING = std::string(KELPA_TEST_DATA_DIR) + "/side-crossing.ps";
const std::string SHARED_SIDE = std::string(KELPA_TEST_DATA_DIR) + "/shared-side.ps";
const unsigned RANDOM_REGIONS = 300;

// The overlays (add and sub) of two random regions' plain TINs, the second
// raised by 0.5, so that their surfaces cross.
std::string overlays(unsigned seed)
{
    Layout second = randomRegion(seed + 1000);
    for (XYZ& p : second.ring) p[2] += 0.5;
    for (XYZ& p : second.points) p[2] += 0.5;
    const Tin a = PointSetToTin::convertCleanPointSet(setOf(randomRegion(seed)), false, false);
    const Tin b = PointSetToTin::convertCleanPointSet(setOf(second), false, false);
    std::string bytes;
    bool ok = false;
    const Tin added = tin::util::TinModifier::add(a, b, &ok, nullptr, nullptr, nullptr);
    bytes += ok ? archiveOf(added) + setBytes(tin::util::TinToPointSet::convert(added)) : std::string("add failed");
    const Tin subtracted = tin::util::TinModifier::sub(a, b, &ok, nullptr, nullptr, nullptr);
    bytes += ok ? archiveOf(subtracted) : std::string("sub failed");
    return bytes;
}

const unsigned OVERLAY_PAIRS = 10;

// Grids with gaps where rings touch at corners: two L-shaped regions meeting
// at two corners round an empty cell, an island ringed by four gaps that meet
// at its corners, a checkerboard of gaps, and a chain of gaps corner to corner
// that also meets the border.
std::string pinchedGrids()
{
    const std::vector<std::pair<int, std::function<bool(int, int)>>> grids{
        {3, [](int i, int j) { return !(i == j); }},
        {7, [](int i, int j) { return std::abs(i - 3) + std::abs(j - 3) != 1; }},
        {8, [](int i, int j) { return !(i >= 2 && i <= 5 && j >= 2 && j <= 5 && (i + j) % 2 == 0); }},
        {9, [](int i, int j) { return !(i == j && i <= 4) && !(i == 6 && j == 6); }},
    };
    std::string bytes;
    for (const auto& g : grids) {
        const Tin tin = tinedit::gridTin(
            g.first, g.first, [](double x, double y) { return x - 0.5 * y + 0.1 * x * y; }, g.second);
        bytes += archiveOf(tin) + setBytes(tin::util::TinToPointSet::convert(tin));
    }
    return bytes;
}

// The named cases, the grids with gaps, the first random regions and the
// overlays of the first pairs, each TIN's bytes after the other.
std::string allBuilds(unsigned regions, unsigned pairs)
{
    std::string bytes = builds(setOf(crossingPair(true))) + builds(setOf(ringOf28())) +
                        builds(readPointSet(SIDE_CORNER)) + builds(readPointSet(SIDE_CROSSING)) +
                        builds(readPointSet(SHARED_SIDE)) + pinchedGrids() + simplifiedSpikes();
    // The sets read back from their text point files: the named cases and
    // the first random regions (reading all of them costs more than it finds).
    for (unsigned seed = 0; seed < regions; ++seed) bytes += builds(setOf(randomRegion(seed)), seed < 20);
    for (unsigned seed = 0; seed < pairs; ++seed) bytes += overlays(seed);
    return bytes;
}

const char* const CHILD_OUTPUT = "KELPA_SAME_TIN_OUTPUT";

// A child process running this test with an argument list and an
// environment padded by the given number of characters, so that its heap
// starts elsewhere; it writes its builds to the file given.
class Child {
public:
    Child(std::size_t padding, const std::filesystem::path& out) : m_out(out)
    {
        std::vector<std::string> args{"/proc/self/exe", "--gtest_filter=SameTin.OneTinInEveryProcess",
                                      "padding=" + std::string(padding, 'x')};
        std::vector<std::string> env{std::string(CHILD_OUTPUT) + "=" + out.string(),
                                     "KELPA_SAME_TIN_PADDING=" + std::string(padding / 2, 'y')};
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind(CHILD_OUTPUT, 0) != 0) env.emplace_back(*e);
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(&a[0]);
        for (std::string& e : env) envp.push_back(&e[0]);
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        m_spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    // What the child wrote, once it ended well.
    std::string builds()
    {
        EXPECT_TRUE(m_spawned);
        if (!m_spawned) return {};
        int status = 0;
        EXPECT_EQ(waitpid(m_pid, &status, 0), m_pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(m_out, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(m_out);
        return bytes;
    }

private:
    std::filesystem::path m_out;
    pid_t m_pid = 0;
    bool m_spawned = false;
};

// Plain and quality TINs of the named cases and of the random regions, and
// overlays of random regions' TINs, as archive bytes, with the point sets
// that plain TINs and sums turn back into, the sets' text point files and a
// simplified TIN of tied candidates: the same in a child
// process with other heap addresses, and again in this process once other
// objects took the memory the first builds had.
TEST(SameTin, OneTinInEveryProcess)
{
    if (const char* path = std::getenv(CHILD_OUTPUT)) {
        std::ofstream(path, std::ios::binary) << allBuilds(RANDOM_REGIONS, OVERLAY_PAIRS);
        return;
    }
    Child child(100000, std::filesystem::temp_directory_path() / ("sametin_child_" + std::to_string(::getpid())));
    const std::string here = allBuilds(RANDOM_REGIONS, OVERLAY_PAIRS);
    const std::string there = child.builds();
    EXPECT_EQ(there.size(), here.size());
    EXPECT_TRUE(there == here) << "a child process with a longer argument list builds other TINs";
    std::vector<std::unique_ptr<std::string>> taken;
    for (int i = 0; i < 1000; ++i) taken.emplace_back(new std::string(static_cast<std::size_t>(24 + i % 97), 'z'));
    const std::string again = allBuilds(20, 0);
    EXPECT_TRUE(again == here.substr(0, again.size()));
}

// Whether q lies on a side of a ring of the set, within a few units of the
// rounding of its coordinates, and the side's height there.
bool onRingSide(const PointSet& set, const Point& q, double* z)
{
    const double reach =
        1e-9 + 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(q.x()), std::fabs(q.y()));
    std::vector<std::shared_ptr<PointRing>> rings = set.allRegions();
    for (const auto& h : set.allHoles()) rings.push_back(h);
    for (const auto& ring : rings) {
        const std::vector<PointPtr> pts = ring->points();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Point& a = *pts[i];
            const Point& b = *pts[i + 1];
            const long double dx = (long double)b.x() - a.x(), dy = (long double)b.y() - a.y();
            const long double wx = (long double)q.x() - a.x(), wy = (long double)q.y() - a.y();
            const long double t = std::clamp<long double>((wx * dx + wy * dy) / (dx * dx + dy * dy), 0, 1);
            if (std::hypot(wx - t * dx, wy - t * dy) > reach) continue;
            *z = static_cast<double>(a.elevation() + t * ((long double)b.elevation() - a.elevation()));
            return true;
        }
    }
    return false;
}

// Every corner of the quality TIN that the plain TIN has too (within the
// registry's 1e-8) has the plain corner's elevation; every other one the
// plain TIN's elevation at its place. Returns the number of plain corners
// that are no point of the set and that the quality TIN keeps.
std::size_t expectQualityOnPlain(const PointSet& set, const Tin& plain, const Tin& quality)
{
    std::size_t kept = 0;
    std::set<const Point*> seen;
    for (const auto& t : quality.allTriangles()) {
        for (int k = 0; k < 3; ++k) {
            const Point& q = *t->point(k);
            if (!seen.insert(&q).second) continue;
            const double r = 1e-8;
            const PointPtr* same = nullptr;
            const std::vector<PointPtr> near = [&] {
                std::vector<PointPtr> found;
                for (const auto& c :
                     plain.findTrianglesIntersectRect(Rect(q.x() - r, q.y() - r, q.x() + r, q.y() + r))) {
                    for (int i = 0; i < 3; ++i) {
                        const PointPtr& p = c->point(i);
                        if (std::fabs(p->x() - q.x()) <= r && std::fabs(p->y() - q.y()) <= r) found.push_back(p);
                    }
                }
                return found;
            }();
            if (!near.empty()) same = &near.front();
            if (!same) {
                EXPECT_TRUE(tintest::onSurface(plain, q, 1e-9));
                // On a side, the side's height there or the plain TIN's
                // where a plain triangle holds it.
                double z = 0;
                if (onRingSide(set, q, &z)) {
                    EXPECT_TRUE(std::fabs(z - q.elevation()) <= 1e-6 || tintest::heldBySurface(plain, q, 1e-6))
                        << "side " << z << ": " << tintest::heldBySurface(plain, q, 1e-6).message();
                }
                continue;
            }
            EXPECT_EQ(q.elevation(), (*same)->elevation()) << "at (" << q.x() << ", " << q.y() << ")";
            if (set.findPointsAt(Point2D(q.x(), q.y())).empty()) ++kept;
        }
    }
    return kept;
}

// A named case: a point set and the corners its plain build must make.
struct NamedCase {
    const char* name;
    std::function<PointSet()> make;
    std::vector<XYZ> madeCorners;
    bool qualityRefused;
};

void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }

class SameTinCases : public ::testing::TestWithParam<NamedCase> {};

TEST_P(SameTinCases, MadeCornersTakeTheHeightOfALineThroughThem)
{
    const PointSet set = GetParam().make();
    const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
    ASSERT_TRUE(tintest::isConsistent(plain));
    for (const XYZ& c : GetParam().madeCorners) {
        const std::vector<PointPtr> found = plain.findPointsAt(Point2D(c[0], c[1]));
        ASSERT_EQ(found.size(), 1u) << c[0] << " " << c[1];
        EXPECT_NEAR(found.front()->elevation(), c[2], 1e-9);
    }
}

TEST_P(SameTinCases, QualityKeepsThePlainCorners)
{
    const PointSet set = GetParam().make();
    const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
    Tin quality;
    try {
        quality = PointSetToTin::convertCleanPointSet(set, false, true);
    } catch (const meshworker::TriangleProcessError& e) {
        EXPECT_TRUE(GetParam().qualityRefused) << e.what();
        return;
    }
    EXPECT_FALSE(GetParam().qualityRefused);
    ASSERT_TRUE(tintest::isConsistent(quality));
    const std::size_t kept = expectQualityOnPlain(set, plain, quality);
    EXPECT_GE(kept, GetParam().madeCorners.size());
}

// The crossing of the pair takes the height of the breakline given first;
// in the ring of 28 corners the crossing lies on the parts cut at the ring
// (between the ring's elevation at the cut and the far end's); in the
// region of the data file a breakline crosses a hole's side at a shallow
// angle, 1e-9 from it, where another runs 4.8e-10 beside the side: the
// corner the engine makes there takes the side's elevation (not 9.159,
// between the side's and the crossing breakline's own, as read along the
// part that the hole cut; the lines there are at 10.633, 10.032 and 8.795).
// That region's quality mesh is refused: two of its corners lie 4.8e-10
// apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameTinCases,
    ::testing::Values(NamedCase{"CrossingDiagonalFirst", [] { return setOf(crossingPair(true)); }, {{5, 5, 5}}, false},
                      NamedCase{
                          "CrossingDiagonalSecond", [] { return setOf(crossingPair(false)); }, {{5, 5, 4}}, false},
                      NamedCase{"RingOf28Corners", [] { return setOf(ringOf28()); }, {}, false},
                      NamedCase{"SideCorner",
                                [] { return readPointSet(SIDE_CORNER); },
                                {{24.39863719016828, 34.989018675041869, 10.632660144609066}},
                                true}),
    [](const ::testing::TestParamInfo<NamedCase>& p) { return std::string(p.param.name); });

TEST(SameTin, RandomRegionsKeepThePlainCornersInTheQualityTin)
{
    std::size_t kept = 0, refused = 0;
    for (unsigned seed = 0; seed < RANDOM_REGIONS; ++seed) {
        SCOPED_TRACE("region " + std::to_string(seed));
        const PointSet set = setOf(randomRegion(seed));
        const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
        Tin quality;
        try {
            quality = PointSetToTin::convertCleanPointSet(set, false, true);
        } catch (const meshworker::TriangleProcessError&) {
            ++refused;
            continue;
        }
        ASSERT_TRUE(tintest::isConsistent(quality));
        kept += expectQualityOnPlain(set, plain, quality);
    }
    EXPECT_EQ(refused, 0u);
    // Crossings of breaklines, with each other and with the rings.
    EXPECT_GT(kept, 1000u);
}

} // namespace
