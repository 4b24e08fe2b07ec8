#include "layerflow/hydro/OpenBoundaries.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/Series.h"
#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/mixing/HeldValues.h"
#include "layerflow/mixing/ScalarDiffusion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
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
    bool held = false; // the node takes its group's values (HeldValues.h)
};

// Carries the layer-1 scalars with the moved water: the water given, each
// part at its node's value, is mixed, and every node that takes water mixes
// that into its own, but for a held node of a group that gives water
// (`back` not null): it keeps its value, and what the water brought beyond
// it goes back to the basin (BasinReturn). Each scalar's content is kept,
// and every value stays between the values the water came from.
template <typename Value>
void carryLayerOne(const std::vector<MovedWater>& moved, Value value, solver::FArray<double, 2>* field,
                   BasinReturn* back)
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
        if (w.held && back && field)
            back->add(*field, w.node, 1, -w.volume * (given - c));
        else
            c = (c * w.base - given * w.volume) / total;
    }
}

// `views` holds the (node, layer) views of the plankton groups until the
// held nodes' excess has been handed back.
void carryScalars(const std::vector<MovedWater>& moved, const TransportedScalars& s, BasinReturn* back,
                  std::deque<solver::FArray<double, 2>>& views)
{
    for (auto* f : s.fields)
        carryLayerOne(
            moved, [f](I32 n) -> double& { return (*f)(n, 1); }, f, back);
    for (auto* f : s.groups)
        for (std::int64_t g = 1; g <= f->extent(3); ++g) {
            views.push_back(groupSlice(*f, g));
            solver::FArray<double, 2>* v = &views.back();
            carryLayerOne(
                moved, [v](I32 n) -> double& { return (*v)(n, 1); }, v, back);
        }
    if (s.sediment)
        for (std::int64_t g = 1; g <= s.sediment->extent(2); ++g)
            carryLayerOne(
                moved, [f = s.sediment, g](I32 n) -> double& { return (*f)(n, g, 1); }, nullptr, nullptr);
}

// The layer-1 water of node n that its scalars stand for in the transport
// still to come: where the step's level update has moved water that this
// transport is yet to carry (`pending`), its volume at the step's start,
// the thickness LAYER_THICK(n, 1) keeps until the hand-off; else its water
// as it stands.
double carriedBase(const ModelArrays& m, I32 n, double area, bool pending)
{
    return area * (pending ? m.LAYER_THICK(n, 1) : m.H_SURF(n));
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

// Gives the water the group g of discharge condition d let go (the group's
// entries of `moved`, whose volumes sum to what they gave) to the active
// nodes next to it (DISCH_INNER_NODES), one level change over their lumped
// areas (taken from them where negative), with its scalars (those of the
// model and a program's `copies`; `pending` as for carriedBase): while the
// group gives water (`gives`), its held nodes keep their values. With
// `thickness` their surface layer follows.
struct LevelWater {
    I32 d, g;
    bool gives, thickness, pending;
};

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
            moved.push_back({node, carriedBase(m, node, area(node), lw.pending), -area(node) * rise});
    }
    const TransportedScalars own = transportedScalars(m, gc);
    requireCarried(own, moved);
    requireCarried(copies, moved);
    std::deque<solver::FArray<double, 2>> views;
    if (!lw.gives) {
        carryScalars(moved, own, nullptr, views);
        carryScalars(moved, copies, nullptr, views);
    } else {
        std::vector<HeldNode>& held = heldNodeList();
        heldNodes(m, lw.g, held);
        for (MovedWater& w : moved)
            w.held = std::any_of(held.begin(), held.end(), [&](const HeldNode& h) { return h.node == w.node; });
        requireHeldTables(m, held, {});
        // The excess goes back over the water each node's scalars stand for
        // once the water has moved: a node that moved water, its base less
        // what it gave; any other, its base.
        BasinReturn back(m, held, true, [&](I32 n) {
            for (const MovedWater& w : moved)
                if (w.node == n) return w.base - w.volume;
            return carriedBase(m, n, area(n), lw.pending);
        });
        carryScalars(moved, own, &back, views);
        carryScalars(moved, copies, &back, views);
        back.finish();
    }
    for (I32 k = 1; k <= count; ++k) {
        const I32 node = m.DISCH_INNER_NODES(lw.d, k);
        if (m.ACTIVE_LAYER(node, 1) != 1) continue;
        m.H_SURF(node) += rise;
        if (lw.thickness) m.LAYER_THICK(node, 1) = m.H_SURF(node);
    }
}

// A pure discharge boundary (condition d, group g) takes the mean level of
// the active nodes next to it; the water that this takes from (or gives to)
// the group's nodes goes to those nodes with its scalars, so that the level
// keeps the volume and every scalar's content.
void neighbourLevel(ModelArrays& m, const GlobalConditions& gc, const Constants& c, I32 d, I32 g, double Q,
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
    giveToNeighbours(m, gc, {d, g, Q > 0.0, true, false}, moved, area, carried.copies);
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
    I32 j, k;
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
            f(HalfFace{j, 1, length, thicknesses, 0.25 * length * thicknesses});
        }
        for (I32 k = 2; k <= std::min(NL, m.NODE_NLAYER(node)); ++k)
            if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1)
                f(HalfFace{j, k, 0.0, 0.0, later ? m.BND_AREA_PREV(g, j, k) : m.BND_AREA_NEXT(g, j, k)});
    };
    for (I32 s = 1; s <= n - 1; ++s) half(s, s + 1, b(s + 1), true);
    for (I32 s = n - 1; s >= 1; --s) half(s, s, b(s), false);
}

// The thickness of layer k at node n as continuity takes it.
double layerThickness(const ModelArrays& m, I32 n, I32 k) { return k == 1 ? m.H_SURF(n) : m.LAYER_THICK(n, k); }

// What the faces of group g carry into the domain at the velocities of its
// nodes (`inflow`), and what they would carry were every velocity normal
// to them (`capacity`): each half segment with the velocity of the node
// next to it, along the inward normal of the chord, and, at the two ends,
// the half of the wall edge next to the end (along the wall's inward
// normal), in every layer where both ends of the face are active. The
// surface layer takes the current H_SURF, the layers below the half-segment
// areas BND_AREA_PREV/NEXT and, at the wall edges, their thicknesses.
struct FaceFlow {
    double inflow = 0.0, capacity = 0.0;
};

FaceFlow groupFaceFlow(const ModelArrays& m, I32 g, I32 NL)
{
    const I32 n = m.BND_NNODE(g);
    auto b = [&](I32 j) { return m.BND_NODES(g, j); };
    const double nx = -m.BND_CHORD_SIN(g), ny = m.BND_CHORD_COS(g);
    FaceFlow f;
    auto add = [&](I32 node, I32 k, double ex, double ey, double area) {
        const double u = m.U_VEL(node, k), v = m.V_VEL(node, k);
        f.inflow += (ex * u + ey * v) * area;
        f.capacity += std::sqrt(u * u + v * v) * area;
    };
    eachHalfFace(m, g, NL, [&](const HalfFace& h) { add(b(h.j), h.k, nx, ny, h.area); });
    for (const I32 end : {b(1), b(n)}) {
        for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(end)); ++k) {
            const WallFace w = wallFace(m, end, k);
            if (w.neighbour == 0 || m.ACTIVE_LAYER(end, k) != 1 || m.ACTIVE_LAYER(w.neighbour, k) != 1 ||
                k > m.NODE_NLAYER(w.neighbour))
                continue;
            add(end, k, w.nx, w.ny, 0.25 * w.length * (layerThickness(m, end, k) + layerThickness(m, w.neighbour, k)));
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
// which are all it has, keep the inward normal of the chord, which
// WALL_TANGENT leaves to them too), then the factor Q / inflow (groupFaceFlow) on every
// node layer of the group. Nothing is scaled while the faces carry less
// than kLeastCarriedShare of what they could or no inflow.
void deliverDischarge(ModelArrays& m, I32 g, I32 NL, double Q)
{
    const I32 n = m.BND_NNODE(g);
    auto b = [&](I32 j) { return m.BND_NODES(g, j); };
    if (n >= 3) {
        for (const I32 node : {b(1), b(n)})
            for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(node)); ++k)
                alongGroupEndWall(m, node, k, m.U_VEL(node, k), m.V_VEL(node, k));
    }
    const FaceFlow f = groupFaceFlow(m, g, NL);
    if (Q == 0.0 || !(f.inflow * Q > 0.0) || !(std::fabs(f.inflow) >= kLeastCarriedShare * f.capacity)) return;
    const double factor = Q / f.inflow;
    for (I32 j = 1; j <= n; ++j) {
        const I32 node = b(j);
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
        requireConditions(m.DISCH_SER_LEN, "DISCH_SER_LEN", d);
        const double Q = seriesValue(SeriesRow(m.HYDRO_TIME, d, "HYDRO_TIME"), SeriesRow(m.HYDRO_QQ, d, "HYDRO_QQ"),
                                     m.DISCH_SER_LEN(d), gc.TIME, SeriesPick::Last);
        giveToNeighbours(m, gc, {d, g, Q > 0.0, false, carried.transportPending}, moved, area, carried.copies);
    }
}

void SET_DISCHARGE_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c, const CarriedScalars& carried)
{
    const I32 NL = gc.NLAYER;
    requireConditions(m.DISCH_GROUP, "DISCH_GROUP", gc.NDISCH_BC);
    requireConditions(m.DISCH_SER_LEN, "DISCH_SER_LEN", gc.NDISCH_BC);
    requireConditions(m.DISCH_INNER_NNODE, "DISCH_INNER_NNODE", gc.NDISCH_BC);
    solver::FArray<I32, 2> flag;
    solver::FArray<double, 1> depth, weight, phi;
    phi.allocate(NL);
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", m.H_SURF.extent(1), 1);
    for (I32 d = 1; d <= gc.NDISCH_BC; ++d) {
        const I32 g = groupOf(m, gc, m.DISCH_GROUP(d), "DISCH_GROUP", d);
        const I32 n = m.BND_NNODE(g);
        auto b = [&](I32 j) { return m.BND_NODES(g, j); };
        const double Q = seriesValue(SeriesRow(m.HYDRO_TIME, d, "HYDRO_TIME"), SeriesRow(m.HYDRO_QQ, d, "HYDRO_QQ"),
                                     m.DISCH_SER_LEN(d), gc.TIME, SeriesPick::Last);

        if (m.BND_TYPE(g) == 3) neighbourLevel(m, gc, c, d, g, Q, carried);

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

        // Velocities along the inward normal of the chord.
        const double nx = -m.BND_CHORD_SIN(g), ny = m.BND_CHORD_COS(g);
        for (I32 j = 1; j <= n; ++j) {
            const I32 node = b(j);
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
        deliverDischarge(m, g, NL, Q);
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
