#include <gtest/gtest.h>

#include "TinCheck.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <meshworker/TriangleProcessError.h>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"

using namespace tin::core;
using tin::util::PointSetToTin;

namespace {

using XYZ = std::array<double, 3>;
using Line = std::array<XYZ, 2>;

// Breaklines close to one another or to a side of a 40 m square: a tee whose
// stem ends short of the bar, a line ending short of the bottom side, and two
// lines of different heights crossing at a shallow angle (the second falls
// by the distance over 30 m where the first rises by it), and a line running
// the distance beside the other half of another.
enum class Layout { Tee, EndBesideTheSide, ShallowCrossing, Beside };

struct CornerCase {
    const char* name;
    Layout layout;
    double distance;
    bool survey;
};

void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

const double SURVEY_X = 512345, SURVEY_Y = 5212345;

std::vector<Line> breaklinesOf(const CornerCase& c)
{
    switch (c.layout) {
    case Layout::Tee: {
        const XYZ a{6, 20, 12.25}, b{34, 20.3, 12.25};
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        const double t = (20 - a[0]) / (b[0] - a[0]);
        const double x = 20, y = a[1] + t * (b[1] - a[1]);
        // The stem's end the distance below the bar, square to it.
        const XYZ end{x + c.distance * (b[1] - a[1]) / len, y - c.distance * (b[0] - a[0]) / len, 8};
        return {{a, b}, {XYZ{19, 6, 8}, end}};
    }
    case Layout::EndBesideTheSide: return {{XYZ{22, 15, 11.5}, XYZ{29.6, c.distance, 11.5}}};
    case Layout::ShallowCrossing:
        return {{XYZ{5, 20, 8}, XYZ{35, 20 + c.distance, 8}}, {XYZ{5, 20 + c.distance, 12}, XYZ{35, 20, 12}}};
    case Layout::Beside: {
        const XYZ a{5, 20, 8}, b{35, 21, 8};
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        const double nx = -(b[1] - a[1]) / len * c.distance, ny = (b[0] - a[0]) / len * c.distance;
        return {{a, b}, {XYZ{(a[0] + b[0]) / 2 + nx, (a[1] + b[1]) / 2 + ny, 12}, XYZ{b[0] + nx, b[1] + ny, 12}}};
    }
    }
    return {};
}

// The square's sides and the breaklines, moved to the case's origin.
std::vector<Line> linesOf(const CornerCase& c)
{
    const std::vector<XYZ> square{{0, 0, 10.2}, {40, 0, 11.9}, {40, 40, 9.1}, {0, 40, 10.7}};
    std::vector<Line> lines;
    for (std::size_t i = 0; i < square.size(); ++i) lines.push_back({square[i], square[(i + 1) % square.size()]});
    for (const Line& b : breaklinesOf(c)) lines.push_back(b);
    for (Line& line : lines) {
        for (XYZ& p : line) {
            p[0] += c.survey ? SURVEY_X : 0;
            p[1] += c.survey ? SURVEY_Y : 0;
        }
    }
    return lines;
}

PointSet setOf(const std::vector<Line>& lines)
{
    PointSet set;
    std::vector<std::shared_ptr<Point>> ring;
    for (std::size_t i = 0; i < 4; ++i)
        ring.push_back(set.addPoint(Point(lines[i][0][0], lines[i][0][1], lines[i][0][2])));
    ring.push_back(ring.front());
    set.addRegion(std::make_shared<PointRing>(ring));
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const Line& b = lines[i];
        set.addBreakline(set.addPoint(Point(b[0][0], b[0][1], b[0][2])), set.addPoint(Point(b[1][0], b[1][1], b[1][2])),
                         true);
    }
    return set;
}

// Distance from p to the segment a-b and the elevation on it there.
double towards(const Line& line, const Point& p, double* z)
{
    const XYZ& a = line[0];
    const XYZ& b = line[1];
    const long double dx = (long double)b[0] - a[0], dy = (long double)b[1] - a[1];
    const long double wx = (long double)p.x() - a[0], wy = (long double)p.y() - a[1];
    long double t = (wx * dx + wy * dy) / (dx * dx + dy * dy);
    t = std::min<long double>(1, std::max<long double>(0, t));
    *z = static_cast<double>(a[2] + t * ((long double)b[2] - a[2]));
    return static_cast<double>(std::hypot(wx - t * dx, wy - t * dy));
}

class QualityCorners : public ::testing::TestWithParam<CornerCase> {};

// Every corner of the quality TIN is a point of the set with its height, or
// lies on a line through it (to a few units of the rounding of its
// coordinates) at that line's height there, or has the plain TIN's height
// where a plain triangle holds it; all within 1e-6 m.
TEST_P(QualityCorners, LieOnALineAtItsHeightOrOnThePlainTin)
{
    const std::vector<Line> lines = linesOf(GetParam());
    const PointSet set = setOf(lines);
    const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
    ASSERT_TRUE(tintest::isConsistent(plain));
    Tin quality;
    try {
        quality = PointSetToTin::convertCleanPointSet(set, false, true);
    } catch (const meshworker::TriangleProcessError& e) {
        // Lines closer than the quality bound can mesh: refused, naming
        // the place.
        EXPECT_NE(std::string(e.what()).find(" near ("), std::string::npos) << e.what();
        return;
    }
    ASSERT_TRUE(tintest::isConsistent(quality));
    std::set<const Point*> seen;
    int off = 0;
    for (const auto& t : quality.allTriangles()) {
        for (int k = 0; k < 3; ++k) {
            const Point& p = *t->point(k);
            if (!seen.insert(&p).second) continue;
            const std::vector<std::shared_ptr<Point>> own = set.findPointsAt(Point2D(p.x(), p.y()));
            bool held = false;
            for (const auto& q : own) held = held || std::fabs(q->elevation() - p.elevation()) <= 1e-6;
            const double onLine = 1e-9 + 4 * std::numeric_limits<double>::epsilon() * std::max(p.x(), p.y());
            std::ostringstream heights;
            for (const Line& line : lines) {
                double z = 0;
                if (towards(line, p, &z) > onLine) continue;
                held = held || std::fabs(z - p.elevation()) <= 1e-6;
                heights << " " << z;
            }
            const ::testing::AssertionResult surface = tintest::heldBySurface(plain, p, 1e-6);
            if (held || surface) continue;
            ++off;
            if (off <= 5) ADD_FAILURE() << surface.message() << "; lines through it at" << heights.str();
        }
    }
    EXPECT_EQ(off, 0) << "of " << seen.size() << " corners";
}

std::vector<CornerCase> cornerCases()
{
    struct Row {
        const char* name;
        Layout layout;
        double distance;
    };
    static const Row rows[] = {
        {"Tee2em7", Layout::Tee, 2e-7},
        {"Tee1em7", Layout::Tee, 1e-7},
        {"Tee3em8", Layout::Tee, 3e-8},
        {"Tee1em8", Layout::Tee, 1e-8},
        {"EndBesideTheSide1em7", Layout::EndBesideTheSide, 1e-7},
        {"EndBesideTheSide3em8", Layout::EndBesideTheSide, 3e-8},
        {"EndBesideTheSide1em8", Layout::EndBesideTheSide, 1e-8},
        {"EndBesideTheSide1em9", Layout::EndBesideTheSide, 1e-9},
        {"ShallowCrossing1", Layout::ShallowCrossing, 1},
        {"ShallowCrossing1em1", Layout::ShallowCrossing, 0.1},
        {"ShallowCrossing1em2", Layout::ShallowCrossing, 0.01},
        {"Beside1em7", Layout::Beside, 1e-7},
        {"Beside1em8", Layout::Beside, 1e-8},
        {"Beside1em9", Layout::Beside, 1e-9},
    };
    static std::vector<std::string> names;
    if (names.empty()) {
        for (const char* at : {"", "AtSurveyCoordinates"}) {
            for (const Row& r : rows) names.push_back(std::string(r.name) + at);
        }
    }
    std::vector<CornerCase> cases;
    std::size_t i = 0;
    for (const bool survey : {false, true}) {
        for (const Row& r : rows) cases.push_back(CornerCase{names[i++].c_str(), r.layout, r.distance, survey});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(CloseLines, QualityCorners, ::testing::ValuesIn(cornerCases()),
                         [](const ::testing::TestParamInfo<CornerCase>& p) { return std::string(p.param.name); });

} // namespace
