// Profiles of cross sections checked against what the section code does not
// compute itself: an analytic plane, a brute-force search over every
// triangle for crossed edges and covered ends, and a gridded survey TIN
// made by GDAL's tools.

#include "EditorTestSupport.h"
#include "PointsTestSupport.h"

#include "crosssections/CrossSectionItem.h"
#include "crosssections/CrossSectionLhTableModel.h"

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

using landforge::CrossSectionItem;
using landforge::CrossSectionLhTableRow;
using tin::core::Point;

namespace {

struct XY {
    double x, y;
};

double plane(double x, double y) { return 2 + 0.1 * x - 0.05 * y; }

double orient(const XY& a, const XY& b, const XY& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Closed segments a-b and c-d share a point (touching counts).
bool segmentsMeet(const XY& a, const XY& b, const XY& c, const XY& d)
{
    const double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    auto onSegment = [](const XY& p, const XY& q, const XY& r, double o) {
        return o == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return onSegment(c, d, a, d1) || onSegment(c, d, b, d2) || onSegment(a, b, c, d3) || onSegment(a, b, d, d4);
}

// Every triangle side once, as its two corners.
std::vector<std::pair<XY, XY>> allEdges(const tin::core::Tin& tin)
{
    std::set<std::pair<const Point*, const Point*>> seen;
    std::vector<std::pair<XY, XY>> edges;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const Point* a = t->point(i).get();
            const Point* b = t->point(i + 1).get();
            if (seen.insert(std::minmax(a, b)).second) {
                edges.push_back({{a->x(), a->y()}, {b->x(), b->y()}});
            }
        }
    }
    return edges;
}

// Whether a triangle of the TIN covers the position (its border included).
bool covered(const tin::core::Tin& tin, const XY& p)
{
    for (const auto& t : tin.allTriangles()) {
        const XY a{t->point1()->x(), t->point1()->y()};
        const XY b{t->point2()->x(), t->point2()->y()};
        const XY c{t->point3()->x(), t->point3()->y()};
        const double o1 = orient(a, b, p), o2 = orient(b, c, p), o3 = orient(c, a, p);
        if ((o1 >= 0 && o2 >= 0 && o3 >= 0) || (o1 <= 0 && o2 <= 0 && o3 <= 0)) {
            return true;
        }
    }
    return false;
}

int crossedEdges(const std::vector<std::pair<XY, XY>>& edges, const XY& a, const XY& b)
{
    int n = 0;
    for (const auto& e : edges) {
        n += segmentsMeet(a, b, e.first, e.second) ? 1 : 0;
    }
    return n;
}

tin::core::Tin triangulate(const std::vector<Point>& points)
{
    tin::core::PointSet set;
    for (const Point& p : points) {
        set.addPoint(p);
    }
    return tin::util::PointSetToTin::convertCleanPointSet(set, false, false);
}

bool sortedByL(const std::vector<CrossSectionLhTableRow>& rows)
{
    return std::is_sorted(rows.begin(), rows.end(), [](const auto& p, const auto& q) { return p.l < q.l; });
}

} // namespace

// On the TIN of 10,000 random points of a plane, 50 random sections (some
// ends outside): every row lies on the plane at its L, the rows are sorted,
// the ends give L = 0 and the length, and the rows are the covered ends
// plus the edges that a brute-force test finds crossing the line; the same
// for the extended line, which reaches from minus the length to twice it.
TEST(CrossSectionProfile, PlaneTinAgainstBruteForce)
{
    std::mt19937 random(59);
    std::uniform_real_distribution<double> inside(0, 1000);
    std::vector<Point> points;
    for (int i = 0; i < 10000; ++i) {
        const double x = inside(random);
        const double y = inside(random);
        points.emplace_back(x, y, plane(x, y));
    }
    const tin::core::Tin tin = triangulate(points);
    ASSERT_FALSE(tin.empty());
    const std::vector<std::pair<XY, XY>> edges = allEdges(tin);

    std::uniform_real_distribution<double> around(-150, 1150);
    int insideBoth = 0;
    int extendedOut = 0;
    for (int k = 0; k < 50; ++k) {
        const XY s{around(random), around(random)};
        const XY e{around(random), around(random)};
        CrossSectionItem item(QStringLiteral("s"), Point(s.x, s.y), Point(e.x, e.y), nullptr);
        const double length = std::hypot(e.x - s.x, e.y - s.y);
        for (const bool extended : {false, true}) {
            SCOPED_TRACE(testing::Message() << "section " << k << (extended ? " extended" : ""));
            const XY a = extended ? XY{2 * s.x - e.x, 2 * s.y - e.y} : s;
            const XY b = extended ? XY{2 * e.x - s.x, 2 * e.y - s.y} : e;
            const std::vector<CrossSectionLhTableRow> rows = item.lhTableOf(&tin, extended);
            EXPECT_TRUE(sortedByL(rows));
            for (const CrossSectionLhTableRow& r : rows) {
                const double x = s.x + r.l * (e.x - s.x) / length;
                const double y = s.y + r.l * (e.y - s.y) / length;
                ASSERT_NEAR(r.h, plane(x, y), 1e-9) << "L " << r.l;
                EXPECT_TRUE(r.enabled);
                EXPECT_GE(r.l, (extended ? -length : 0) - 1e-9);
                EXPECT_LE(r.l, (extended ? 2 * length : length) + 1e-9);
            }
            const bool startIn = covered(tin, a);
            const bool endIn = covered(tin, b);
            EXPECT_EQ(rows.size(), std::size_t((startIn ? 1 : 0) + (endIn ? 1 : 0) + crossedEdges(edges, a, b)));
            if (startIn) {
                ASSERT_FALSE(rows.empty());
                EXPECT_NEAR(rows.front().l, extended ? -length : 0, 1e-9);
            }
            if (endIn) {
                ASSERT_FALSE(rows.empty());
                EXPECT_NEAR(rows.back().l, extended ? 2 * length : length, 1e-9);
            }
            insideBoth += (!extended && startIn && endIn) ? 1 : 0;
            extendedOut += (extended && !startIn && !endIn && !rows.empty()) ? 1 : 0;
        }
    }
    // The draw holds both kinds of section that matter.
    EXPECT_GT(insideBoth, 5);
    EXPECT_GT(extendedOut, 5);
}

// Sections along the grid lines and the cell diagonals of a survey grid
// (gdal_translate -of XYZ) run along TIN edges: every row is finite, lies on
// the TIN's own interpolation, and each grid point on the line is a row.
TEST(CrossSectionProfile, GridLinesOfGriddedTin)
{
    QTemporaryDir dir;
    const QString xyz = landforgetest::writeGridXyz(dir.filePath(QStringLiteral("grid")), 8, 6);
    std::vector<Point> points;
    for (const landforgetest::GridPoint& g : landforgetest::readXyz(xyz)) {
        points.emplace_back(g.x, g.y, g.z);
    }
    ASSERT_EQ(points.size(), 48u);
    const tin::core::Tin tin = triangulate(points);
    // Cell centres: x = 1005 + 10 i, y = 2005 + 10 j.
    struct Case {
        XY s, e;
        int gridPoints;
    };
    const Case cases[] = {
        {{1005, 2025}, {1075, 2025}, 8}, // a row, end to end
        {{1015, 2005}, {1015, 2055}, 6}, // a column
        {{1075, 2035}, {990, 2035}, 8},  // a row, leaving the TIN
        {{1005, 2005}, {1055, 2055}, 6}, // cell diagonals
        {{1025, 2015}, {1045, 2015}, 3}, // two cells of a row
    };
    for (const Case& c : cases) {
        CrossSectionItem item(QStringLiteral("g"), Point(c.s.x, c.s.y), Point(c.e.x, c.e.y), nullptr);
        const double length = std::hypot(c.e.x - c.s.x, c.e.y - c.s.y);
        for (const bool extended : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.s.x << "," << c.s.y << " " << extended);
            const std::vector<CrossSectionLhTableRow> rows = item.lhTableOf(&tin, extended);
            ASSERT_FALSE(rows.empty());
            EXPECT_TRUE(sortedByL(rows));
            std::set<long> gridLs;
            for (const CrossSectionLhTableRow& r : rows) {
                ASSERT_TRUE(std::isfinite(r.l) && std::isfinite(r.h));
                const Point p(c.s.x + r.l * (c.e.x - c.s.x) / length, c.s.y + r.l * (c.e.y - c.s.y) / length);
                double z = 0;
                ASSERT_TRUE(tin.interpolatedElevation(p, &z)) << "L " << r.l;
                EXPECT_NEAR(r.h, z, 1e-9) << "L " << r.l;
                const double step =
                    std::abs(c.e.x - c.s.x) > 0 && std::abs(c.e.y - c.s.y) > 0 ? 10 * std::sqrt(2.0) : 10;
                const double k = r.l / step;
                if (std::abs(k - std::round(k)) < 1e-9 && r.l >= -1e-9 && r.l <= length + 1e-9) {
                    gridLs.insert(std::lround(k));
                }
            }
            EXPECT_GE(static_cast<int>(gridLs.size()), c.gridPoints);
        }
    }
}

// Sections the TIN does not reach, a section of no length, the signs of L
// and the bounding box.
TEST(CrossSectionProfile, EdgeCases)
{
    const tin::core::Tin tin =
        triangulate({Point(0, 0, 1.0), Point(10, 0, 2.0), Point(10, 10, 3.0), Point(0, 10, 4.0), Point(4, 6, 5.0)});
    // Wholly outside, also when extended.
    CrossSectionItem outside(QStringLiteral("o"), Point(20, 0), Point(30, 5), nullptr);
    EXPECT_TRUE(outside.lhTableOf(&tin, false).empty());
    EXPECT_TRUE(outside.lhTableOf(&tin, true).empty());
    EXPECT_FALSE(outside.intersectsTin(tin));
    EXPECT_TRUE(outside.lhTableOf(nullptr, false).empty());
    const tin::core::Tin empty;
    EXPECT_TRUE(outside.lhTableOf(&empty, true).empty());

    // Start equals end: both ends, at L = -0, with the TIN's elevation.
    CrossSectionItem point(QStringLiteral("p"), Point(2, 2), Point(2, 2), nullptr);
    const std::vector<CrossSectionLhTableRow> rows = point.lhTableOf(&tin, true);
    ASSERT_EQ(rows.size(), 2u);
    double z = 0;
    ASSERT_TRUE(tin.interpolatedElevation(Point(2, 2), &z));
    for (const CrossSectionLhTableRow& r : rows) {
        EXPECT_EQ(r.l, 0.0);
        EXPECT_TRUE(std::signbit(r.l));
        EXPECT_DOUBLE_EQ(r.h, z);
    }
    EXPECT_LT(point.distanceFromStart(Point(5, 6)), 0);
    EXPECT_DOUBLE_EQ(point.distanceFromStart(Point(5, 6)), -5);

    // Ahead of the start positive, behind it negative, the start -0.
    CrossSectionItem line(QStringLiteral("l"), Point(10, 5), Point(2, 9), nullptr);
    EXPECT_DOUBLE_EQ(line.distanceFromStart(Point(2, 9)), std::hypot(8, 4));
    EXPECT_DOUBLE_EQ(line.distanceFromStart(Point(18, 1)), -std::hypot(8, 4));
    EXPECT_TRUE(std::signbit(line.distanceFromStart(Point(10, 5))));
    EXPECT_EQ(line.boundingBox(), QRectF(2, 5, 8, 4));
    const std::vector<tin::core::Point2D> ends = line.polyline(true).points();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].x(), 18);
    EXPECT_EQ(ends[0].y(), 1);
    EXPECT_EQ(ends[1].x(), -6);
    EXPECT_EQ(ends[1].y(), 13);
}

// The window's L-H table: the check column switches rows on and off, L and
// H stay as they are although the model reports success.
TEST(CrossSectionLhTable, ChecksAndReadOnlyValues)
{
    std::vector<CrossSectionLhTableRow> rows(3);
    rows[1].l = 2.5;
    rows[1].h = 7;
    landforge::CrossSectionLhTableModel model(&rows);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("L"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("H"));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model.setData(model.index(1, 1), 99.0));
    EXPECT_TRUE(model.setData(model.index(1, 2), 99.0));
    EXPECT_EQ(model.data(model.index(1, 1)).toDouble(), 2.5);
    EXPECT_EQ(model.data(model.index(1, 2)).toDouble(), 7.0);
    EXPECT_FALSE(model.setData(model.index(5, 0), true));
    model.setPointsEnabled({0, 2, 7, -1}, false);
    EXPECT_FALSE(rows[0].enabled);
    EXPECT_FALSE(rows[2].enabled);
    model.setPointsEnabled({1}, true);
    EXPECT_TRUE(rows[1].enabled);
    landforge::CrossSectionLhTableModel none(nullptr);
    EXPECT_EQ(none.rowCount(), 0);
}
