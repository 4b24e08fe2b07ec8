/*
 * Tests molds without any user interface: their data and bounds, their sweep along a path into a
 * TIN, and the container that groups them by edit type. The sweep tests use GEOS as a second
 * opinion, comparing the united triangles with the expected area and the outline check with GEOS's
 * own test for self-crossing. One trapezoid profile serves nearly all sweeps, so the expected
 * widths and heights can be worked out by hand. The container tests look at the built-in templates
 * first and then at how groups loaded from XML replace them.
 */
#include "molds/MoldItem.h"
#include "molds/MoldsContainer.h"

#include "common/exception/RuntimeException.h"
#include "tin/core/Geometry.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tin/core/Triangle.h"
#include "tincreator/util/TinFromMoldPathCreator.h"

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/CoordinateSequenceFactory.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include <QDomDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using landforge::MoldItem;
using mold::core::Mold;
using tin::core::Point;

namespace {

// Each triple is x, y and elevation.
std::vector<Point> path(std::initializer_list<std::array<double, 3>> points)
{
    std::vector<Point> p;
    for (const auto& a : points) {
        p.emplace_back(a[0], a[1], a[2]);
    }
    return p;
}

// Merges all triangles into one geometry, so that shared edges vanish and overlaps count once. The
// result belongs to the caller.
std::unique_ptr<geos::geom::Geometry> unionOf(const tin::core::Tin& tin)
{
    std::vector<std::unique_ptr<geos::geom::Polygon>> parts;
    for (const auto& t : tin.allTriangles()) {
        // Cloned because the multipolygon takes ownership of its parts while the triangles keep
        // theirs.
        parts.emplace_back(t->geosPolygon()->clone());
    }
    return tin::core::defaultGeometryFactory()->createMultiPolygon(std::move(parts))->Union();
}

// The outline ring of an open sweep as GEOS sees it: side A forward, side B
// backward, closed.
bool ringIsSimple(const std::vector<Point>& a, const std::vector<Point>& b)
{
    std::vector<geos::geom::Coordinate> coords;
    for (const Point& p : a) {
        coords.emplace_back(p.x(), p.y());
    }
    // Side B runs backward so that the end of A joins the end of B; taken forward, the two
    // connecting lines would cross on a straight band.
    for (auto it = b.rbegin(); it != b.rend(); ++it) {
        coords.emplace_back(it->x(), it->y());
    }
    // Repeats the first point to close the ring. Side A must not be empty here, as front() of an
    // empty vector is undefined; the caller checks this.
    coords.emplace_back(a.front().x(), a.front().y());
    auto seq = tin::core::defaultGeometryFactory()->getCoordinateSequenceFactory()->create(std::move(coords));
    return tin::core::defaultGeometryFactory()->createLineString(std::move(seq))->isSimple();
}

MoldItem trapezoid(Mold::EditType type = Mold::Add)
{
    // Six wide, with a flat top at H 1 between L -1 and 1 and sides falling to 0 at -3 and 3. The
    // lowest H is therefore 0 and the highest 1.
    return MoldItem(QStringLiteral("t"), type, {-3, -1, 1, 3}, {0, 1, 1, 0}, 0, 0, nullptr);
}

} // namespace

TEST(MoldItem, ReadersCheckIndicesAndBoundingRect)
{
    MoldItem empty(Mold::Add, nullptr);
    // With no points the rectangle is null, while reading the first or last point throws.
    EXPECT_TRUE(empty.boundingRect().isNull());
    EXPECT_THROW(empty.firstPoint(), std::out_of_range);
    EXPECT_THROW(empty.lastPoint(), std::out_of_range);

    MoldItem one(QString(), Mold::Sub, {2}, {3}, 0, 0, nullptr);
    // The base point (0, 0) belongs to the bounds, so a single vertex at (2, 3) still gives a
    // rectangle of 2 by 3.
    EXPECT_EQ(one.boundingRect(), QRectF(0, 0, 2, 3));
    try {
        one.pointAt(1);
        FAIL();
    } catch (const std::out_of_range& e) {
        // The exact text is part of the expected behaviour, not just the exception type.
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW(one.hValue(1), std::out_of_range);
    EXPECT_EQ(one.lastPoint(), QPointF(2, 3));

    MoldItem base(QString(), Mold::Add, {-1, 1}, {4, 5}, 3, -2, nullptr);
    // Base (3, -2) widens both directions: L runs from -1 to 3 (width 4) and H from -2 to 5
    // (height 7).
    EXPECT_EQ(base.boundingRect(), QRectF(-1, -2, 4, 7));
}

TEST(MoldItem, FileIndexAndEditTypeText)
{
    MoldItem item(Mold::Add, nullptr);
    item.setFileIndex(12);
    EXPECT_EQ(item.filename(), "mold12.mld");
    item.setFileIndex(1);
    EXPECT_EQ(item.filename(), "mold1.mld");
    EXPECT_EQ(MoldItem::editTypeText(Mold::Add), QStringLiteral("Add"));
    EXPECT_EQ(MoldItem::editTypeText(Mold::Sub), QStringLiteral("Sub"));
    EXPECT_EQ(MoldItem::editTypeText(Mold::Overwrite), QStringLiteral("Overwrite"));
    // An item made without an edit type gives an empty text instead of failing.
    EXPECT_EQ(MoldItem(nullptr).editTypeText(), QString());
}

TEST(MoldItem, PointsInPolygonIsStrict)
{
    MoldItem item(QString(), Mold::Add, {0, 1, 2, 3}, {0, 1, 0, 5}, 0, 0, nullptr);
    // Rectangle from (0.5, -1) to (2, 2): vertex 1 inside, vertex 2 on the
    // right edge (left out), the others outside.
    const tin::core::Polygon rect({{0.5, -1}, {0.5, 2}, {2, 2}, {2, -1}});
    EXPECT_EQ(item.pointsInPolygon(rect), (std::vector<std::size_t>{1}));
    // When several vertices lie inside, their indices come in ascending order.
    const tin::core::Polygon all({{-1, -1}, {-1, 6}, {4, 6}, {4, -1}});
    EXPECT_EQ(item.pointsInPolygon(all), (std::vector<std::size_t>{0, 1, 2, 3}));
    // Two corners enclose no area, so nothing can be inside.
    EXPECT_TRUE(item.pointsInPolygon(tin::core::Polygon({{-1, -1}, {4, 6}})).empty());
    // A rectangle of zero height has two edges of non-zero length only.
    EXPECT_TRUE(item.pointsInPolygon(tin::core::Polygon({{-1, 1}, {-1, 1}, {4, 1}, {4, 1}})).empty());
}

// The swept TIN covers the band exactly; its end sections lie flat at the
// path elevation plus the lowest H, the middle section follows the mold.
TEST(MoldSweep, StraightPathGivesTheBandWithFlatEnds)
{
    const double z = 10;
    const MoldItem item = trapezoid();
    // createTin hands over a raw pointer that the caller owns.
    std::unique_ptr<tin::core::Tin> tin(item.createTin(path({{0, 0, z}, {20, 0, z}, {40, 0, z}}), false, {}));
    ASSERT_TRUE(tin);
    // The path is 40 long and the mold reaches 3 to each side. The clone is needed because the
    // Polygon is a temporary that ends with this statement.
    const auto rectangle = tin::core::Polygon({{0, -3}, {0, 3}, {40, 3}, {40, -3}}).geosGeometry()->clone();
    // The symmetric difference counts missing as well as surplus area, so one comparison covers
    // both.
    EXPECT_LT(unionOf(*tin)->symDifference(rectangle.get())->getArea(), 1e-9);

    // Counted so that the test can't pass merely because no vertex met the conditions below.
    int ends = 0, middle = 0;
    for (const auto& t : tin->allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const Point& p = *t->point(i);
            if (p.x() == 0 || p.x() == 40) {
                // The lowest H of the trapezoid is 0, which puts both ends at exactly the path
                // elevation.
                EXPECT_NEAR(p.elevation(), z + 0, 1e-12) << p.x() << " " << p.y();
                ++ends;
            } else if (std::abs(p.x() - 20) < 1e-12) {
                const double l = std::abs(p.y());
                // The height of the trapezoid at distance l from the axis: 1 up to l = 1, then
                // falling by 1 over 2 units. At l = 2 this gives 0.5, so the elevation there is
                // 10.5.
                const double h = l <= 1 ? 1 : 1 - (l - 1) / 2;
                EXPECT_NEAR(p.elevation(), z + h, 1e-12) << p.y();
                ++middle;
            }
        }
    }
    EXPECT_GT(ends, 0);
    EXPECT_GT(middle, 0);
}

TEST(MoldSweep, FlattenChoiceByTypeAndClosedPath)
{
    const std::vector<Point> open = path({{0, 0, 0}, {20, 0, 0}});
    // The first corner isn't repeated at the end; the closed flag passed to createTin joins the
    // last corner to it.
    const std::vector<Point> square = path({{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}});
    // A Sub mold levels its ends to the highest H.
    std::unique_ptr<tin::core::Tin> sub(trapezoid(Mold::Sub).createTin(open, false, {}));
    ASSERT_TRUE(sub);
    for (const auto& t : sub->allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            if (t->point(i)->x() == 0) {
                // The path lies at elevation 0 and the highest H is 1. An Add mold would give 0
                // here.
                EXPECT_NEAR(t->point(i)->elevation(), 1, 1e-12);
            }
        }
    }
    // Levelling needs a choice between lowest and highest H, and Overwrite has neither, so an open
    // path throws. A closed path has no ends to level, and the same mold works.
    const MoldItem overwrite = trapezoid(Mold::Overwrite);
    try {
        overwrite.createTin(open, false, {});
        FAIL();
    } catch (const common::exception::RuntimeException& e) {
        EXPECT_STREQ(e.what(), "Overwrite not handled.");
    }
    std::unique_ptr<tin::core::Tin> closed(overwrite.createTin(square, true, {}));
    EXPECT_TRUE(closed);
    std::unique_ptr<tin::core::Tin> closedSub(trapezoid(Mold::Sub).createTin(square, true, {}));
    EXPECT_TRUE(closedSub);
}

// Open paths: the answer is GEOS's isSimple of the same outline ring.
TEST(MoldSweep, OpenPathValidityAgreesWithGeos)
{
    const MoldItem item = trapezoid();
    // The mold reaches 3 to each side. The hairpin's legs are only 2 apart, so its band overlaps
    // itself, while the legs of the right angle are long enough for the bend.
    const struct {
        const char* name;
        std::vector<Point> path;
        bool expected;
    } cases[] = {
        {"straight", path({{0, 0, 0}, {40, 0, 0}}), true},
        {"right angle", path({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}}), true},
        {"hairpin", path({{0, 0, 0}, {40, 0, 0}, {40, 2, 0}, {0, 2, 0}}), false},
        {"sharp bend", path({{0, 0, 0}, {40, 0, 0}, {0, 2, 0}}), false},
        {"figure eight", path({{0, 0, 0}, {40, 40, 0}, {40, 0, 0}, {0, 40, 0}}), false},
    };
    for (const auto& c : cases) {
        // Builds the same two sides apart from the function under test, to feed the GEOS check and
        // the pairwise check.
        tincreator::util::TinFromMoldPathCreator creator(*item.mold(), c.path);
        const auto a = creator.createOutlineSide(true, false);
        const auto b = creator.createOutlineSide(false, false);
        const bool valid = landforge::createMoldOutlineSides(item, c.path, false);
        // A bend too sharp for the width leaves the sweep without sides.
        if (!a.empty() && !b.empty()) {
            EXPECT_EQ(valid, ringIsSimple(a, b)) << c.name;
        }
        EXPECT_EQ(valid, c.expected) << c.name;
        // The slower pairwise check must agree in every case, also where a side came out empty.
        EXPECT_EQ(landforge::outlineSidesSimplePairwise(a, b, false), valid) << c.name;
    }
}

// Closed paths test each side alone: a side crossing itself is invalid even
// with a clean other side; the sides may cross each other.
TEST(MoldSweep, ClosedPathSidesAreTestedApart)
{
    // A plain square; its last edge back to the start is not listed.
    const std::vector<Point> clean = path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // Four edges: the first and the third cross (the first and the last
    // edge are never paired).
    const std::vector<Point> crossing = path({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {-5, 20, 0}});
    // Runs along x = 5 from y -5 to 15 and so cuts the square, but never crosses itself.
    const std::vector<Point> across = path({{5, -5, 0}, {5, 15, 0}, {6, 15, 0}});
    // Both implementations have the same signature and must give the same answers, so one set of
    // expectations runs through each.
    for (bool fast : {true, false}) {
        auto test = fast ? landforge::outlineSidesValid : landforge::outlineSidesSimplePairwise;
        EXPECT_TRUE(test(clean, across, true));
        EXPECT_FALSE(test(crossing, clean, true));
        EXPECT_FALSE(test(clean, crossing, true));
        // An empty side gives no valid sweep.
        EXPECT_FALSE(test(clean, {}, true));
        EXPECT_FALSE(test({}, clean, false));
    }
    // A real closed square: both sides clean.
    const MoldItem item = trapezoid();
    // With sides of 40 and a reach of 3, the inner side remains a proper square.
    EXPECT_TRUE(landforge::createMoldOutlineSides(item, path({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}}), true));
}

TEST(MoldSweep, PathWithoutSectionIsNotValid)
{
    const MoldItem item = trapezoid();
    // One point, two equal points and no point at all have no length and so no direction to sweep
    // along. The answer must be false for open and closed paths, without an exception.
    for (const auto& p : {path({{3, 3, 0}}), path({{3, 3, 0}, {3, 3, 0}}), std::vector<Point>()}) {
        EXPECT_FALSE(landforge::createMoldOutlineSides(item, p, false));
        EXPECT_FALSE(landforge::createMoldOutlineSides(item, p, true));
    }
}

TEST(MoldsContainer, TemplatesAndGroupLookup)
{
    // Declared before the container, so it is destroyed after it.
    mvc::proj::ProjectItem owner(nullptr);
    landforge::MoldsContainer container(&owner);
    // The names are compared letter by letter, including the missing space in "Slope 2(Add)".
    const QStringList add = {"Slope 1 (Add)", "Convex (Add)", "Slope 2(Add)", "Concave (Add)", "Level plane (Add)"};
    const auto& molds = container.moldGroupItem(0)->moldItems();
    // Asserted, since the loop below reads five entries by index.
    ASSERT_EQ(molds.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(molds[i]->name(), add[i]);
        EXPECT_EQ(molds[i]->editType(), Mold::Add);
        EXPECT_EQ(molds[i]->baseL(), 0);
    }
    // The concave template: a floor at -2 with both sides rising to 11.
    EXPECT_EQ(molds[3]->h(), (std::vector<double>{11, -2, -2, 11}));
    // Group 1 holds the Sub molds with the templates in the same order, so index 2 is Slope 2 here
    // too.
    EXPECT_EQ(container.moldGroupItem(1)->moldItems()[2]->name(), QStringLiteral("Slope 2(Sub)"));
    EXPECT_EQ(container.moldGroupItem(1)->moldItems()[2]->editType(), Mold::Sub);
    try {
        // Only Add (0) and Sub (1) have a group; asking for Overwrite (2) throws.
        container.moldGroupItem(2);
        FAIL();
    } catch (const common::exception::RuntimeException& e) {
        EXPECT_STREQ(e.what(), "Overwrite not handled.");
    }
}

// The groups are read by position: names play no part, a missing child gives
// an empty group and the molds take their group's type. (No project: the
// mold files are not read.)
TEST(MoldsContainer, LoadsGroupsByPosition)
{
    // The first child element fills the Add group and the second the Sub group. In the first row
    // the element names say the opposite and s1 and s2 still land in Add. In the last row A is
    // empty, so Add stays empty, B goes to Sub and the third child C is ignored.
    const struct {
        const char* xml;
        QStringList add, sub;
    } cases[] = {
        {"<M><MoldsForSub><Mold name='s1'/><Mold name='s2'/></MoldsForSub><MoldsForAdd><Mold "
         "name='a1'/></MoldsForAdd></M>",
         {"s1", "s2"},
         {"a1"}},
        {"<M><X><Mold name='a1'/></X></M>", {"a1"}, {}},
        {"<M/>", {}, {}},
        {"<M><A/><B><Mold name='b'/></B><C><Mold name='c'/></C></M>", {}, {"b"}},
    };
    for (const auto& c : cases) {
        mvc::proj::ProjectItem owner(nullptr);
        landforge::MoldsContainer container(&owner);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QByteArray(c.xml)));
        // The new container starts with its templates, and loading replaces them: for "<M/>" both
        // groups end up empty.
        container.loadFromProjectMainFile(doc.documentElement());
        for (int type : {0, 1}) {
            QStringList loaded;
            for (const MoldItem* m : container.moldGroupItem(type)->moldItems()) {
                loaded << m->name();
                // File numbers follow the position within the group and start at 1 in each: s2
                // gets mold2.mld, a1 in the other group mold1.mld. The size is read after the name
                // was appended, so it is already the number counted from 1.
                EXPECT_EQ(m->filename(), QStringLiteral("mold%1.mld").arg(loaded.size()).toStdString());
            }
            EXPECT_EQ(loaded, type == 0 ? c.add : c.sub) << c.xml;
        }
    }
}
