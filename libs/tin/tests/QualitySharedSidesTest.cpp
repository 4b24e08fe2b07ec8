#include <gtest/gtest.h>

#include "TinCheck.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "common/exception/RuntimeException.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/TinModifier.h"

using namespace tin::core;
using tin::util::PointSetToTin;
using tin::util::TinModifier;
using tintest::isConsistent;
using tintest::planeArea;

namespace {

const std::string DATA = std::string(KELPA_TEST_DATA_DIR) + "/";

using XY = std::pair<double, double>;

// Regions (rings of corners, counter-clockwise) and holes, corners at one
// place one point; interior points at an elevation of their own.
struct SharedCase {
    const char* name;
    std::vector<std::vector<XY>> regions;
    std::vector<std::vector<XY>> holes;
    std::vector<XY> points;
    // Covered area, polygons and holes of the outline.
    double area;
    std::size_t polygons;
    std::size_t outlineHoles;
};

double heightAt(double x, double y) { return 10 + 0.05 * x + 0.1 * y + 0.01 * x * y; }

PointSet setOf(const SharedCase& c, double ox, double oy)
{
    PointSet set;
    std::vector<std::pair<XY, std::shared_ptr<Point>>> made;
    auto point = [&](const XY& xy) {
        for (const auto& m : made) {
            if (m.first == xy) return m.second;
        }
        made.emplace_back(xy, set.addPoint(Point(ox + xy.first, oy + xy.second, heightAt(xy.first, xy.second))));
        return made.back().second;
    };
    auto ring = [&](const std::vector<XY>& corners) {
        std::vector<std::shared_ptr<Point>> r;
        for (const XY& xy : corners) r.push_back(point(xy));
        r.push_back(r.front());
        return std::make_shared<PointRing>(r);
    };
    for (const auto& r : c.regions) set.addRegion(ring(r));
    for (const auto& h : c.holes) set.addHole(ring(h));
    for (const XY& p : c.points) set.addPoint(Point(ox + p.first, oy + p.second, heightAt(p.first, p.second) + 2));
    return set;
}

// Points of set moved by (ox, oy).
PointSet moved(const PointSet& set, double ox, double oy)
{
    PointSet result;
    std::vector<std::pair<const Point*, std::shared_ptr<Point>>> made;
    auto point = [&](const std::shared_ptr<Point>& p) {
        for (const auto& m : made) {
            if (m.first == p.get()) return m.second;
        }
        made.emplace_back(p.get(), result.addPoint(Point(p->x() + ox, p->y() + oy, p->elevation())));
        return made.back().second;
    };
    auto ring = [&](const PointRing& r) {
        std::vector<std::shared_ptr<Point>> pts;
        for (const auto& p : r.points()) pts.push_back(point(p));
        return std::make_shared<PointRing>(pts);
    };
    for (const auto& r : set.allRegions()) result.addRegion(ring(*r));
    for (const auto& h : set.allHoles()) result.addHole(ring(*h));
    for (const auto& p : set.allPoints()) point(p);
    return result;
}

// A grid of 14 x 14 cells of 1 m turned by 0.3 rad about (ox - 1, oy - 1),
// a plane rising gently to the east.
Tin turnedGrid(double ox, double oy)
{
    const double cs = std::cos(0.3), sn = std::sin(0.3);
    auto at = [&](int i, int j) {
        const double u = i - 1, v = j - 3;
        const double x = u * cs - v * sn, y = u * sn + v * cs;
        return Point(ox + x, oy + y, 10.5 + 0.04 * x);
    };
    Tin tin;
    for (int i = 0; i < 14; ++i) {
        for (int j = 0; j < 14; ++j) {
            tin.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            tin.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return tin;
}

// The overlays of the grid on tin, each of which must succeed: the plane
// areas of add, sub and overwrite, and how far add and sub together miss
// what cut and fill says they hold (where both lie, add keeps the higher
// surface and sub the lower, elsewhere both the first).
std::vector<double> overlays(const Tin& tin, const Tin& grid)
{
    std::vector<double> figures;
    std::vector<double> volumes;
    for (const auto& overlay :
         std::vector<std::function<Tin(bool*)>>{[&](bool* ok) { return TinModifier::add(tin, grid, ok); },
                                                [&](bool* ok) { return TinModifier::sub(tin, grid, ok); },
                                                [&](bool* ok) { return TinModifier::overwrite(tin, grid, ok); }}) {
        bool ok = false;
        const Tin result = overlay(&ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(isConsistent(result));
        figures.push_back(planeArea(result));
        volumes.push_back(tintest::volume(result));
    }
    bool ok = false;
    double above = 0, below = 0;
    TinModifier::calculateDifferences(tin, grid, &ok, &above, &below);
    EXPECT_TRUE(ok);
    figures.push_back(volumes[0] + volumes[1] - (2 * tintest::volume(tin) + above + below));
    return figures;
}

// The outline of tin is valid GEOS and has the case's area, polygons and
// holes: no crack along a side two regions share.
void expectWholeOutline(const Tin& tin, const SharedCase& c)
{
    const geos::geom::MultiPolygon* outline = tin.geosMultiPolygon();
    ASSERT_TRUE(outline->isValid());
    EXPECT_NEAR(outline->getArea(), c.area, 1e-9 * c.area);
    ASSERT_EQ(outline->getNumGeometries(), c.polygons);
    std::size_t holes = 0;
    for (std::size_t i = 0; i < outline->getNumGeometries(); ++i) {
        holes += dynamic_cast<const geos::geom::Polygon*>(outline->getGeometryN(i))->getNumInteriorRing();
    }
    EXPECT_EQ(holes, c.outlineHoles);
}

void PrintTo(const std::pair<SharedCase, bool>& c, std::ostream* os)
{
    *os << c.first.name << (c.second ? " at survey coordinates" : "");
}

class QualitySharedSides : public ::testing::TestWithParam<std::pair<SharedCase, bool>> {};

TEST_P(QualitySharedSides, RefineTheSidesOnceAndOverlayLikeThePlainTin)
{
    const SharedCase& c = GetParam().first;
    const bool survey = GetParam().second;
    const double ox = survey ? 512345.25 : 0, oy = survey ? 5212345.75 : 0;
    const PointSet set = std::string(c.name) == "SquareAndRectangleFromTheFile"
                             ? moved(tintest::readPointSet(DATA + "shared-side.ps"), ox, oy)
                             : setOf(c, ox, oy);
    const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
    const Tin quality = PointSetToTin::convertCleanPointSet(set, false, true);
    ASSERT_TRUE(isConsistent(quality));
    EXPECT_GT(quality.allTriangles().size(), plain.allTriangles().size());
    // Border sides only where the outline runs: a side two regions share
    // has triangles on both of its hands all along.
    expectWholeOutline(plain, c);
    expectWholeOutline(quality, c);
    std::vector<std::shared_ptr<PointRing>> regions, holes;
    quality.regionsAndHoles(regions, holes);
    EXPECT_EQ(regions.size(), c.polygons);
    EXPECT_EQ(holes.size(), c.outlineHoles);
    // The overlays cover what they cover with the plain TIN; cut and fill
    // differ by the two surfaces' own difference only.
    const Tin grid = turnedGrid(ox, oy);
    const std::vector<double> q = overlays(quality, grid);
    const std::vector<double> p = overlays(plain, grid);
    ASSERT_EQ(q.size(), p.size());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(q[k], p[k], 1e-8 * p[k]) << k;
    EXPECT_NEAR(q[3], 0, 1e-7 * c.area) << "quality";
    EXPECT_NEAR(p[3], 0, 1e-7 * c.area) << "plain";
}

std::vector<std::pair<SharedCase, bool>> sharedCases()
{
    const std::vector<SharedCase> cases{
        {"TwoSquares",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}},
         {},
         {{5, 5}},
         200,
         1,
         0},
        {"SquareAndRectangleFromTheFile", {}, {}, {}, 135, 1, 0},
        {"SquareAndRectangleInPart",
         {{{0, 0}, {10, 0}, {10, 3}, {10, 8}, {10, 10}, {0, 10}}, {{10, 3}, {17, 3}, {17, 8}, {10, 8}}},
         {},
         {{9.5, 5}},
         135,
         1,
         0},
        {"ThreeInARowAndOneAbove",
         {{{0, 0}, {6, 0}, {6, 6}, {0, 6}},
          {{6, 0}, {12, 0}, {12, 6}, {6, 6}},
          {{12, 0}, {18, 0}, {18, 6}, {12, 6}},
          {{6, 6}, {12, 6}, {12, 9}, {6, 9}}},
         {},
         {{3, 3}, {11.7, 5.8}},
         126,
         1,
         0},
        {"IslandInACornerOfAHole",
         {{{0, 0}, {12, 0}, {12, 12}, {0, 12}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}},
         {{{4, 4}, {6, 4}, {8, 4}, {8, 8}, {4, 8}, {4, 6}}},
         {{2, 2}, {5, 5.5}},
         132,
         1,
         1},
        {"IslandInPartOfAHole",
         {{{0, 0}, {12, 0}, {12, 12}, {0, 12}}, {{4, 4}, {8, 4}, {8, 6}, {4, 6}}},
         {{{4, 4}, {8, 4}, {8, 6}, {8, 8}, {4, 8}, {4, 6}}},
         {{2, 2}},
         136,
         1,
         1},
    };
    std::vector<std::pair<SharedCase, bool>> result;
    for (const SharedCase& c : cases) {
        result.emplace_back(c, false);
        result.emplace_back(c, true);
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(Layouts, QualitySharedSides, ::testing::ValuesIn(sharedCases()),
                         [](const ::testing::TestParamInfo<std::pair<SharedCase, bool>>& p) {
                             return std::string(p.param.first.name) + (p.param.second ? "AtSurveyCoordinates" : "");
                         });

// A 2 x 1 network whose left square's right side runs whole from (1, 0) to
// (1, 1) while the right square has a corner at (1, 0.5) on it: a crack a
// network read from a file may hold (here written to a TIN archive and read
// back). The outline and every overlay refuse it, naming the corner.
TEST(PlantedTJunction, IsRefusedNamingThePlaceByTheOutlineAndEveryOverlay)
{
    for (const bool survey : {false, true}) {
        SCOPED_TRACE(survey ? "survey" : "origin");
        const double ox = survey ? 512345.25 : 0, oy = survey ? 5212345.75 : 0;
        auto p = [&](double x, double y) { return Point(ox + x, oy + y, 10 + x); };
        Tin planted;
        planted.addTriangle(p(0, 0), p(1, 0), p(1, 1));
        planted.addTriangle(p(0, 0), p(1, 1), p(0, 1));
        planted.addTriangle(p(1, 0), p(2, 0), p(1, 0.5));
        planted.addTriangle(p(1, 0.5), p(2, 0), p(2, 1));
        planted.addTriangle(p(1, 0.5), p(2, 1), p(1, 1));
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("planted_" + std::to_string(::getpid()) + ".tin");
        tin::io::TinTinExporter().exportTin(path.c_str(), planted);
        const Tin cracked = tin::io::TinTinImporter().importTin(path.c_str());
        std::filesystem::remove(path);
        ASSERT_EQ(cracked.allTriangles().size(), 5u);
        ASSERT_TRUE(isConsistent(cracked));
        std::ostringstream place;
        place.precision(17);
        auto refused = [&](const std::function<void()>& run) {
            try {
                run();
            } catch (const common::exception::RuntimeException& e) {
                const std::string text = e.what();
                EXPECT_NE(text.find("T-junction at ("), std::string::npos) << text;
                const std::size_t at = text.find(" at (");
                std::istringstream in(text.substr(at + 5));
                double x = 0, y = 0;
                char comma = 0;
                in >> x >> comma >> y;
                EXPECT_DOUBLE_EQ(x, ox + 1) << text;
                EXPECT_DOUBLE_EQ(y, oy + 0.5) << text;
                return;
            }
            ADD_FAILURE() << "not refused";
        };
        refused([&] { cracked.geosMultiPolygon(); });
        const Tin grid = turnedGrid(ox, oy);
        bool ok = false;
        double above = 0, below = 0;
        for (const bool first : {true, false}) {
            const Tin& a = first ? cracked : grid;
            const Tin& b = first ? grid : cracked;
            refused([&] { TinModifier::add(a, b, &ok); });
            refused([&] { TinModifier::sub(a, b, &ok); });
            refused([&] { TinModifier::overwrite(a, b, &ok); });
            refused([&] { TinModifier::calculateDifferences(a, b, &ok, &above, &below); });
        }
    }
}

} // namespace
