/*
 * Checks a TIN against facts worked out again from its triangles, measures it, and reads point
 * sets from text. isConsistent goes over the triangles once, noting which of them hold each edge
 * and corner, and then compares these notes with the TIN's own lookups, collecting differences in
 * Faults. onSurface and heldBySurface share one search: forTrianglesReaching hands each triangle
 * near the point to a callback until that returns true. They differ in how far they reach and in
 * how they take the height there.
 */
#include "TinCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tintest {

using tin::core::Edge;
using tin::core::Point;
using tin::core::Tin;
using tin::core::Triangle;

namespace {

// Half the cross product of the sides from corner 0. It is positive for counter-clockwise corners:
// (0,0), (1,0), (0,1) give 0.5, and swapping the last two gives -0.5.
double signedArea(const Triangle& t)
{
    const Point& a = *t.point(0);
    const Point& b = *t.point(1);
    const Point& c = *t.point(2);
    return 0.5 * ((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y()));
}

// Collects the first few faults and tells how many there were.
class Faults {
public:
    template <class... Parts>
    void add(const Parts&... parts)
    {
        // The counter rises on every call but only the first ten add text, so a badly broken
        // network still gives a readable message with the full count.
        if (m_count++ >= 10) return;
        std::ostringstream line;
        (line << ... << parts);
        m_text << "\n  " << line.str();
    }

    ::testing::AssertionResult result() const
    {
        if (m_count == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << m_count << " faults in the network:" << m_text.str();
    }

private:
    int m_count = 0;
    std::ostringstream m_text;
};

// Compares triangles by address and without regard to order. A multiset keeps repeats, so a table
// that lists a triangle twice does not pass as correct.
template <class T>
std::multiset<const Triangle*> asSet(const std::vector<std::shared_ptr<T>>& list)
{
    std::multiset<const Triangle*> s;
    for (const auto& t : list) s.insert(t.get());
    return s;
}

} // namespace

::testing::AssertionResult isConsistent(const Tin& tin, Orientation orientation)
{
    Faults faults;
    // The shared pointer is kept beside the raw key because findTriangleFromEdge is called with it
    // later.
    std::unordered_map<const Edge*, std::pair<std::shared_ptr<Edge>, std::multiset<const Triangle*>>> byEdge;
    std::unordered_map<const Point*, std::multiset<const Triangle*>> byPoint;
    std::map<std::pair<const Point*, const Point*>, const Edge*> edgeOfPair;
    std::set<std::array<const Point*, 3>> cornerSets;
    for (const std::shared_ptr<Triangle>& t : tin.allTriangles()) {
        if (!t) {
            faults.add("a null triangle");
            continue;
        }
        const Point* p[3] = {t->point(0).get(), t->point(1).get(), t->point(2).get()};
        if (!p[0] || !p[1] || !p[2] || p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) {
            faults.add("triangle ", t.get(), " has no three distinct corners");
            // A triangle without usable corners is left out of all the notes below.
            continue;
        }
        // Written as a negation, so that zero and NaN areas are reported too.
        if (orientation == Orientation::CounterClockwise && !(signedArea(*t) > 0)) {
            faults.add("triangle ", t.get(), " is not counter-clockwise (signed area ", signedArea(*t), ")");
        }
        std::array<const Point*, 3> corners{p[0], p[1], p[2]};
        // Sorting makes the key independent of the starting corner and of the direction. std::less
        // gives a total order on pointers, which a plain < does not promise for unrelated objects.
        std::sort(corners.begin(), corners.end(), std::less<const Point*>());
        if (!cornerSets.insert(corners).second) faults.add("two triangles on the corners of ", t.get());
        for (int i = 0; i < 3; ++i) {
            const Edge* e = t->edge(i).get();
            // Side i lies opposite corner i: side 0 joins corners 1 and 2, side 2 joins corners 0
            // and 1. The edge may store its ends in either order.
            const Point* a = p[(i + 1) % 3];
            const Point* b = p[(i + 2) % 3];
            if (!e || !((e->point1().get() == a && e->point2().get() == b) ||
                        (e->point1().get() == b && e->point2().get() == a))) {
                faults.add("side ", i, " of triangle ", t.get(), " is not the edge between corners ", (i + 1) % 3,
                           " and ", (i + 2) % 3);
                continue;
            }
            // Neighbouring triangles run along their common side in opposite directions; ordering
            // the two ends gives both the same key. The result refers to a and b, which outlive it
            // here.
            const auto pair = std::minmax(a, b, std::less<const Point*>());
            // emplace leaves an existing entry alone, so known is the first edge seen for this
            // pair, and a second object shows up as a different address.
            auto known = edgeOfPair.emplace(pair, e);
            if (known.first->second != e) faults.add("two edge objects between the same corners of ", t.get());
            auto& held = byEdge[e];
            held.first = t->edge(i);
            held.second.insert(t.get());
            byPoint[p[i]].insert(t.get());
        }
    }
    std::set<const Edge*> oddEdges;
    for (const auto& entry : byEdge) {
        const std::multiset<const Triangle*>& holders = entry.second.second;
        if (holders.size() > 2) faults.add("edge ", entry.first, " lies in ", holders.size(), " triangles");
        // An edge in one triangle is on the border, an edge in two is inside. The odd ones are
        // compared with outerEdges() below.
        if (holders.size() % 2 == 1) oddEdges.insert(entry.first);
        if (asSet(tin.findTriangleFromEdge(entry.second.first)) != holders) {
            faults.add("the edge table disagrees with the triangles at edge ", entry.first);
        }
    }
    for (const std::shared_ptr<Triangle>& t : tin.allTriangles()) {
        if (!t) continue;
        for (int i = 0; i < 3; ++i) {
            // The triangles are visited again because the lookup is called with the shared
            // pointer, while byPoint has only raw ones. A corner that is not found was already
            // checked or belongs to a triangle left out above.
            auto expected = byPoint.find(t->point(i).get());
            if (expected == byPoint.end()) continue;
            if (asSet(tin.findTriangleFromPoint(t->point(i))) != expected->second) {
                faults.add("the point table disagrees with the triangles at point ", t->point(i).get());
            }
            // Each point once is enough.
            byPoint.erase(expected);
        }
    }
    std::set<const Edge*> outer;
    for (const Edge* e : tin.outerEdges()) outer.insert(e);
    if (outer != oddEdges) faults.add("the outer edges disagree with the triangles");
    // Corners are counted through the sides: a square of two triangles has 5 sides with 10 ends,
    // but 4 distinct points.
    std::unordered_set<const Point*> distinct;
    for (const auto& entry : edgeOfPair) {
        distinct.insert(entry.first.first);
        distinct.insert(entry.first.second);
    }
    if (tin.pointCount() != static_cast<int>(distinct.size())) {
        faults.add("point count ", tin.pointCount(), " for ", distinct.size(), " corners");
    }
    if (tin.empty() != tin.allTriangles().empty()) faults.add("empty() disagrees with the triangle set");
    return faults.result();
}

double planeArea(const Tin& tin)
{
    double a = 0;
    for (const auto& t : tin.allTriangles()) a += t->area();
    return a;
}

// Exact for flat triangles, since the mean of a plane over a triangle is the mean of its corners:
// area 0.5 with heights 0, 3 and 6 gives 1.5. An empty TIN gives 0.
double volume(const Tin& tin)
{
    double v = 0;
    for (const auto& t : tin.allTriangles()) {
        v += t->area() * (t->point(0)->elevation() + t->point(1)->elevation() + t->point(2)->elevation()) / 3;
    }
    return v;
}

namespace {

using Real = long double;

// A triangle of a TIN that reaches within a distance of a point, in the
// frame of its first corner a: the other corners b and c, the point p and
// their heights above a, the point's weights and twice the signed area.
struct Reaching {
    // Borrowed from the triangle, for use only during the visit.
    const Point* a = nullptr;
    // Differences from corner a are small even where the coordinates are large, so the products
    // lose fewer digits. The weights add up to 1, and the height at p is a's plus wb * dzb + wc *
    // dzc.
    Real bx = 0, by = 0, cx = 0, cy = 0, px = 0, py = 0, twice = 0, wa = 0, wb = 0, wc = 0, dzb = 0, dzc = 0;
};

// Calls visit for every triangle that p lies in or within reach of (its
// distance beyond each side at most reach).
template <class Visit>
void forTrianglesReaching(const Tin& tin, const Point& p, Real reach, Visit&& visit)
{
    const double box = static_cast<double>(reach);
    // The rectangle only picks candidates; the test against the sides below decides.
    for (const auto& t :
         tin.findTrianglesIntersectRect(tin::core::Rect(p.x() - box, p.y() - box, p.x() + box, p.y() + box))) {
        const Point& a = *t->point(0);
        const Point& b = *t->point(1);
        const Point& c = *t->point(2);
        Reaching r;
        r.a = &a;
        r.bx = Real(b.x()) - a.x(), r.by = Real(b.y()) - a.y();
        r.cx = Real(c.x()) - a.x(), r.cy = Real(c.y()) - a.y();
        r.px = Real(p.x()) - a.x(), r.py = Real(p.y()) - a.y();
        r.twice = r.bx * r.cy - r.by * r.cx;
        // Corners on one line span no plane, and the divisions by twice need a value other than 0.
        if (r.twice == 0) continue;
        // Signed distances from the sides opposite a, b and c (inside > 0).
        r.wb = (r.px * r.cy - r.py * r.cx) / r.twice, r.wc = (r.bx * r.py - r.by * r.px) / r.twice;
        r.wa = 1 - r.wb - r.wc;
        const Real sides[3] = {std::hypot(r.cx - r.bx, r.cy - r.by), std::hypot(r.cx, r.cy), std::hypot(r.bx, r.by)};
        const Real weights[3] = {r.wa, r.wb, r.wc};
        bool holds = true;
        // A weight times twice the area over the side's length is the distance from that side. In
        // the example above wc gives 0.25 * 8 / 4 = 0.5, the height of p over side ab. Slightly
        // negative values pass, down to -reach.
        for (int i = 0; i < 3; ++i) holds = holds && weights[i] * std::fabs(r.twice) / sides[i] >= -reach;
        if (!holds) continue;
        r.dzb = Real(b.elevation()) - a.elevation(), r.dzc = Real(c.elevation()) - a.elevation();
        if (visit(r)) return;
    }
}

::testing::AssertionResult offSurface(const Point& p, const std::ostringstream& values)
{
    // 17 digits are enough to tell any two doubles apart. If no number follows the last words, no
    // triangle reached p.
    return ::testing::AssertionFailure() << std::setprecision(17) << "(" << p.x() << ", " << p.y() << ") has "
                                         << p.elevation() << ", the surface there" << values.str();
}

} // namespace

::testing::AssertionResult onSurface(const Tin& tin, const Point& p, double tolerance)
{
    // Rounding grows with the larger coordinate; the 1 keeps the reach above zero at the origin.
    // For (512000, 5212000) the reach is about 5.9e-7.
    const double size = 1 + std::max(std::fabs(p.x()), std::fabs(p.y()));
    const Real reach = 512 * std::numeric_limits<double>::epsilon() * size;
    std::ostringstream values;
    bool found = false;
    forTrianglesReaching(tin, p, reach, [&](const Reaching& r) {
        const Real z = r.a->elevation() + r.wb * r.dzb + r.wc * r.dzc;
        // The slope of the plane in x and y, solved from the height differences of b and c.
        const Real gx = (r.dzb * r.cy - r.dzc * r.by) / r.twice, gy = (r.bx * r.dzc - r.cx * r.dzb) / r.twice;
        // A shift of the place by d changes the height by up to d times the slope. With a slope of
        // 100000 and a reach of 5.9e-7 this allows about 0.12 on top of tolerance. The search
        // stops at the first hit, so a later triangle cannot reset found.
        found = std::fabs(z - p.elevation()) <= tolerance + 2 * reach * std::hypot(gx, gy);
        if (!found) values << " " << static_cast<double>(z);
        return found;
    });
    return found ? ::testing::AssertionSuccess() : offSurface(p, values);
}

::testing::AssertionResult heldBySurface(const Tin& tin, const Point& p, double tolerance)
{
    const double size = 1 + std::max(std::fabs(p.x()), std::fabs(p.y()));
    // 64 times narrower than in onSurface, about 9.3e-9 for the same point, and no allowance for
    // the slope is added.
    const Real reach = 8 * std::numeric_limits<double>::epsilon() * size;
    std::ostringstream values;
    bool found = false;
    forTrianglesReaching(tin, p, reach, [&](const Reaching& r) {
        std::vector<Real> heights{r.a->elevation() + r.wb * r.dzb + r.wc * r.dzc};
        // The closest point of each side that p lies beyond.
        const Real ends[4][3] = {{0, 0, 0}, {r.bx, r.by, r.dzb}, {r.cx, r.cy, r.dzc}, {0, 0, 0}};
        // Sides run ab, bc, ca, and the weight of the opposite corner is negative when p lies
        // beyond a side. Corner a stands in ends twice, so that the last side can use i + 1 as
        // well.
        const Real beyond[3] = {r.wc, r.wa, r.wb};
        for (int i = 0; i < 3; ++i) {
            if (beyond[i] >= 0) continue;
            const Real* u = ends[i];
            const Real* v = ends[i + 1];
            const Real dx = v[0] - u[0], dy = v[1] - u[1];
            // Position of p along the side, from 0 at u to 1 at v. For a side from (0,0) to (4,0)
            // and p = (5,-0.1) it is 20 / 16 = 1.25, cut to 1, so the end v gives the height.
            const Real s =
                std::clamp(((r.px - u[0]) * dx + (r.py - u[1]) * dy) / (dx * dx + dy * dy), Real(0), Real(1));
            heights.push_back(r.a->elevation() + u[2] + s * (v[2] - u[2]));
        }
        for (const Real z : heights) found = found || std::fabs(z - p.elevation()) <= tolerance;
        if (!found) values << " " << static_cast<double>(heights.front());
        return found;
    });
    return found ? ::testing::AssertionSuccess() : offSurface(p, values);
}

tin::core::PointSet readPointSet(const std::string& path)
{
    std::ifstream in(path);
    // Records a failure but does not stop: if the file cannot be opened, the loop ends at once and
    // an empty set is returned.
    EXPECT_TRUE(in.good()) << path;
    tin::core::PointSet set;
    std::vector<std::shared_ptr<tin::core::Point>> points;
    std::string tag;
    std::size_t n = 0;
    while (in >> tag >> n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (tag == "P") {
                double x, y, z;
                in >> x >> y >> z;
                // The other blocks name points by their place in this list, so the points must
                // come before them in the file. at() throws for an index outside the list.
                points.push_back(set.addPoint(tin::core::Point(x, y, z)));
            } else if (tag == "B") {
                std::size_t a, b;
                in >> a >> b;
                set.addBreakline(points.at(a), points.at(b), true);
            } else {
                std::size_t c;
                in >> c;
                std::vector<std::shared_ptr<tin::core::Point>> ring(c);
                for (std::shared_ptr<tin::core::Point>& p : ring) {
                    std::size_t k;
                    in >> k;
                    p = points.at(k);
                }
                // Closes the ring by repeating its first point: 4 corners in the file become 5
                // entries.
                ring.push_back(ring.front());
                // A tag other than P, B and R ends up as a hole.
                if (tag == "R") {
                    set.addRegion(std::make_shared<tin::core::PointRing>(ring));
                } else {
                    set.addHole(std::make_shared<tin::core::PointRing>(ring));
                }
            }
        }
    }
    return set;
}

} // namespace tintest
