#include "MoldSweep.h"
#include "SweepTestSupport.h"

#include "common/exception/RuntimeException.h"

#include <gtest/gtest.h>

#include <cmath>

using mold::core::Mold;
using tin::core::Point;
using tincreator::util::Section;
using tincreator::util::sweepMold;

namespace {

const Mold& SYMMETRIC = symmetricMold();
// widthL 1, widthR 3: corner margin 0.4.
const Mold LOPSIDED(Mold::Add, {-1, 0, 3}, {0, 0, 0}, 0, 0);

// Position of the section's path point (L = 0, the middle of the molds here)
// and the unit direction of travel there.
struct Place {
    double x, y, z, dx, dy;
};

Place placeOf(const Section& s)
{
    const Point& left = s.front();
    const Point& mid = s[1];
    const double lx = mid.x() - left.x(), ly = mid.y() - left.y();
    const double len = std::hypot(lx, ly);
    // The first point lies on the left: the direction of travel is the left
    // vector turned clockwise.
    return {mid.x(), mid.y(), mid.elevation(), -ly / len, lx / len};
}

void expectPlaces(const std::vector<Section>& sections, const std::vector<Place>& expected, const char* name)
{
    ASSERT_EQ(sections.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Place p = placeOf(sections[i]);
        EXPECT_NEAR(p.x, expected[i].x, 1e-9) << name << " section " << i;
        EXPECT_NEAR(p.y, expected[i].y, 1e-9) << name << " section " << i;
        EXPECT_NEAR(p.z, expected[i].z, 1e-9) << name << " section " << i;
        EXPECT_NEAR(p.dx, expected[i].dx, 1e-9) << name << " section " << i;
        EXPECT_NEAR(p.dy, expected[i].dy, 1e-9) << name << " section " << i;
    }
}

// The sections of the closing leg of the 40 m square swept anticlockwise
// from (0, 0), then those of its other three sides.
std::vector<Place> withSquareSides(std::vector<Place> closingLeg)
{
    const std::vector<Place> sides = {{3.6, 0, 1, 1, 0},   {36.4, 0, 1, 1, 0},   {40, 3.6, 1, 0, 1},
                                      {40, 36.4, 1, 0, 1}, {36.4, 40, 1, -1, 0}, {3.6, 40, 1, -1, 0}};
    closingLeg.insert(closingLeg.end(), sides.begin(), sides.end());
    return closingLeg;
}

bool allFinite(const std::vector<Section>& sections)
{
    for (const Section& s : sections) {
        for (const Point& p : s) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.elevation())) return false;
        }
    }
    return true;
}

} // namespace

TEST(MoldSweep, StraightPathGivesOneSectionAtEachEnd)
{
    const std::vector<Section> s = sweepMold(SYMMETRIC, path({{0, 0, 10}, {10, 0, 12}}), false, {});
    ASSERT_EQ(s.size(), 2u);
    const double expected[2][3][3] = {{{0, 3, 9}, {0, 0, 11}, {0, -3, 11}}, {{10, 3, 11}, {10, 0, 13}, {10, -3, 13}}};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(s[k].size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s[k][i].x(), expected[k][i][0], 1e-12);
            EXPECT_NEAR(s[k][i].y(), expected[k][i][1], 1e-12);
            EXPECT_NEAR(s[k][i].elevation(), expected[k][i][2], 1e-12);
            EXPECT_EQ(s[k][i].id(), -1);
        }
    }
    // Travelling the other way puts negative L on the other side.
    const std::vector<Section> back = sweepMold(SYMMETRIC, path({{10, 0, 12}, {0, 0, 10}}), false, {});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0][0].y(), -3, 1e-12);
    EXPECT_NEAR(back[1][0].x(), 0, 1e-12);
}

TEST(MoldSweep, PlacesSectionsAlongTheSettledChain)
{
    struct Case {
        const char* name;
        const Mold* mold;
        std::vector<Point> path;
        bool closed;
        std::unordered_set<std::size_t> indexSet;
        std::vector<Place> expected;
    };
    const double s = 1 / std::sqrt(26.0); // unit (5, 1) and (5, -1) directions
    const std::vector<Case> cases = {
        {"left turn: 3 m trim and 0.6 m margin",
         &SYMMETRIC,
         path({{-20, 0, 0}, {0, 0, 4}, {0, 20, 0}}),
         false,
         {},
         {{-20, 0, 1, 1, 0}, {-3.6, 0, 4.28, 1, 0}, {0, 3.6, 4.28, 0, 1}, {0, 20, 1, 0, 1}}},
        {"left turn trims by the left width",
         &LOPSIDED,
         path({{-20, 0, 0}, {0, 0, 0}, {0, 20, 0}}),
         false,
         {},
         {{-20, 0, 0, 1, 0}, {-1.4, 0, 0, 1, 0}, {0, 1.4, 0, 0, 1}, {0, 20, 0, 0, 1}}},
        {"right turn trims by the right width",
         &LOPSIDED,
         path({{-20, 0, 0}, {0, 0, 0}, {0, -20, 0}}),
         false,
         {},
         {{-20, 0, 0, 1, 0}, {-3.4, 0, 0, 1, 0}, {0, -3.4, 0, 0, -1}, {0, -20, 0, 0, -1}}},
        {"a short first leg collapses into the corner",
         &SYMMETRIC,
         path({{-4, 0, 0}, {0, 0, 0}, {0, 20, 0}}),
         false,
         {},
         {{0, 0, 1, 0, 1}, {0, 20, 1, 0, 1}}},
        {"a vertex on the line keeps its own elevation",
         &SYMMETRIC,
         path({{0, 0, 0}, {5, 0, 7}, {10, 0, 0}}),
         false,
         {},
         {{0, 0, 1, 1, 0}, {5, 0, 8, 1, 0}, {10, 0, 1, 1, 0}}},
        {"a named vertex does not bend the chain",
         &SYMMETRIC,
         path({{0, 0, 0}, {10, 2, 5}, {20, 0, 0}}),
         false,
         {1},
         {{0, 0, 1, 5 * s, s}, {10, 2, 6, 5 * s, s}, {20, 0, 1, 5 * s, -s}}},
        {"a named end vertex drops the band up to the next corner",
         &SYMMETRIC,
         path({{0, 0, 0}, {10, 0, 0}, {10, 20, 0}}),
         false,
         {0},
         {{10, 0, 1, 0, 1}, {10, 20, 1, 0, 1}}},
        {"a short middle leg collapses into the crossing of its neighbours",
         &SYMMETRIC,
         path({{0, 0, 0}, {10, 0, 0}, {11, 1, 0}, {11, 11, 0}}),
         false,
         {},
         {{0, 0, 1, 1, 0}, {7.4, 0, 1, 1, 0}, {11, 3.6, 1, 0, 1}, {11, 11, 1, 0, 1}}},
        {"vertices on the closing leg follow it, those before the first corner last",
         &SYMMETRIC,
         path({{0, 20, 2}, {0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {0, 30, 2}}),
         true,
         {},
         // The trimmed ends lie between their corner and the raised vertex.
         withSquareSides({{0, 36.4, 1.72, 0, -1}, {0, 30, 3, 0, -1}, {0, 20, 3, 0, -1}, {0, 3.6, 1.36, 0, -1}})},
        {"a closed square, the names ignored",
         &SYMMETRIC,
         path({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}}),
         true,
         {1},
         withSquareSides({{0, 36.4, 1, 0, -1}, {0, 3.6, 1, 0, -1}})},
    };
    for (const Case& c : cases) {
        expectPlaces(sweepMold(*c.mold, c.path, c.closed, c.indexSet), c.expected, c.name);
    }
}

TEST(MoldSweep, PathsWithoutABand)
{
    struct Case {
        const char* name;
        std::vector<Point> path;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"one point", path({{1, 1, 0}}), false},
        {"closed with two corners", path({{0, 0, 0}, {10, 0, 0}}), true},
        {"closed on one line", path({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}), true},
        {"open back and forth", path({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}), false},
        {"legs too short for the corners", path({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}), false},
    };
    for (const Case& c : cases) EXPECT_TRUE(sweepMold(SYMMETRIC, c.path, c.closed, {}).empty()) << c.name;
}

TEST(MoldSweep, ClosedTriangleGivesTwoSectionsPerCorner)
{
    const std::vector<Section> s = sweepMold(SYMMETRIC, path({{0, 0, 0}, {40, 0, 0}, {20, 30, 0}}), true, {});
    EXPECT_EQ(s.size(), 6u);
    EXPECT_TRUE(allFinite(s));
}

TEST(MoldSweep, RepeatedPointGivesOneSectionAndNoNaN)
{
    // Both copies pass through; the chain runs from the first to the last point.
    const std::vector<Section> s =
        sweepMold(SYMMETRIC, path({{0, 0, 0}, {10, 0, 2}, {10, 0, 2}, {10, 10, 0}}), false, {});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(allFinite(s));
    EXPECT_NEAR(placeOf(s[1]).x, 10, 1e-12);
    EXPECT_NEAR(placeOf(s[1]).z, 3, 1e-12);
}

TEST(MoldSweep, ZigZagCollapsesIntoFewerSections)
{
    std::vector<Point> zigzag;
    for (int i = 0; i < 40; ++i) zigzag.emplace_back(i % 2 ? 1.0 : 0.0, 3.0 * i, 0.0);
    const std::vector<Section> s = sweepMold(SYMMETRIC, zigzag, false, {});
    EXPECT_FALSE(s.empty());
    EXPECT_LT(s.size(), zigzag.size());
    EXPECT_TRUE(allFinite(s));
}

TEST(MoldSweep, RisersOfAStaircaseCollapseIntoTheirMiddles)
{
    // Each 0.5 m riser is judged on the chain as it stood, not on the
    // neighbour that the merge of the riser before has just moved.
    const std::vector<Section> s = sweepMold(
        SYMMETRIC, path({{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {20, 0.5, 0}, {20, 1, 0}, {30, 1, 0}}), false, {});
    ASSERT_EQ(s.size(), 6u);
    const double middles[2][2] = {{10, 0.25}, {20, 0.75}};
    for (int k = 0; k < 2; ++k) {
        for (int j = 1; j <= 2; ++j) {
            const Place p = placeOf(s[2 * k + j]);
            const double d = std::hypot(p.x - middles[k][0], p.y - middles[k][1]);
            EXPECT_GT(d, 0.6) << k << " " << j;
            EXPECT_LT(d, 0.7) << k << " " << j;
            EXPECT_EQ(p.x < middles[k][0], j == 1) << k << " " << j;
        }
    }
}

// A merge can leave a vertex whose neighbours lie on one line with it: going
// straight on it cuts nothing, turning back both its segments collapse.
TEST(MoldSweep, SettlingEndsAtStraightAndTurnedBackVertices)
{
    // The short step collapses into (10, 0.25), exactly on the line from (0, 0) to (20, 0.5).
    const std::vector<Section> straight =
        sweepMold(SYMMETRIC, path({{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {20, 0.5, 0}}), false, {});
    const double len = std::hypot(10, 0.25);
    const double dx = 10 / len, dy = 0.25 / len;
    expectPlaces(straight,
                 {{0, 0, 1, dx, dy},
                  {10 - 0.6 * dx, 0.25 - 0.6 * dy, 1, dx, dy},
                  {10 + 0.6 * dx, 0.25 + 0.6 * dy, 1, dx, dy},
                  {20, 0.5, 1, dx, dy}},
                 "straight on");

    // The short side of a thin closed triangle collapses; the two sides left
    // run back on each other and the band vanishes.
    EXPECT_TRUE(sweepMold(SYMMETRIC, path({{0, 0, 0}, {20, 0, 0}, {20, 1, 0}}), true, {}).empty());
}

TEST(MoldSweep, RefusesMoldsWithoutVerticesOrWithUnequalLists)
{
    const std::vector<Point> line = path({{0, 0, 0}, {10, 0, 0}});
    for (const Mold& m :
         {Mold(Mold::Add, {}, {}, 0, 0), Mold(Mold::Add, {-1, 1}, {0}, 0, 0), Mold(Mold::Add, {-1}, {0, 0}, 0, 0)}) {
        EXPECT_THROW(sweepMold(m, line, false, {}), common::exception::RuntimeException);
        EXPECT_THROW(sweepMold(m, {}, false, {}), common::exception::RuntimeException);
    }
}
