/*
 * Checks the spatial containers and the two index classes against plain scans and hand-worked
 * cases. In the random container tests a seeded generator supplies breaklines, a vector of held
 * pointers records what the container ought to contain, and query results are compared by object
 * address with a scan of that vector. The breakline tests run once for the quadtree container and
 * once for the STR-tree container, while points, triangles, weak ownership and the bare indexes
 * have tests of their own. Box tables are rebuilt after the held vector changes, because box and
 * object are matched by position.
 */
#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "tin/core/Breakline.h"
#include "tin/core/SpatialIndexContainer.h"
#include "tin/core/Triangle.h"

using namespace tin::core;

namespace {
std::shared_ptr<Point> sp(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }

template <class C>
struct Kind;
} // namespace

template <class C>
class ContainerKindTest : public ::testing::Test {};

using Kinds = ::testing::Types<QuadtreeContainerT<Breakline>, STRtreeContainerT<Breakline>>;
TYPED_TEST_SUITE(ContainerKindTest, Kinds);

namespace {
using BreaklinePtr = std::shared_ptr<Breakline>;

// Reduces a result to object addresses, so two results compare equal whatever their order.
// Repeated entries collapse in the set, so a test that must rule out duplicates also compares
// sizes.
std::set<const Breakline*> ids(const std::vector<BreaklinePtr>& v)
{
    std::set<const Breakline*> s;
    for (const auto& b : v) s.insert(b.get());
    return s;
}

// Entry i is the box of held[i]. The table goes stale as soon as held is changed or reordered, so
// callers build it just before they scan.
std::vector<Rect> boxes(const std::vector<BreaklinePtr>& held)
{
    std::vector<Rect> v;
    for (const auto& b : held) v.push_back(b->boundingRect());
    return v;
}

// The expected answer of findInRect: box and held must have the same length and order.
std::set<const Breakline*> bruteInRect(const std::vector<BreaklinePtr>& held, const std::vector<Rect>& box,
                                       const Rect& r)
{
    std::set<const Breakline*> s;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (box[i].isInside(r)) s.insert(held[i].get());
    }
    return s;
}

std::set<const Breakline*> bruteIntersect(const std::vector<BreaklinePtr>& held, const std::vector<Rect>& box,
                                          const Rect& r)
{
    std::set<const Breakline*> s;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (box[i].intersects(r)) s.insert(held[i].get());
    }
    return s;
}

// Nine in ten segments have dx and dy within -2.5 to 2.5, the others within -150 to 150. The
// second draw then bends some to special shapes: kind 0.03 gives a vertical one, 0.07 a horizontal
// one, and 0.11 one whose two ends coincide, so its box has no area.
BreaklinePtr randomBreakline(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> pos(-500, 500);
    std::uniform_real_distribution<double> len(0, 1);
    double x = pos(rng), y = pos(rng);
    // Mostly short segments, some long, some axis-parallel or degenerate.
    double scale = len(rng) < 0.9 ? 5 : 300;
    double dx = (len(rng) - 0.5) * scale, dy = (len(rng) - 0.5) * scale;
    double kind = len(rng);
    if (kind < 0.05)
        dx = 0;
    else if (kind < 0.1)
        dy = 0;
    else if (kind < 0.12)
        dx = dy = 0;
    return std::make_shared<Breakline>(sp(x, y), sp(x + dx, y + dy));
}
} // namespace

TYPED_TEST(ContainerKindTest, RandomQueriesMatchBruteForce)
{
    std::mt19937_64 rng(7);
    // Slightly wider than the -500 to 500 in which segments start, so that some queries lie at or
    // beyond the edge of the data.
    std::uniform_real_distribution<double> pos(-520, 520);
    std::uniform_real_distribution<double> size(0, 60);
    TypeParam container;
    std::vector<BreaklinePtr> held;
    // Container and held vector grow together; the scans are a valid reference only while both
    // contain the same objects.
    auto addSome = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto b = randomBreakline(rng);
            container.add(b);
            held.push_back(b);
        }
    };
    auto query = [&](int n) {
        // One table serves the whole batch, since nothing is added or removed between its queries.
        // A failed assertion leaves just this lambda.
        const std::vector<Rect> box = boxes(held);
        for (int i = 0; i < n; ++i) {
            double x = pos(rng), y = pos(rng);
            Rect r(x, y, x + size(rng), y + size(rng));
            ASSERT_EQ(ids(container.findIntersectRect(r)), bruteIntersect(held, box, r));
            ASSERT_EQ(ids(container.findInRect(r)), bruteInRect(held, box, r));
        }
    };
    addSome(2000);
    query(12500);
    // Items added after queries must be found.
    for (int i = 0; i < 300; ++i) {
        // STRtreeIndex refuses insertions once it has been queried, so here the container has to
        // take in each new object after its index was already searched.
        addSome(1);
        query(5);
    }
    query(11000);
    // Remove most of them: compaction.
    std::shuffle(held.begin(), held.end(), rng);
    // Takes 1500 of the 2300 objects out, leaving 800. The pointer is popped after the removal, so
    // the object is still alive while the container looks for it.
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(container.remove(held.back().get()));
        held.pop_back();
    }
    // Each slot is either live or counted as removed, whether or not a compaction has just run.
    EXPECT_EQ(container.removedCount() + held.size(), container.slotCount());
    query(12500);
    addSome(400);
    query(12500);
    for (const auto& b : held) ASSERT_NE(container.find(b.get()), nullptr);
    EXPECT_EQ(container.items().size(), held.size());
}

// Adds of new and held objects, removals of held and absent ones, and
// re-adds of removed ones, with a query after every few steps, so that many
// objects arrive after the index was first searched.
TYPED_TEST(ContainerKindTest, MixedAddsRemovalsAndQueriesMatchBruteForce)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(-520, 520);
    std::uniform_real_distribution<double> size(0, 80);
    std::uniform_real_distribution<double> u(0, 1);
    TypeParam container;
    std::vector<BreaklinePtr> held;
    std::vector<BreaklinePtr> dropped;
    // Needs a non-empty vector: with size 0 the upper bound size() - 1 would wrap round to the
    // largest size_t. The branches below check for this before they call it.
    auto pick = [&](std::vector<BreaklinePtr>& v) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng));
    };
    for (int step = 0; step < 6000; ++step) {
        // One draw picks the step: below 0.6 adds a new object, up to 0.7 re-adds a held one, up
        // to 0.85 removes, up to 0.9 brings back a removed one, and the rest tries an unknown one.
        // With 0.87 and nothing dropped yet, the last branch runs instead.
        const double op = u(rng);
        if (op < 0.6 || held.empty()) {
            auto b = randomBreakline(rng);
            BreaklinePtr* slot = container.add(b);
            ASSERT_EQ(slot->get(), b.get());
            held.push_back(b);
        } else if (op < 0.7) {
            // Adding a held object returns its slot and adds nothing.
            const BreaklinePtr& b = held[pick(held)];
            const std::size_t slots = container.slotCount();
            BreaklinePtr* slot = container.add(b);
            // Compares slot addresses, not just the objects in them, so a second slot for the same
            // object would be noticed.
            ASSERT_EQ(slot, container.find(b.get()));
            ASSERT_EQ(slot->get(), b.get());
            ASSERT_EQ(container.slotCount(), slots);
        } else if (op < 0.85) {
            const std::size_t k = pick(held);
            ASSERT_TRUE(container.remove(held[k].get()));
            ASSERT_EQ(container.find(held[k].get()), nullptr);
            ASSERT_FALSE(container.remove(held[k].get()));
            // Keeping the pointer holds the object alive. Its address therefore can't be reused by
            // a later breakline, which would make the final check that dropped objects are absent
            // meaningless.
            dropped.push_back(held[k]);
            // Fills the gap with the last element instead of shifting the rest; order in held does
            // not matter, as results are compared as sets.
            held[k] = held.back();
            held.pop_back();
        } else if (op < 0.9 && !dropped.empty()) {
            const std::size_t k = pick(dropped);
            container.add(dropped[k]);
            held.push_back(dropped[k]);
            dropped[k] = dropped.back();
            dropped.pop_back();
        } else {
            auto stranger = randomBreakline(rng);
            ASSERT_EQ(container.find(stranger.get()), nullptr);
            ASSERT_FALSE(container.remove(stranger.get()));
        }
        if (step % 7 == 0) {
            double x = pos(rng), y = pos(rng);
            Rect r(x, y, x + size(rng), y + size(rng));
            // Rebuilt for each query because nearly any step may have changed held.
            const std::vector<Rect> box = boxes(held);
            ASSERT_EQ(ids(container.findIntersectRect(r)), bruteIntersect(held, box, r));
            ASSERT_EQ(ids(container.findInRect(r)), bruteInRect(held, box, r));
        }
    }
    for (const auto& b : held) ASSERT_NE(container.find(b.get()), nullptr);
    for (const auto& b : dropped) ASSERT_EQ(container.find(b.get()), nullptr);
    EXPECT_EQ(ids(container.items()), ids(held));
    // The set comparison above would hide an object listed twice; the size shows it.
    EXPECT_EQ(container.items().size(), held.size());
}

TYPED_TEST(ContainerKindTest, AddRemoveAndCompaction)
{
    TypeParam c;
    auto a = std::make_shared<Breakline>(sp(0, 0), sp(1, 1));
    auto b = std::make_shared<Breakline>(sp(2, 0), sp(3, 1));
    auto d = std::make_shared<Breakline>(sp(4, 0), sp(5, 1));
    BreaklinePtr* slotA = c.add(a);
    EXPECT_EQ(slotA->get(), a.get());
    c.add(b);
    c.add(d);
    EXPECT_EQ(c.add(a), c.find(a.get()));
    EXPECT_EQ(c.slotCount(), 3u);
    // Same coordinates as a but another object: find and remove go by address, not by position.
    auto stranger = std::make_shared<Breakline>(sp(0, 0), sp(1, 1));
    EXPECT_FALSE(c.remove(stranger.get()));
    EXPECT_EQ(c.find(stranger.get()), nullptr);

    EXPECT_TRUE(c.remove(b.get()));
    EXPECT_FALSE(c.remove(b.get()));
    // Integer division makes the limit 3 / 2 = 1, and one removal is not more than 1, so the slot
    // stays for now.
    EXPECT_EQ(c.slotCount(), 3u); // one empty slot
    // Asks the clone for its items, not c, because items() compacts the container it is called on.
    // That would take away the empty slot which the count after the next removal relies on.
    std::vector<BreaklinePtr> clone = c.clone()->items();
    ASSERT_EQ(clone.size(), 2u);
    EXPECT_EQ(clone[0], a);
    EXPECT_EQ(clone[1], d);
    EXPECT_TRUE(c.remove(a.get()));
    EXPECT_EQ(c.slotCount(), 1u); // 2 > 3 / 2: compacted
    EXPECT_EQ(c.items(), std::vector<BreaklinePtr>{d});
}

TYPED_TEST(ContainerKindTest, ItemsCompactsAndKeepsOrder)
{
    TypeParam c;
    auto a = std::make_shared<Breakline>(sp(0, 0), sp(1, 1));
    auto b = std::make_shared<Breakline>(sp(2, 0), sp(3, 1));
    auto d = std::make_shared<Breakline>(sp(4, 0), sp(5, 1));
    c.add(a);
    c.add(b);
    c.add(d);
    // One removal out of three is too few for remove() to compact, so it is items() that closes
    // the gap. The slot counts are therefore read after that call.
    c.remove(b.get());
    EXPECT_EQ(c.items(), (std::vector<BreaklinePtr>{a, d}));
    EXPECT_EQ(c.slotCount(), 2u);
    EXPECT_EQ(c.removedCount(), 0);
}

TYPED_TEST(ContainerKindTest, FullSlotVectorRebuildsIndex)
{
    // Segment i spans x from i to i + 0.5, so even the last one, ending at 63.5, lies within the
    // query box. The loop compares counts after each addition; the final check compares the
    // objects themselves.
    TypeParam c;
    std::vector<BreaklinePtr> all;
    for (int i = 0; i < 64; ++i) {
        all.push_back(std::make_shared<Breakline>(sp(i, 0), sp(i + 0.5, 1)));
        c.add(all.back());
        // Queries between additions pack an STR-tree.
        ASSERT_EQ(c.findInRect(Rect(-1, -1, 100, 2)).size(), all.size());
    }
    EXPECT_EQ(ids(c.findInRect(Rect(-1, -1, 100, 2))), ids(all));
}

TYPED_TEST(ContainerKindTest, ClosedBoxesAndCloneIndependence)
{
    TypeParam c;
    auto a = std::make_shared<Breakline>(sp(0, 0), sp(2, 1));
    c.add(a);
    EXPECT_EQ(c.findInRect(Rect(0, 0, 2, 1)).size(), 1u); // its own box
    // The top of the segment's box is at 1, just above 0.99, so the box is not fully inside.
    EXPECT_EQ(c.findInRect(Rect(0, 0, 2, 0.99)).size(), 0u);
    EXPECT_EQ(c.findIntersectRect(Rect(2, 1, 3, 3)).size(), 1u);  // corner touch
    EXPECT_EQ(c.findIntersectRect(Rect(-1, 1, 5, 4)).size(), 1u); // edge touch
    EXPECT_EQ(c.findIntersectRect(Rect()).size(), 0u);            // invalid box
    // Envelope takes both x limits first and then both y limits, unlike Rect. This is the same
    // area as Rect(2, 1, 3, 3) above.
    EXPECT_EQ(c.findIntersectRect(Envelope{2, 3, 1, 3}).size(), 1u);
    // The clone refers to the same objects, hence a.get() works on it, but its slots are its own:
    // removing there leaves c untouched.
    auto copy = c.clone();
    EXPECT_TRUE(copy->remove(a.get()));
    EXPECT_EQ(c.items().size(), 1u);
    EXPECT_EQ(copy->items().size(), 0u);
}

TEST(SpatialContainerTest, PointOnQueryBorder)
{
    QuadtreeContainerT<Point> c;
    auto p = sp(1, 1);
    c.add(p);
    // The point lies on the left border x = 1. For a point that does not count as inside, though
    // it does count as meeting the box, whereas a breakline whose box equals the query box counts
    // as inside.
    EXPECT_TRUE(c.findInRect(Rect(1, 0, 2, 2)).empty());
    EXPECT_EQ(c.findIntersectRect(Rect(1, 0, 2, 2)).size(), 1u);
}

TEST(SpatialContainerTest, TrianglesUseTheirLiveBox)
{
    STRtreeContainerT<Triangle> c;
    auto p1 = sp(0, 0), p2 = sp(1, 0), p3 = sp(0, 1);
    auto t = std::make_shared<Triangle>(p1, p2, p3, nullptr, nullptr, nullptr);
    c.add(t);
    EXPECT_EQ(c.findInRect(Rect(0, 0, 1, 1)).size(), 1u);
    // The triangle's box is 0 to 1 both ways, which overlaps 0.5 to 2. The next query starts at x
    // = 1.1 and misses it.
    EXPECT_EQ(c.findIntersectRect(Envelope{0.5, 2, 0.5, 2}).size(), 1u);
    EXPECT_EQ(c.findIntersectRect(Envelope{1.1, 2, 0, 2}).size(), 0u);
}

TEST(SpatialContainerTest, GridPointsOnCellBordersAreFound)
{
    // Puts 65 x 65 points 0.5 apart, so that many coordinates can coincide with cell borders. Each
    // query is a point's own box of no size: a lost point would give 0 hits, one reported from two
    // cells would give 2.
    for (ContainerType kind : {ContainerType::Quadtree, ContainerType::STRtree}) {
        auto c = makeContainer<Point>(kind);
        std::vector<std::shared_ptr<Point>> grid;
        for (int i = 0; i <= 64; ++i) {
            for (int j = 0; j <= 64; ++j) {
                grid.push_back(sp(i * 0.5, j * 0.5));
                c->add(grid.back());
            }
        }
        for (const auto& p : grid) {
            auto hits = c->findIntersectRect(p->boundingRect());
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0], p);
        }
        // The margin of 1 around the grid from 0 to 32 matters, as a point on the border would not
        // count as inside.
        EXPECT_EQ(c->findInRect(Rect(-1, -1, 33, 33)).size(), grid.size());
    }
    EXPECT_THROW(makeContainer<Point>(static_cast<ContainerType>(7)), std::exception);
}

TEST(SpatialContainerTest, NonFinitePointsDoNotBreakTheIndex)
{
    QuadtreeContainerT<Point> c;
    // NaN fails all ordered comparisons, so no box test can place this point. It must still be
    // removable and must not hide the others.
    auto bad = sp(std::numeric_limits<double>::quiet_NaN(), 0);
    auto far = sp(1e300, -1e300);
    auto ok = sp(1, 1);
    c.add(bad);
    c.add(far);
    c.add(ok);
    EXPECT_EQ(c.findIntersectRect(Rect(0, 0, 2, 2)).size(), 1u);
    EXPECT_EQ(c.findIntersectRect(far->boundingRect()).size(), 1u);
    EXPECT_TRUE(c.remove(bad.get()));
    EXPECT_TRUE(c.remove(far.get()));
    EXPECT_EQ(c.items().size(), 1u);
}

TEST(WeakContainerTest, DeadObjectsAreSkippedAndSwept)
{
    QuadtreeWeakContainerT<Point> c;
    auto a = sp(0, 0);
    {
        // The container must not keep b alive: once this block ends, its slot refers to a dead
        // object.
        auto b = sp(0.5, 0.5);
        EXPECT_EQ(c.add(b), b);
        EXPECT_EQ(c.add(b), b);
        EXPECT_EQ(c.slotCount(), 1u);
        EXPECT_EQ(c.findIntersectRect(Rect(0, 0, 1, 1)).size(), 1u);
    }
    c.add(a);
    EXPECT_EQ(c.items(), std::vector<std::shared_ptr<Point>>{a});
    EXPECT_EQ(c.findIntersectRect(Rect(0, 0, 1, 1)).size(), 1u);
    EXPECT_NE(c.find(a.get()), nullptr);
    // Drops the last owner, since the vectors returned above were temporaries.
    a.reset();
    EXPECT_TRUE(c.items().empty());

    // Many appends of short-lived objects: the periodic sweep keeps the slots bounded.
    for (int i = 0; i < 200000; ++i) c.add(sp(i, 0));
    // Each point dies at the end of its own add statement. Without a sweep there would be at least
    // 200000 slots.
    EXPECT_LT(c.slotCount(), 100000u);
    auto clone = c.clone();
    EXPECT_TRUE(clone->items().empty());
}

TEST(QuadtreeIndexTest, QueriesReturnExactlyTheMeetingEntries)
{
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> pos(-1e5, 1e5);
    std::uniform_real_distribution<double> ext(0, 50);
    QuadtreeIndex index;
    // Sized up front because the index is given the elements' addresses; growing the vector later
    // would leave them dangling.
    std::vector<Envelope> envs(3000);
    for (auto& e : envs) {
        double x = pos(rng), y = pos(rng);
        e = Envelope{x, x + ext(rng), y, y + ext(rng)};
        index.insert(e, &e);
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(index.remove(envs[i], &envs[i]));
        ASSERT_FALSE(index.remove(envs[i], &envs[i]));
    }
    for (int i = 0; i < 2000; ++i) {
        double x = pos(rng), y = pos(rng), w = ext(rng) * 100;
        Envelope q{x, x + w, y, y + w};
        std::vector<void*> got;
        index.query(q, got);
        std::set<void*> expected;
        // Starts at 200, as the entries before it were removed above.
        for (std::size_t k = 200; k < envs.size(); ++k) {
            const Envelope& e = envs[k];
            if (e.getMinX() <= q.getMaxX() && q.getMinX() <= e.getMaxX() && e.getMinY() <= q.getMaxY() &&
                q.getMinY() <= e.getMaxY()) {
                expected.insert(&envs[k]);
            }
        }
        // Compared before the sets, which would swallow an entry returned twice.
        ASSERT_EQ(got.size(), expected.size());
        ASSERT_EQ(std::set<void*>(got.begin(), got.end()), expected);
    }
}

// Many points (cells split again and again, and the index outgrows its
// first blocks of nodes) among boxes that stay in the upper cells, more of
// them than a cell holds before it splits, with removals of both.
TEST(QuadtreeIndexTest, LargeMixOfPointsAndWideBoxesAgreesWithAScan)
{
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> pos(0, 1000);
    std::vector<Envelope> envs;
    for (int i = 0; i < 200000; ++i) {
        const double x = pos(rng), y = pos(rng);
        if (i % 2000 == 0) {
            // Wide boxes around the middle: they fit no child cell.
            envs.emplace_back(500 - x / 4 - 300, 500 + x / 4 + 300, 500 - y / 4 - 300, 500 + y / 4 + 300);
        } else {
            // A point is an envelope of no width or height.
            envs.emplace_back(x, x, y, y);
        }
    }
    QuadtreeIndex index;
    // Runs after the vector is complete, so that emplace_back can no longer move elements whose
    // addresses the index holds.
    for (auto& e : envs) index.insert(e, &e);
    std::vector<char> live(envs.size(), 1);
    // Removes every third entry. That includes the wide boxes at multiples of 6000, so 34 of the
    // 100 go and 66 stay.
    for (std::size_t k = 0; k < envs.size(); k += 3) {
        ASSERT_TRUE(index.remove(envs[k], &envs[k]));
        ASSERT_FALSE(index.remove(envs[k], &envs[k]));
        live[k] = 0;
    }
    std::uniform_real_distribution<double> size(0, 30);
    for (int i = 0; i < 300; ++i) {
        // Every third query is a single point, which is mostly met by wide boxes alone.
        const double x = pos(rng), y = pos(rng), w = i % 3 == 0 ? 0 : size(rng);
        const Envelope q{x, x + w, y, y + w};
        std::vector<void*> got;
        index.query(q, got);
        std::set<void*> expected;
        for (std::size_t k = 0; k < envs.size(); ++k) {
            if (live[k] && envs[k].intersects(q)) expected.insert(&envs[k]);
        }
        ASSERT_EQ(got.size(), expected.size());
        ASSERT_EQ(std::set<void*>(got.begin(), got.end()), expected);
    }
}

TEST(STRtreeIndexTest, RefusesInsertionOnceQueried)
{
    STRtreeIndex index(10);
    Envelope e{0, 1, 0, 1};
    int a = 0, b = 0;
    index.insert(e, &a);
    EXPECT_TRUE(index.acceptsInsert());
    std::vector<void*> got;
    index.query(e, got);
    EXPECT_EQ(got, std::vector<void*>{&a});
    EXPECT_FALSE(index.acceptsInsert());
    // The first query closes the index to insertions, but removal still works afterwards.
    EXPECT_THROW(index.insert(e, &b), std::logic_error);
    EXPECT_TRUE(index.remove(e, &a));
    got.clear();
    index.query(e, got);
    EXPECT_TRUE(got.empty());
}

TEST(QuadtreeIndexTest, BoxesNearTheDoubleRangeStayFindable)
{
    QuadtreeIndex index;
    Envelope wide{-1e300, 1e300, -1, 1};
    // Doubles near 1e200 are about 1e184 apart, so adding 1e190 is not rounded away and the box
    // keeps a real width.
    Envelope far{1e200, 1e200 + 1e190, 5, 6};
    Envelope near{0, 1, 0, 1};
    int a = 0, b = 0, c = 0;
    index.insert(wide, &a);
    index.insert(far, &b);
    index.insert(near, &c);
    std::vector<void*> got;
    index.query(Envelope{0.5, 0.6, 0.5, 0.6}, got);
    std::set<void*> hits(got.begin(), got.end());
    EXPECT_TRUE(hits.count(&a) && hits.count(&c));
    got.clear();
    index.query(far, got);
    // Counts just b, which must come back exactly once.
    EXPECT_EQ(std::count(got.begin(), got.end(), static_cast<void*>(&b)), 1);
    EXPECT_TRUE(index.remove(far, &b));
    EXPECT_TRUE(index.remove(near, &c));
    EXPECT_FALSE(index.remove(near, &c));
}
