#include "layerflow/hydro/OpenBoundaries.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/Series.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/mixing/ScalarDiffusion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

bool relayerStep(const GlobalConditions& gc) { return gc.RELAYER_COUNT == gc.RELAYER_INTERVAL; }

// The boundary group that entry i of a condition table names; a group
// outside the tables stops the run.
I32 groupOf(const ModelArrays& m, const GlobalConditions& gc, I32 g, const char* table, I32 i)
{
    if (g < 1 || g > gc.NBOUND || g > m.BND_NNODE.extent(1)) {
        stopWith({std::string(" ") + table + "(" + std::to_string(i) + ") =" + iw(g, 6) +
                  " names no boundary group of 1 .." + iw(gc.NBOUND, 6) + "."});
    }
    requireExtent(m.BND_NODES, "BND_NODES", 2, m.BND_NNODE(g));
    return g;
}

// Entries 1..count of a condition table.
template <typename T, int R>
void requireConditions(const solver::FArray<T, R>& a, const char* name, I32 count)
{
    requireExtent(a, name, 1, count);
}

// The level boundaries' rule at node n for level eta; a node dried on the
// re-layering step loses layer 1 only (tide) or every layer (level series).
enum class Drying { SurfaceLayer, AllLayers };

void imposeLevel(ModelArrays& m, const GlobalConditions& gc, const Constants& c, I32 n, double eta, Drying drying)
{
    const double z = m.Z_BOT(n, 1);
    if (!relayerStep(gc)) {
        if (m.WET_LAYER(n, 1) > 0) m.H_SURF(n) = eta - c.HMIN >= z ? eta - z : c.HMIN;
        return;
    }
    if (eta - c.HMIN >= z) {
        m.H_SURF(n) = eta - z;
        m.WET_LAYER(n, 1) = 1;
        m.NODE_STEP_COUNT(n) = 1;
        return;
    }
    m.H_SURF(n) = 0.0;
    if (drying == Drying::SurfaceLayer) {
        m.WET_LAYER(n, 1) = 0;
        m.U_VEL(n, 1) = 0.0;
        m.V_VEL(n, 1) = 0.0;
        m.NODE_STEP_COUNT(n) = 1;
        return;
    }
    for (I32 k = 1; k <= gc.NLAYER; ++k) {
        m.WET_LAYER(n, k) = 0;
        m.U_VEL(n, k) = 0.0;
        m.V_VEL(n, k) = 0.0;
    }
}

void checkSeries(const solver::FArray<double, 2>& times, const char* table, I32 row, I32 n, I32 g, const char* series,
                 const GlobalConditions& gc)
{
    const SeriesRow t(times, row, table);
    requireExtent(times, table, 2, n);
    const std::string group = " Boundary group" + iw(g, 4) + ": the series \"" + series + "\"";
    if (const I32 p = firstDecrease(t, n)) {
        stopWith({group + " goes back in time at row" + iw(p, 8) + "."});
    }
    if (n < 2 || t(1) > gc.START_TIME || t(n) < gc.END_TIME) {
        const std::string span = n >= 1 ? " runs from" + f12(t(1)) + " to" + f12(t(n)) + " s" : " is empty";
        stopWith({group + span + " and does not cover the run from" + f12(gc.START_TIME) + " to" + f12(gc.END_TIME) +
                  " s."});
    }
}

// The discharge condition of group g, or 0.
I32 dischargeOf(const ModelArrays& m, const GlobalConditions& gc, I32 g)
{
    I32 found = 0;
    for (I32 d = 1; d <= gc.NDISCH_BC && d <= m.DISCH_GROUP.extent(1); ++d)
        if (m.DISCH_GROUP(d) == g) found = d;
    return found;
}

// The lumped surface areas of the nodes a level rule moves water between:
// LUMPED_MASS(:, 1), or, before the start-up has formed it (the start-up
// call of the discharge boundaries), the same row sums of ELEM_MATRIX over
// the surface list, so that the first call moves the water as the later
// ones do.
class SurfaceAreas {
public:
    explicit SurfaceAreas(const ModelArrays& m) : m_(m) {}

    double operator()(I32 n)
    {
        const double a = m_.LUMPED_MASS(n, 1);
        if (a > 0.0 || m_.ACTIVE_LAYER(n, 1) != 1) return a;
        if (rowSums_.empty()) formRowSums();
        return rowSums_[static_cast<std::size_t>(n)];
    }

private:
    void formRowSums()
    {
        rowSums_.assign(static_cast<std::size_t>(m_.LUMPED_MASS.extent(1)) + 1, 0.0);
        for (I32 p = 1; p <= m_.LAYER_NELEM(1); ++p) {
            const I32 e = m_.ELEM_LIST(p);
            for (int r = 1; r <= 3; ++r)
                rowSums_[static_cast<std::size_t>(m_.ELEM_LIST_NODES(p, r))] +=
                    m_.ELEM_MATRIX(e, r, 1) + m_.ELEM_MATRIX(e, r, 2) + m_.ELEM_MATRIX(e, r, 3);
        }
    }

    const ModelArrays& m_;
    std::vector<double> rowSums_;
};

// The surface-layer water of one node that a level rule moves: the water
// the node's scalars stand for, over which what it takes is mixed in (the
// volume the step's transport starts from), and what it gives (> 0) or
// takes (< 0).
struct MovedWater {
    I32 node;
    double base, volume;
};

// Carries the layer-1 scalars with the moved water: the water given, each
// part at its node's value, is mixed, and every node that takes water mixes
// that into its own. Each scalar's content is kept, and every value stays
// between the values the water came from.
template <typename Value>
void carryLayerOne(const std::vector<MovedWater>& moved, Value value)
{
    double content = 0.0, volume = 0.0;
    for (const MovedWater& w : moved)
        if (w.volume > 0.0) {
            content += w.volume * value(w.node);
            volume += w.volume;
        }
    if (!(volume > 0.0)) return;
    const double given = content / volume;
    for (const MovedWater& w : moved) {
        const double total = w.base - w.volume;
        if (!(w.volume < 0.0 && total > 0.0)) continue;
        double& c = value(w.node);
        c = (c * w.base - given * w.volume) / total;
    }
}

void carryScalars(const std::vector<MovedWater>& moved, const TransportedScalars& s)
{
    for (auto* f : s.fields) carryLayerOne(moved, [f](I32 n) -> double& { return (*f)(n, 1); });
    for (auto* f : s.groups)
        for (std::int64_t g = 1; g <= f->extent(3); ++g) {
            solver::FArray<double, 2> v = groupSlice(*f, g);
            carryLayerOne(moved, [&v](I32 n) -> double& { return v(n, 1); });
        }
    if (s.sediment)
        for (std::int64_t g = 1; g <= s.sediment->extent(2); ++g)
            carryLayerOne(moved, [f = s.sediment, g](I32 n) -> double& { return (*f)(n, g, 1); });
}

// The layer-1 water of a node that its scalars stand for in the transport
// still to come: where the step's level update has moved water that this
// transport is yet to carry, its volume at the step's start (StepStart),
// the thickness LAYER_THICK(n, 1) keeps until the hand-off; else its water
// as it stands (H_SURF).
enum class CarriedVolume { StepStart, AsItStands };

double carriedBase(const ModelArrays& m, I32 n, double area, CarriedVolume v)
{
    return area * (v == CarriedVolume::StepStart ? m.LAYER_THICK(n, 1) : m.H_SURF(n));
}

// The scalar tables a level rule writes in layer 1 of the nodes it moves
// water between.
void requireCarried(const TransportedScalars& s, const std::vector<MovedWater>& moved)
{
    I32 top = 0;
    for (const MovedWater& w : moved) top = std::max(top, w.node);
    for (const auto* f : s.fields) requireTable(*f, "transported scalar", top, 1);
    for (const auto* f : s.groups) requireExtent(*f, "transported scalar group", 1, top);
    if (s.sediment) requireExtent(*s.sediment, "SUS_CONC", 1, top);
}

// Whether the surface layer of the nodes that take (or give) a level rule's
// water follows their new level at once (the level of a type-3 group, before
// the step's continuity) or at the step's thickness hand-off.
enum class SurfaceLayer { Follows, HandedOff };

// The water discharge condition d's level rule let go: where it goes, its
// nodes' surface layer, and the volume their scalars stand for.
struct LevelWater {
    I32 d;
    SurfaceLayer surface;
    CarriedVolume carried;
};

// Gives the water the group of discharge condition d let go (the group's
// entries of `moved`, whose volumes sum to what they gave) to the active
// nodes next to it (DISCH_INNER_NODES), one level change over their lumped
// areas (taken from them where negative), with its scalars (those of the
// model and a program's `copies`).
void giveToNeighbours(ModelArrays& m, const GlobalConditions& gc, const LevelWater& lw, std::vector<MovedWater>& moved,
                      SurfaceAreas& area, const TransportedScalars& copies)
{
    double dv = 0.0;
    for (const MovedWater& w : moved) dv += w.volume;
    if (dv == 0.0) return;
    const I32 count = m.DISCH_INNER_NNODE(lw.d);
    requireExtent(m.DISCH_INNER_NODES, "DISCH_INNER_NODES", 2, count);
    double total = 0.0;
    for (I32 k = 1; k <= count; ++k) {
        const I32 node = m.DISCH_INNER_NODES(lw.d, k);
        if (m.ACTIVE_LAYER(node, 1) == 1) total += area(node);
    }
    if (!(total > 0.0)) return;
    const double rise = dv / total;
    for (I32 k = 1; k <= count; ++k) {
        const I32 node = m.DISCH_INNER_NODES(lw.d, k);
        if (m.ACTIVE_LAYER(node, 1) == 1)
            moved.push_back({node, carriedBase(m, node, area(node), lw.carried), -area(node) * rise});
    }
    const TransportedScalars own = transportedScalars(m, gc);
    requireCarried(own, moved);
    requireCarried(copies, moved);
    carryScalars(moved, own);
    carryScalars(moved, copies);
    for (I32 k = 1; k <= count; ++k) {
        const I32 node = m.DISCH_INNER_NODES(lw.d, k);
        if (m.ACTIVE_LAYER(node, 1) != 1) continue;
        m.H_SURF(node) += rise;
        if (lw.surface == SurfaceLayer::Follows) m.LAYER_THICK(node, 1) = m.H_SURF(node);
    }
}

// A pure discharge boundary (condition d, group g) takes the mean level of
// the active nodes next to it; the water that this takes from (or gives to)
// the group's nodes goes to those nodes with its scalars, so that the level
// keeps the volume and every scalar's content.
void neighbourLevel(ModelArrays& m, const GlobalConditions& gc, const Constants& c, I32 d, I32 g,
                    const CarriedScalars& carried)
{
    const I32 count = m.DISCH_INNER_NNODE(d);
    requireExtent(m.DISCH_INNER_NODES, "DISCH_INNER_NODES", 2, count);
    double sum = 0.0;
    I32 active = 0;
    for (I32 k = 1; k <= count; ++k) {
        const I32 node = m.DISCH_INNER_NODES(d, k);
        if (m.ACTIVE_LAYER(node, 1) != 1) continue;
        sum += m.Z_BOT(node, 1) + m.H_SURF(node);
        ++active;
    }
    const double zeta = active > 0 ? sum / active : 0.0;
    SurfaceAreas area(m);
    std::vector<MovedWater> moved;
    for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
        const I32 node = m.BND_NODES(g, j);
        if (m.ACTIVE_LAYER(node, 1) != 1) continue;
        const double z = m.Z_BOT(node, 1);
        const double h = zeta - c.HMIN < z ? c.HMIN : zeta - z;
        moved.push_back({node, area(node) * m.H_SURF(node), area(node) * (m.H_SURF(node) - h)});
        m.H_SURF(node) = h;
        m.LAYER_THICK(node, 1) = h;
    }
    giveToNeighbours(m, gc, {d, SurfaceLayer::Follows, CarriedVolume::AsItStands}, moved, area, carried.copies);
}

// The wall edge at group end `node` in layer L: the wall neighbour and the
// edge's length and inward normal, from the node's edge entry (a group end's
// entry runs along the wall edge, in boundary order); none (neighbour 0)
// where the node is no edge node of the layer.
struct WallFace {
    I32 neighbour = 0;
    double length = 0.0, nx = 0.0, ny = 0.0;
};

WallFace wallFace(const ModelArrays& m, I32 node, I32 L)
{
    WallFace f;
    const I32 e = edgeEntry(m, node, L);
    if (e == 0 || !endsAtItsNode(m, e, L)) return f;
    const I32 p = m.LAYER_EDGE_END1(e, L), q = m.LAYER_EDGE_END2(e, L);
    const I32 other = p == node ? q : p;
    for (I32 r = 1; r <= m.NODE_RING_COUNT(node); ++r)
        if (m.NODE_RING(node, r) == other) f.length = m.NODE_RING_DIST(node, r);
    f.neighbour = other;
    f.nx = -m.LAYER_EDGE_SIN(e, L);
    f.ny = m.LAYER_EDGE_COS(e, L);
    return f;
}

// One half of a segment of a group in one layer, the half next to the node
// at group position j: in the surface layer a quarter of the segment's
// `length` (BND_SEG_LEN) times the `thicknesses` of its two ends (H_SURF
// summed), `area` = 0.25 length thicknesses; below, `area` is the node's
// BND_AREA_PREV or BND_AREA_NEXT.
struct HalfFace {
    I32 s, j, k; // segment, group position, layer
    double length, thicknesses, area;
};

// The half faces of group g's segments in layers 1 .. NL, where both ends
// of the segment are active in the layer, in the order the group's sums
// take them: the halves next to the later end of each segment (s = 1 ..
// n - 1), then those next to the earlier end (s = n - 1 .. 1), each the
// surface layer first, then the layers 2 .. NODE_NLAYER of the node the
// half is next to. The weighted area and the inflow of SET_DISCHARGE_BC
// and the outflow of SET_HQ_BC are sums over them, each with its own
// products. (A node active in a layer below the surface is active in the
// surface layer: the triangles of a layer are a prefix of those above it.)
template <typename F>
void eachHalfFace(const ModelArrays& m, I32 g, I32 NL, F&& f)
{
    const I32 n = m.BND_NNODE(g);
    auto b = [&](I32 j) { return m.BND_NODES(g, j); };
    auto half = [&](I32 s, I32 j, I32 node, bool later) {
        const I32 p = b(s), q = b(s + 1);
        if (m.ACTIVE_LAYER(p, 1) == 1 && m.ACTIVE_LAYER(q, 1) == 1) {
            const double length = m.BND_SEG_LEN(g, s), thicknesses = m.H_SURF(p) + m.H_SURF(q);
            f(HalfFace{s, j, 1, length, thicknesses, 0.25 * length * thicknesses});
        }
        for (I32 k = 2; k <= std::min(NL, m.NODE_NLAYER(node)); ++k)
            if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1)
                f(HalfFace{s, j, k, 0.0, 0.0, later ? m.BND_AREA_PREV(g, j, k) : m.BND_AREA_NEXT(g, j, k)});
    };
    for (I32 s = 1; s <= n - 1; ++s) half(s, s + 1, b(s + 1), true);
    for (I32 s = n - 1; s >= 1; --s) half(s, s, b(s), false);
}

// The thickness of layer k at node n as continuity takes it.
double layerThickness(const ModelArrays& m, I32 n, I32 k) { return k == 1 ? m.H_SURF(n) : m.LAYER_THICK(n, k); }

// A unit vector.
struct Direction {
    double x = 0.0, y = 0.0;
};

// The inward normal of segment s of group g, from position s to s + 1: the
// segment's direction turned a quarter turn anticlockwise (the domain lies
// on the group's left).
Direction segmentNormal(const Grid& grid, const ModelArrays& m, I32 g, I32 s)
{
    const I32 p = m.BND_NODES(g, s), q = m.BND_NODES(g, s + 1);
    const double dx = grid.NODE_X(q) - grid.NODE_X(p), dy = grid.NODE_Y(q) - grid.NODE_Y(p);
    const double length = std::hypot(dx, dy);
    return length > 0.0 ? Direction{-dy / length, dx / length} : Direction{};
}

// The direction the discharge enters at position j of group g: the mean of
// the inward normals of the group's segments at the node, so that on a
// straight group it is the normal of the group's chord and round a corner
// of the coast each side's node enters across its own faces (the corner's
// node between the two); the chord's normal where the segments cancel.
Direction inflowDirection(const Grid& grid, const ModelArrays& m, I32 g, I32 j)
{
    Direction d;
    for (const I32 s : {j - 1, j}) {
        if (s < 1 || s > m.BND_NNODE(g) - 1) continue;
        const Direction f = segmentNormal(grid, m, g, s);
        d.x += f.x;
        d.y += f.y;
    }
    const double size = std::hypot(d.x, d.y);
    if (!(size > 1e-9)) return {-m.BND_CHORD_SIN(g), m.BND_CHORD_COS(g)};
    return {d.x / size, d.y / size};
}

// The nodes whose velocity an earlier discharge condition of a call set,
// with its group: a node that two groups share takes the velocity of the
// first, and the second counts what it carries across its own faces. One
// call of SET_DISCHARGE_BC holds it.
class SetNodes {
public:
    bool byAnother(I32 node, I32 g) const
    {
        for (const auto& [n, owner] : set_)
            if (n == node) return owner != g;
        return false;
    }
    void mark(I32 node, I32 g)
    {
        for (const auto& entry : set_)
            if (entry.first == node) return;
        set_.emplace_back(node, g);
    }

private:
    std::vector<std::pair<I32, I32>> set_;
};

// What the faces of group g carry into the domain at the velocities of its
// nodes: at the nodes it sets (`scalable`) and at those an earlier group
// set (`fixed`), and what they could carry at the nodes it sets were every
// velocity normal to them (`capacity`): each half segment with the velocity
// of the node next to it, along the segment's inward normal, and, at the
// two ends, the half of the wall edge next to the end (along the wall's
// inward normal), in every layer where both ends of the face are active.
// The surface layer takes the current H_SURF, the layers below the
// half-segment areas BND_AREA_PREV/NEXT and, at the wall edges, their
// thicknesses.
struct FaceFlow {
    double scalable = 0.0, fixed = 0.0, capacity = 0.0;
};

FaceFlow groupFaceFlow(const Grid& grid, const ModelArrays& m, I32 g, I32 NL, const SetNodes& set)
{
    const I32 n = m.BND_NNODE(g);
    auto b = [&](I32 j) { return m.BND_NODES(g, j); };
    FaceFlow f;
    auto add = [&](I32 node, I32 k, Direction e, double area) {
        const double u = m.U_VEL(node, k), v = m.V_VEL(node, k), in = (e.x * u + e.y * v) * area;
        if (set.byAnother(node, g)) {
            f.fixed += in;
            return;
        }
        f.scalable += in;
        f.capacity += std::sqrt(u * u + v * v) * area;
    };
    std::vector<Direction> normal(static_cast<std::size_t>(std::max(n, 1)));
    for (I32 s = 1; s <= n - 1; ++s) normal[static_cast<std::size_t>(s)] = segmentNormal(grid, m, g, s);
    eachHalfFace(m, g, NL, [&](const HalfFace& h) { add(b(h.j), h.k, normal[static_cast<std::size_t>(h.s)], h.area); });
    for (const I32 end : {b(1), b(n)}) {
        for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(end)); ++k) {
            const WallFace w = wallFace(m, end, k);
            if (w.neighbour == 0 || m.ACTIVE_LAYER(end, k) != 1 || m.ACTIVE_LAYER(w.neighbour, k) != 1 ||
                k > m.NODE_NLAYER(w.neighbour))
                continue;
            add(end, k, {w.nx, w.ny},
                0.25 * w.length * (layerThickness(m, end, k) + layerThickness(m, w.neighbour, k)));
        }
        if (n == 1) break;
    }
    return f;
}

// The least share of what its faces could carry at the group's speeds
// that they must carry before the velocities are scaled to Q: below it the
// faces carry no normal flow to speak of (a dry mouth, velocities along
// the faces), and a factor formed on it would be a ratio of round-off.
constexpr double kLeastCarriedShare = 1.0e-3;

// The velocities of group g scaled so that its faces carry Q into the
// domain: first the wall condition at the group's ends as WALL_TANGENT
// leaves it (alongGroupEndWall; the two ends of a group of two nodes,
// which are all it has, keep the inward normal of their segment, which
// WALL_TANGENT leaves to them too), then the factor (Q less what the nodes
// set by an earlier group carry) / what its own nodes carry
// (groupFaceFlow) on every node layer it sets. Nothing is scaled while its
// own nodes' faces carry less than kLeastCarriedShare of what they could,
// or nothing of the right sign.
void deliverDischarge(const Grid& grid, ModelArrays& m, I32 g, I32 NL, double Q, const SetNodes& set)
{
    const I32 n = m.BND_NNODE(g);
    auto b = [&](I32 j) { return m.BND_NODES(g, j); };
    if (n >= 3) {
        for (const I32 node : {b(1), b(n)})
            if (!set.byAnother(node, g))
                for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(node)); ++k)
                    alongGroupEndWall(m, node, k, m.U_VEL(node, k), m.V_VEL(node, k));
    }
    const FaceFlow f = groupFaceFlow(grid, m, g, NL, set);
    const double rest = Q - f.fixed;
    if (rest == 0.0 || !(f.scalable * rest > 0.0) || !(std::fabs(f.scalable) >= kLeastCarriedShare * f.capacity))
        return;
    const double factor = rest / f.scalable;
    for (I32 j = 1; j <= n; ++j) {
        const I32 node = b(j);
        if (set.byAnother(node, g)) continue;
        for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(node)); ++k) {
            m.U_VEL(node, k) *= factor;
            m.V_VEL(node, k) *= factor;
        }
    }
}

} // namespace

void checkBoundarySeries(const ModelArrays& m, const GlobalConditions& gc)
{
    requireConditions(m.LEVEL_GROUP, "LEVEL_GROUP", gc.NLEVEL_BC);
    requireConditions(m.LEVEL_SER_LEN, "LEVEL_SER_LEN", gc.NLEVEL_BC);
    for (I32 q = 1; q <= gc.NLEVEL_BC; ++q) {
        const I32 g = groupOf(m, gc, m.LEVEL_GROUP(q), "LEVEL_GROUP", q);
        const char* series = m.BND_TYPE(g) == 5 ? "HYDOR_Q_E" : "HYDOR_ELV_OUT";
        checkSeries(m.TIME_EL_OUT, "TIME_EL_OUT", q, m.LEVEL_SER_LEN(q), g, series, gc);
    }
    requireConditions(m.DISCH_GROUP, "DISCH_GROUP", gc.NDISCH_BC);
    requireConditions(m.DISCH_SER_LEN, "DISCH_SER_LEN", gc.NDISCH_BC);
    for (I32 d = 1; d <= gc.NDISCH_BC; ++d) {
        const I32 g = groupOf(m, gc, m.DISCH_GROUP(d), "DISCH_GROUP", d);
        const char* series = m.BND_TYPE(g) == 5 ? "HYDOR_Q_E" : "HYDOR_Q";
        checkSeries(m.HYDRO_TIME, "HYDRO_TIME", d, m.DISCH_SER_LEN(d), g, series, gc);
        // Its water enters across the faces between its nodes.
        if (m.BND_NNODE(g) < 2) {
            const std::string nodes = m.BND_NNODE(g) == 1 ? " (node" + iw(m.BND_NODES(g, 1), 8) + ")" : "";
            stopWith({" Boundary group" + iw(g, 4) + ": a discharge group of" + iw(m.BND_NNODE(g), 2) + " node" +
                      nodes +
                      " has no face between two nodes for its discharge to enter across; give it two nodes or more."});
        }
    }
}

void SET_TIDE_LEVEL_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    requireConditions(m.TIDE_GROUP, "TIDE_GROUP", gc.NTIDE_BC);
    requireConditions(m.TIDE_COUNT, "TIDE_COUNT", gc.NTIDE_BC);
    for (I32 i = 1; i <= gc.NTIDE_BC; ++i) {
        const I32 g = groupOf(m, gc, m.TIDE_GROUP(i), "TIDE_GROUP", i);
        const I32 nc = m.TIDE_COUNT(i);
        requireExtent(m.TIDE_OMEGA, "TIDE_OMEGA", 2, nc);
        requireExtent(m.TIDE_PHASE_NODE, "TIDE_PHASE_NODE", 3, nc);
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
            double eta = 0.0;
            for (I32 k = 1; k <= nc; ++k)
                eta += m.AVRG_WELE(i, k) +
                       m.AMPLITUDE(i, k) * std::sin(m.TIDE_OMEGA(i, k) * (gc.TIME - m.TIDE_PHASE_NODE(i, j, k)));
            imposeLevel(m, gc, c, m.TIDE_NODES(i, j), eta, Drying::SurfaceLayer);
        }
    }
}

void SET_LEVEL_SERIES_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c, const CarriedScalars& carried)
{
    requireConditions(m.LEVEL_GROUP, "LEVEL_GROUP", gc.NLEVEL_BC);
    requireConditions(m.LEVEL_SER_LEN, "LEVEL_SER_LEN", gc.NLEVEL_BC);
    for (I32 q = 1; q <= gc.NLEVEL_BC; ++q) {
        const I32 g = groupOf(m, gc, m.LEVEL_GROUP(q), "LEVEL_GROUP", q);
        const double eta = seriesValue(SeriesRow(m.TIME_EL_OUT, q, "TIME_EL_OUT"), SeriesRow(m.ELV_OUT, q, "ELV_OUT"),
                                       m.LEVEL_SER_LEN(q), gc.TIME, SeriesPick::Last, true);
        // A level and discharge boundary keeps the volume: the water its
        // level takes from (or gives to) the group's wet nodes goes to the
        // nodes next to it, with its scalars.
        const I32 d = m.BND_TYPE(g) == 5 ? dischargeOf(m, gc, g) : 0;
        if (d != 0) requireTable(m.LUMPED_MASS, "LUMPED_MASS", m.H_SURF.extent(1), 1);
        SurfaceAreas area(m);
        std::vector<MovedWater> moved;
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
            const I32 node = m.BND_NODES(g, j);
            const double before = m.H_SURF(node);
            const bool active = m.ACTIVE_LAYER(node, 1) == 1;
            imposeLevel(m, gc, c, node, eta, Drying::AllLayers);
            if (d != 0 && active && m.H_SURF(node) > 0.0)
                moved.push_back({node, area(node) * (carried.transportPending ? m.LAYER_THICK(node, 1) : before),
                                 area(node) * (before - m.H_SURF(node))});
        }
        if (d == 0) continue;
        const CarriedVolume base = carried.transportPending ? CarriedVolume::StepStart : CarriedVolume::AsItStands;
        giveToNeighbours(m, gc, {d, SurfaceLayer::HandedOff, base}, moved, area, carried.copies);
    }
}

void SET_DISCHARGE_BC(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                      const CarriedScalars& carried)
{
    const I32 NL = gc.NLAYER;
    requireConditions(m.DISCH_GROUP, "DISCH_GROUP", gc.NDISCH_BC);
    requireConditions(m.DISCH_SER_LEN, "DISCH_SER_LEN", gc.NDISCH_BC);
    requireConditions(m.DISCH_INNER_NNODE, "DISCH_INNER_NNODE", gc.NDISCH_BC);
    solver::FArray<I32, 2> flag;
    solver::FArray<double, 1> depth, weight, phi;
    phi.allocate(NL);
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", m.H_SURF.extent(1), 1);
    SetNodes set;
    for (I32 d = 1; d <= gc.NDISCH_BC; ++d) {
        const I32 g = groupOf(m, gc, m.DISCH_GROUP(d), "DISCH_GROUP", d);
        const I32 n = m.BND_NNODE(g);
        auto b = [&](I32 j) { return m.BND_NODES(g, j); };
        const double Q = seriesValue(SeriesRow(m.HYDRO_TIME, d, "HYDRO_TIME"), SeriesRow(m.HYDRO_QQ, d, "HYDRO_QQ"),
                                     m.DISCH_SER_LEN(d), gc.TIME, SeriesPick::Last);

        if (m.BND_TYPE(g) == 3) neighbourLevel(m, gc, c, d, g, carried);

        // Layers of a node that meet the same layer of a group neighbour.
        flag.allocate(std::max(n, 1), NL);
        for (I32 j = 1; j <= n; ++j) {
            const I32 node = b(j);
            for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(node)); ++k) {
                if (m.ACTIVE_LAYER(node, k) != 1) continue;
                if ((j >= 2 && m.ACTIVE_LAYER(b(j - 1), k) == 1) || (j <= n - 1 && m.ACTIVE_LAYER(b(j + 1), k) == 1))
                    flag(j, k) = 1;
            }
        }

        // Depths and weights.
        depth.allocate(std::max(n, 1));
        weight.allocate(std::max(n, 1));
        double dmax = 0.0;
        for (I32 j = 1; j <= n; ++j) {
            const I32 node = b(j);
            if (flag(j, 1) != 1) continue;
            depth(j) = m.H_SURF(node) + (m.NODE_NLAYER(node) >= 2 ? m.COLUMN_HEIGHT(node, 2) : 0.0);
            dmax = std::max(dmax, depth(j));
        }
        const double logMax = std::log10(dmax + 1.0);
        for (I32 j = 1; j <= n; ++j)
            weight(j) = flag(j, 1) == 1 && logMax > 0.0 ? std::log10(depth(j) + 1.0) / logMax : 0.0;

        // Weighted flow area: each segment's halves next to its two nodes.
        double A = 0.0;
        eachHalfFace(m, g, NL, [&](const HalfFace& h) { A += h.area * weight(h.j); });

        // Velocities along the inward normals of the group's segments (a
        // node that an earlier group set keeps its velocity).
        for (I32 j = 1; j <= n; ++j) {
            const I32 node = b(j);
            if (set.byAnother(node, g)) continue;
            const Direction e = inflowDirection(grid, m, g, j);
            const double nx = e.x, ny = e.y;
            const double cj = A != 0.0 ? weight(j) * Q / A : 0.0;
            const I32 L = m.NODE_NLAYER(node);
            if (L == 1) {
                m.U_VEL(node, 1) = flag(j, 1) == 1 ? nx * cj : 0.0;
                m.V_VEL(node, 1) = flag(j, 1) == 1 ? ny * cj : 0.0;
                continue;
            }
            // Logarithmic profile over the flagged layers, by the height of
            // each layer top above the bed.
            double z = depth(j), S = 0.0, T = 0.0;
            for (I32 k = 1; k <= L; ++k) {
                const double h = m.LAYER_THICK(node, k);
                if (flag(j, k) == 1) {
                    phi(k) = depth(j) > 0.0 ? std::log10(10.0 * z / depth(j) + 1.0) : 0.0;
                    S += h * phi(k);
                    T += h;
                }
                z -= h;
            }
            for (I32 k = 1; k <= L; ++k) {
                const double u = flag(j, k) == 1 && S != 0.0 ? (cj * T / S) * phi(k) : 0.0;
                m.U_VEL(node, k) = nx * u;
                m.V_VEL(node, k) = ny * u;
            }
        }
        deliverDischarge(grid, m, g, NL, Q, set);
        for (I32 j = 1; j <= n; ++j) set.mark(b(j), g);
    }
}

void SET_HQ_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const I32 NL = gc.NLAYER;
    requireConditions(m.HQ_GROUP, "HQ_GROUP", gc.NHQ_BC);
    requireConditions(m.H_Q_PARM_A, "H_Q_PARM_A", gc.NHQ_BC);
    requireConditions(m.H_Q_PARM_B, "H_Q_PARM_B", gc.NHQ_BC);
    solver::FArray<double, 1> h0;
    solver::FArray<double, 2> w;
    for (I32 h = 1; h <= gc.NHQ_BC; ++h) {
        const I32 g = groupOf(m, gc, m.HQ_GROUP(h), "HQ_GROUP", h);
        const I32 n = m.BND_NNODE(g);
        auto b = [&](I32 j) { return m.BND_NODES(g, j); };
        const double nx = -m.BND_CHORD_SIN(g), ny = m.BND_CHORD_COS(g);

        // Old surface thicknesses and inward normal velocities.
        h0.allocate(std::max(n, 1));
        w.allocate(std::max(n, 1), NL);
        for (I32 j = 1; j <= n; ++j) {
            const I32 node = b(j);
            h0(j) = m.H_SURF(node);
            for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(node)); ++k)
                if (m.ACTIVE_LAYER(node, k) == 1) w(j, k) = nx * m.U_VEL(node, k) + ny * m.V_VEL(node, k);
        }

        // Outflow: each half segment carries the normal velocity of its end.
        double Q = 0.0;
        eachHalfFace(m, g, NL, [&](const HalfFace& f) {
            Q -= f.k == 1 ? w(f.j, 1) * 0.25 * f.length * f.thicknesses : w(f.j, f.k) * f.area;
        });

        // Level of the rating curve Q = A (H + B)^2; a net inflow (Q / A < 0)
        // has no level and the wet nodes take HMIN.
        const double a = m.H_Q_PARM_A(h);
        const bool noLevel = a != 0.0 && Q / a < 0.0;
        const double eta = a != 0.0 && !noLevel ? std::sqrt(Q / a) - m.H_Q_PARM_B(h) : 0.0;
        for (I32 j = 1; j <= n; ++j) {
            const I32 node = b(j);
            if (m.WET_LAYER(node, 1) != 1) continue;
            const double z = m.Z_BOT(node, 1);
            m.H_SURF(node) = !noLevel && eta - c.HMIN >= z ? eta - z : c.HMIN;
        }

        // The surface velocity keeps its discharge per unit width.
        for (I32 j = 1; j <= n; ++j) {
            const I32 node = b(j);
            if (m.ACTIVE_LAYER(node, 1) == 1 && m.H_SURF(node) != 0.0) {
                const double r = h0(j) / m.H_SURF(node);
                m.U_VEL(node, 1) *= r;
                m.V_VEL(node, 1) *= r;
            } else {
                m.U_VEL(node, 1) = 0.0;
                m.V_VEL(node, 1) = 0.0;
            }
        }
    }
}

} // namespace layerflow
