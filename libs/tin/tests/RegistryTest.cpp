/*
 * These tests pin down when two requests get the same object and when they do not, first for
 * points, then for edges built on them. PointFactory is a single instance, so its offset and its
 * live points carry over from test to test, and tests that move the offset set it back to zero.
 * Point2DIRepository and Edge2DFactory are made afresh in each test, the factory working on the
 * repository it is given. The last tests run FlatMap and sortByAddress against the standard
 * library's map and stable sort, or against known contents.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <unordered_map>
#include <utility>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tin/core/Edge2D.h"
#include "core/AddressSort.h"
#include "core/FlatMap.h"
#include "tin/core/MagnitudeRelationException.h"
#include "tin/core/Point2DIRepository.h"
#include "tin/core/PointFactory.h"

using namespace tin::core;
using common::exception::MagnitudeRelationException;

namespace {
// Each test works in its own area so that points of other tests never match.
std::shared_ptr<Point> request(double x, double y, double z, bool overwrite = false)
{
    // The factory does not keep points alive, so a caller that wants a later request to match must
    // hold on to the result.
    return PointFactory::instance().factory(Point(x, y, z), overwrite);
}
} // namespace

TEST(PointFactoryTest, EqualLocationsShareOnePoint)
{
    auto a = request(1001, 2, 3);
    EXPECT_EQ(request(1001, 2, 3), a);
    EXPECT_EQ(a->id(), -1);

    // Off by 5e-9, within the tolerance of 1e-8. Without overwrite the stored coordinates win and
    // the requested ones are dropped.
    auto near = request(1001 + 5e-9, 2, 3 + 5e-9);
    EXPECT_EQ(near, a);
    EXPECT_EQ(a->x(), 1001);
    EXPECT_EQ(a->elevation(), 3);

    // With overwrite the shared object itself moves, so every holder sees the new coordinates, as
    // the checks through a show.
    auto snapped = request(1001 + 5e-9, 2, 3 + 5e-9, true);
    EXPECT_EQ(snapped, a);
    EXPECT_EQ(a->x(), 1001 + 5e-9);
    EXPECT_EQ(a->elevation(), 3 + 5e-9);

    // Same place in the plane but another elevation makes a second point; a match needs both.
    auto higher = request(1001 + 5e-9, 2, 4);
    EXPECT_NE(higher, a);
    EXPECT_EQ(higher->elevation(), 4);
}

TEST(PointFactoryTest, ToleranceBoundaries)
{
    // Has to be held through the whole loop, or there would be nothing to match.
    auto origin = request(2000, 0, 0);
    struct Case {
        double x;
        double y;
        double z;
        bool same;
    };
    const Case cases[] = {
        {2000 + 1e-8, -1e-8, 0, true}, // plane boundary included
        {2000, 0, 1e-8, false},        // elevation boundary excluded
        {2000, 0, 5e-11, true},        // cleaned to 0
        {2000 + 3e-8, 0, 0, false},
    };
    // Keeps the second row's point, at elevation 1e-8, registered while the third row runs.
    // Uncleaned, 5e-11 would be closer than 1e-8 to that point as well as to the origin; cleaned
    // to 0 it matches the origin alone.
    std::vector<std::shared_ptr<Point>> keep;
    for (const Case& c : cases) {
        auto p = request(c.x, c.y, c.z);
        keep.push_back(p);
        EXPECT_EQ(p == origin, c.same) << c.x << " " << c.y << " " << c.z;
    }
    // Asked for at a new place, so the elevation read back is that of a newly made point: the
    // cleaned value is stored, not just used for comparing.
    EXPECT_EQ(request(2000.5, 0, 5e-11)->elevation(), 0);
}

TEST(PointFactoryTest, MatchesAcrossLookUpCellBorders)
{
    // The registry files points in cells 2^-16 wide; a match must be found on
    // either side of a cell border, at any magnitude and on both sides of zero.
    const double cellBorder = 4000 + std::ldexp(3.0, -16);
    // Each base is a whole multiple of 2^-16, so it lies exactly on a border. At 0 the coordinates
    // also change sign across it.
    const double bases[] = {cellBorder, 0.0, -4000 - std::ldexp(5.0, -16), 1e6};
    std::vector<std::shared_ptr<Point>> keep;
    for (double b : bases) {
        // Lies 4e-9 below the border in x and y. The next two requests come from across both
        // borders and across the x border only, at most 8e-9 away on each axis, so the
        // neighbouring cells have to be searched too.
        auto first = request(b - 4e-9, b - 4e-9, 7);
        keep.push_back(first);
        EXPECT_EQ(request(b + 4e-9, b + 4e-9, 7), first) << b;
        EXPECT_EQ(request(b + 4e-9, b - 4e-9, 7), first) << b;
        // 2.9e-8 from the first point in x, beyond the tolerance although it is just as near to
        // the border's cells.
        auto apart = request(b + 2.5e-8, b, 7);
        keep.push_back(apart);
        EXPECT_NE(apart, first) << b;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to everything, itself included, so repeating the request makes another point.
    auto odd = request(nan, 1, 7);
    EXPECT_NE(request(nan, 1, 7), odd);
}

TEST(PointFactoryTest, IdsAndExpiry)
{
    // The id 17 is not taken over; a newly made point starts at -1.
    Point numbered(3001, 2, 3.0, 17);
    auto made = PointFactory::instance().factory(numbered, false);
    EXPECT_EQ(made->id(), -1);
    made->setId(5);
    // The pointer returned here dies with the statement, which leaves made as the only owner for
    // the reset below.
    EXPECT_EQ(PointFactory::instance().factory(numbered, false)->id(), 5);
    std::weak_ptr<Point> old = made;
    made.reset();
    EXPECT_TRUE(old.expired());
    // The id 5 went with the expired point; the same coordinates now give a new one.
    auto fresh = PointFactory::instance().factory(numbered, false);
    EXPECT_EQ(fresh->id(), -1);
}

TEST(PointFactoryTest, OffsetShiftsStoredCoordinates)
{
    PointFactory& f = PointFactory::instance();
    // The numbers below hold only from a zero offset, so one left behind by another test stops
    // this one here.
    ASSERT_EQ(f.offset().x(), 0);
    // Requests stay in unshifted coordinates while points store them less the offset: 105 - 100 =
    // 5 and 207 - 200 = 7.
    f.setOffset(Point2D(100, 200));
    auto p = request(105, 207, 1);
    EXPECT_EQ(p->x(), 5);
    EXPECT_EQ(p->y(), 7);
    EXPECT_EQ(request(105, 207, 1), p);
    // Changing the offset moves points that already exist, from 5 back to 105, and the next
    // request must still find them. It also restores the zero that other tests rely on.
    f.setOffset(Point2D(0, 0));
    EXPECT_EQ(p->x(), 105);
    EXPECT_EQ(p->y(), 207);
    EXPECT_EQ(request(105, 207, 1), p);
}

TEST(PointFactoryTest, AutoOffsetCentresLivePoints)
{
    PointFactory& f = PointFactory::instance();
    auto a = request(0, 0, 0);
    auto b = request(10, 4, 0);
    // The centre of the two points is (0 + 10) / 2 = 5 and (0 + 4) / 2 = 2. Any other live point
    // far away would shift it, so tests must not leave points behind.
    f.setAutoOffset();
    EXPECT_EQ(f.offset().x(), 5);
    EXPECT_EQ(f.offset().y(), 2);
    EXPECT_EQ(a->x(), -5);
    EXPECT_EQ(a->y(), -2);
    EXPECT_EQ(b->x(), 5);
    EXPECT_EQ(b->y(), 2);
    EXPECT_EQ(request(10, 4, 0), b);
    f.setOffset(Point2D(0, 0));
    a.reset();
    b.reset();
}

TEST(PointFactoryTest, DroppedPointsDoNotGrowTheRegistry)
{
    for (int round = 0; round < 4; ++round) {
        std::vector<std::shared_ptr<Point>> keep;
        // Every round uses its own y, so no point is matched again, and keep releases all 60000 at
        // the end of the round.
        for (int i = 0; i < 60000; ++i) keep.push_back(request(5000 + i, 100 + round, 0));
    }
    // Four rounds make 240000 points. Staying under 150000 means expired entries get removed,
    // though not necessarily at once.
    EXPECT_LT(PointFactory::instance().registeredCount(), 150000u);
}

TEST(Point2DIRepositoryTest, ExactRegistration)
{
    Point2DIRepository repo;
    std::shared_ptr<Point2DI> a = std::make_shared<Point2D>(1, 2);
    std::shared_ptr<Point2DI> b = std::make_shared<Point2D>(1, 2);
    EXPECT_EQ(repo.add(a), a);
    // The first object registered wins; b is not stored, and its caller gets a instead.
    EXPECT_EQ(repo.add(b), a);
    EXPECT_EQ(repo.get(Point2D(1, 2)), a);
    EXPECT_EQ(repo.get(Point2D(1, 2.5)), nullptr);
    auto c = repo.add(Point2D(3, 4, 9));
    EXPECT_EQ(c->id(), -1);
    EXPECT_EQ(repo.add(Point2D(3, 4)), c);
    // The two zeros compare equal but differ in their bits, so a lookup that hashed the raw bits
    // would file them apart.
    EXPECT_EQ(repo.add(Point2D(-0.0, 0)), repo.add(Point2D(0.0, 0)));
}

TEST(Point2DIRepositoryTest, FuzzySquare)
{
    struct Case {
        std::shared_ptr<Point2DI> registered;
        bool found;
    };
    const Case cases[] = {
        {std::make_shared<Point2D>(0.9e-8, 0), true},
        {std::make_shared<Point2D>(1.1e-8, 0), false},
        {std::make_shared<Point2D>(1e-8, 1e-8), true}, // a square, not a circle
        {std::make_shared<Point>(1.5e-8, 0), true},    // a TIN point's box reaches 1e-8 further
    };
    for (const Case& c : cases) {
        // One point per repository, so the answer depends on that point's distance alone.
        Point2DIRepository repo;
        repo.add(c.registered);
        // The corner case (1e-8, 1e-8) is about 1.41e-8 away and is still found, because each axis
        // is compared by itself.
        EXPECT_EQ(repo.getFuzzy(Point2D(0, 0), Point2DIRepository::DEFAULT_DELTA) != nullptr, c.found);
    }
    Point2DIRepository repo;
    auto a = repo.add(Point2D(5, 5));
    EXPECT_EQ(repo.addFuzzy(Point2D(5 + 5e-9, 5), 1e-8), a);
    // Nothing lies within 1e-8, so the point is registered and becomes findable itself.
    auto b = repo.addFuzzy(Point2D(6, 5), 1e-8);
    EXPECT_NE(b, a);
    EXPECT_EQ(repo.getFuzzy(Point2D(6, 5 + 1e-9), 1e-8), b);
    std::shared_ptr<Point2DI> own = std::make_shared<Point2D>(7, 7);
    // When nothing is near, the passed object itself is registered, not a copy.
    EXPECT_EQ(repo.addFuzzy(own, 1e-8), own);
    EXPECT_EQ(repo.get(Point2D(7, 7)), own);
}

TEST(Point2DIRepositoryTest, NearestPoint)
{
    // The two points lie d1 to the right of and d2 below the place asked for, so these are their
    // distances.
    struct Case {
        double d1;
        double d2;
        bool ambiguous;
    };
    // The nearest point counts only if it is clearly nearer than the second: 5 times as far is too
    // close to call, 20 times is clear. A direct hit is accepted even with another point 1e-9
    // away.
    const Case cases[] = {{1e-3, 5e-3, true}, {1e-3, 2e-2, false}, {0.5, 0.5, true}, {0, 1e-9, false}};
    for (const Case& c : cases) {
        Point2DIRepository repo;
        auto first = repo.add(Point2D(10 + c.d1, 10));
        repo.add(Point2D(10, 10 - c.d2));
        double distance = -1;
        if (c.ambiguous) {
            EXPECT_THROW(repo.getFuzzy(Point2D(10, 10), &distance), MagnitudeRelationException);
        } else {
            EXPECT_EQ(repo.getFuzzy(Point2D(10, 10), &distance), first);
        }
        // Checked for both outcomes: the distance to the nearest point is written even when the
        // call throws. The small tolerance allows for rounding in 10 + d1.
        EXPECT_NEAR(distance, c.d1, 1e-12);
    }
    Point2DIRepository close;
    close.add(Point2D(1e-3, 0));
    close.add(Point2D(0, -5e-3));
    try {
        double d = 0;
        close.getFuzzy(Point2D(0, 0), &d);
        FAIL();
    } catch (const MagnitudeRelationException& e) {
        // The message names the second distance first and the nearest after it.
        EXPECT_EQ(std::string(e.what()), "Unexpected magnitude relation (<): 0.005, 0.001");
    }
}

TEST(Point2DIRepositoryTest, EmptyRepositoryNearestThrows)
{
    Point2DIRepository repo;
    double distance = 0;
    try {
        // This overload looks for the nearest point and treats finding none as an error.
        repo.getFuzzy(Point2D(0, 0), &distance);
        FAIL();
    } catch (const MagnitudeRelationException& e) {
        EXPECT_EQ(std::string(e.what()), "Unexpected magnitude relation (<): 1.79769e+308, 0");
    }
    // The distance passed in as 0 has been overwritten before the throw, so a caller that catches
    // must not take it for a real one.
    EXPECT_EQ(distance, std::numeric_limits<double>::max());
    // The overload with a given tolerance answers null on the same empty repository.
    EXPECT_EQ(repo.getFuzzy(Point2D(0, 0), 1.0), nullptr);
}

TEST(Edge2DTest, Basics)
{
    auto a = std::make_shared<Point2D>(0, 1);
    auto b = std::make_shared<Point2D>(5, 0);
    Edge2D e(a, b);
    EXPECT_EQ(e.id(), 0);
    // The bottom point is the one with the lower y; on equal y the smaller x decides, and of two
    // equal points the first is returned.
    EXPECT_EQ(e.bottomPoint(), b);
    EXPECT_EQ(Edge2D(std::make_shared<Point2D>(3, 0), a).bottomPoint()->x(), 3);
    auto c = std::make_shared<Point2D>(3, 0), d = std::make_shared<Point2D>(1, 0);
    EXPECT_EQ(Edge2D(c, d).bottomPoint(), d);
    EXPECT_EQ(Edge2D(c, std::make_shared<Point2D>(3, 0)).bottomPoint(), c);
    // The squared length, 9 + 16 = 25, with no root taken.
    EXPECT_DOUBLE_EQ(Edge2D(std::make_shared<Point2D>(0, 0), std::make_shared<Point2D>(3, 4)).lengthSqr(), 25);
    // An index past the second point gives the second point and no error.
    EXPECT_EQ(e.point(3), b);
    EXPECT_EQ(e.otherPoint(a.get()), b);
    EXPECT_EQ(e.otherPoint(b.get()), a);
    // A point that is on neither end gets the first end point, not null, so the result means
    // something only for a real end.
    EXPECT_EQ(e.otherPoint(c.get()), a);
}

TEST(Edge2DFactoryTest, SharedEdges)
{
    Point2DIRepository repo;
    Edge2DFactory factory(&repo);
    // Lower in y than b but larger in x. Edges order their ends by x first, unlike bottomPoint(),
    // so b becomes point1.
    auto a = repo.add(Point2D(2, 0));
    auto b = repo.add(Point2D(1, 5));
    auto e = factory.factory(a, b);
    EXPECT_EQ(factory.factory(b, a), e);
    EXPECT_EQ(e->point1(), b); // the lesser point: smaller x
    // An edge needs two different points; callers must expect null here.
    EXPECT_EQ(factory.factory(a, a), nullptr);
    EXPECT_EQ(factory.factory(Point2D(1, 5), Point2D(2, 0)), e);
    EXPECT_EQ(factory.factory(Point2D(1, 5), Point2D(9, 9)), nullptr); // not registered
    // Each end goes to its nearest registered point, which leads to the existing edge.
    EXPECT_EQ(factory.factoryFuzzy(Point2D(2 + 1e-9, 0), Point2D(1, 5 - 1e-9)), e);
    // Both places resolve to (2, 0), so the edge would have no length and the result is null.
    EXPECT_EQ(factory.factoryFuzzy(Point2D(2, 0), Point2D(2 + 1e-9, 0)), nullptr);
}

TEST(Edge2DFactoryTest, FuzzyOnEmptyRepositoryThrows)
{
    Point2DIRepository repo;
    Edge2DFactory factory(&repo);
    // The exception of the nearest-point search passes through the factory, whereas an exact
    // request for unregistered points gives null.
    EXPECT_THROW(factory.factoryFuzzy(Point2D(0, 0), Point2D(1, 1)), MagnitudeRelationException);
}

// The open-addressing table against std::unordered_map under random inserts,
// erases (which shift later entries back), bulk drops, copies and growth.
TEST(FlatMapTest, AgreesWithUnorderedMap)
{
    using Key = std::pair<const void*, const void*>;
    struct Hash {
        std::size_t operator()(const Key& k) const { return tin::core::AddressHash()(k); }
    };
    // Few distinct keys on small tables make long probe runs that wrap around.
    static char cells[64];
    std::mt19937 rng(7);
    tin::core::FlatMap<Key, int> flat;
    std::unordered_map<Key, int, Hash> plain;
    // Compares in both directions: each entry met while iterating must be in the plain map, and
    // each plain key must be found in the table. The count catches an iteration that skips or
    // repeats entries.
    auto check = [&](const tin::core::FlatMap<Key, int>& m) {
        ASSERT_EQ(m.size(), plain.size());
        std::size_t seen = 0;
        for (const auto& e : m) {
            ++seen;
            auto it = plain.find(e.first);
            ASSERT_NE(it, plain.end());
            EXPECT_EQ(it->second, e.second);
        }
        EXPECT_EQ(seen, plain.size());
        for (const auto& e : plain) EXPECT_EQ(m.count(e.first), 1u);
    };
    for (int step = 0; step < 20000; ++step) {
        // At most 64 * 3 = 192 distinct keys over 20000 steps, so keys keep coming back after
        // being erased. Only the addresses matter; the cells are never read.
        const Key k(&cells[rng() % 64], &cells[rng() % 3]);
        switch (rng() % 4) {
        case 0:
        case 1:
            flat[k] = step;
            plain[k] = step;
            break;
        case 2: EXPECT_EQ(flat.erase(k), plain.erase(k)); break;
        default: {
            auto it = flat.find(k);
            ASSERT_EQ(it == flat.end(), plain.count(k) == 0);
            if (it != flat.end()) {
                // Erasing through the iterator takes another path than erasing by key. The plain
                // map uses k, as the iterator no longer stands for the erased entry.
                flat.erase(it);
                plain.erase(k);
            }
        }
        }
        if (step % 2500 == 0) {
            // Both maps must drop the same entries, those whose value is a multiple of 3, or the
            // comparisons that follow fail.
            flat.eraseIf([](const std::pair<Key, int>& e) { return e.second % 3 == 0; });
            for (auto it = plain.begin(); it != plain.end();) {
                it = it->second % 3 == 0 ? plain.erase(it) : std::next(it);
            }
            const tin::core::FlatMap<Key, int> copy = flat;
            check(copy);
        }
        if (step % 500 == 0) check(flat);
    }
    check(flat);
    flat.clear();
    EXPECT_TRUE(flat.empty());
    EXPECT_EQ(flat.find(Key(&cells[0], &cells[0])), flat.end());
}

// A map free by value keeps the value-initialized key like any other.
TEST(FlatMapTest, FreeByValueStoresTheDefaultKey)
{
    struct Hash {
        std::size_t operator()(const std::pair<double, double>& k) const
        {
            return std::hash<double>()(k.first) * 31 + std::hash<double>()(k.second);
        }
    };
    // All values stored here are non-null pointers, so none can be mistaken for the empty value
    // that marks a free slot.
    tin::core::FlatMap<std::pair<double, double>, std::shared_ptr<int>, Hash, std::equal_to<std::pair<double, double>>,
                       tin::core::VacantValue>
        positions;
    for (int i = 0; i < 100; ++i) {
        // Number 37 goes to (7, 3), so the hundred keys are distinct, and the first is (0, 0), the
        // value-initialized key.
        EXPECT_TRUE(positions.emplace({double(i % 10), double(i / 10)}, std::make_shared<int>(i)).second);
    }
    // Inserting at a taken key is refused and leaves the old value, 0 and not -1.
    EXPECT_FALSE(positions.emplace({0, 0}, std::make_shared<int>(-1)).second);
    ASSERT_NE(positions.find({0, 0}), positions.end());
    EXPECT_EQ(*positions.find({0, 0})->second, 0);
    EXPECT_EQ(positions.erase(std::make_pair(0.0, 0.0)), 1u);
    EXPECT_EQ(positions.find({0, 0}), positions.end());
    EXPECT_EQ(positions.size(), 99u);
    // The other 99 entries must still be reachable after the erase.
    for (int i = 1; i < 100; ++i) EXPECT_EQ(*positions.find({double(i % 10), double(i / 10)})->second, i);
}

// The radix sort by address gives the order a stable sort by address gives,
// whatever the spread of the addresses, their common low bits or repeats.
TEST(AddressSortTest, MatchesAStableSortByAddress)
{
    static char block[1 << 16];
    std::mt19937 rng(11);
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t stride;  // distance between candidate addresses
        std::size_t choices; // how many candidate addresses
    };
    const Case cases[] = {
        {"two", 2, 1, 2},
        {"bytes apart, many repeats", 5000, 1, 300},
        {"16 bytes apart", 3000, 16, 4000},
        {"spread over the block", 20000, 3, 20000},
        {"one address", 100, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uniform_int_distribution<std::size_t> pick(0, c.choices - 1);
        std::vector<std::pair<const char*, std::size_t>> items;
        // Storing the position i makes the order among equal addresses visible, so the comparison
        // also checks stability. The largest offset, 7 + 19999 * 3 = 60004, stays inside the
        // block.
        for (std::size_t i = 0; i < c.count; ++i) items.emplace_back(block + 7 + pick(rng) * c.stride, i);
        auto want = items;
        std::stable_sort(want.begin(), want.end(),
                         [](const auto& a, const auto& b) { return std::less<const char*>()(a.first, b.first); });
        sortByAddress(items, [](const std::pair<const char*, std::size_t>& item) { return item.first; });
        EXPECT_EQ(items, want);
    }
    std::vector<const char*> far{block + 9, block, block + sizeof block - 1, &block[100], block + 9};
    // Without a key function the pointers themselves are sorted. The range includes both ends of
    // the block and one address twice.
    sortByAddress(far);
    EXPECT_EQ(far, (std::vector<const char*>{block, block + 9, block + 9, &block[100], block + sizeof block - 1}));
}
