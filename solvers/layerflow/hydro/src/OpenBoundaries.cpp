#include "layerflow/hydro/OpenBoundaries.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/Series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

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

// Gives the volume dv (m3; taken where negative) to the active nodes next to
// the group of discharge condition d (DISCH_INNER_NODES), one level change
// over their lumped areas; with `thickness` their surface layer follows.
void giveToNeighbours(ModelArrays& m, I32 d, double dv, bool thickness)
{
    if (dv == 0.0) return;
    const I32 count = m.DISCH_INNER_NNODE(d);
    requireExtent(m.DISCH_INNER_NODES, "DISCH_INNER_NODES", 2, count);
    double area = 0.0;
    for (I32 k = 1; k <= count; ++k) {
        const I32 node = m.DISCH_INNER_NODES(d, k);
        if (m.ACTIVE_LAYER(node, 1) == 1) area += m.LUMPED_MASS(node, 1);
    }
    if (!(area > 0.0)) return;
    const double rise = dv / area;
    for (I32 k = 1; k <= count; ++k) {
        const I32 node = m.DISCH_INNER_NODES(d, k);
        if (m.ACTIVE_LAYER(node, 1) != 1) continue;
        m.H_SURF(node) += rise;
        if (thickness) m.LAYER_THICK(node, 1) = m.H_SURF(node);
    }
}

// A pure discharge boundary (condition d, group g) takes the mean level of
// the active nodes next to it; the water that this takes from (or gives to)
// the group's nodes goes to those nodes, so that the level keeps the volume.
void neighbourLevel(ModelArrays& m, const Constants& c, I32 d, I32 g)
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
    double dv = 0.0;
    for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
        const I32 node = m.BND_NODES(g, j);
        if (m.ACTIVE_LAYER(node, 1) != 1) continue;
        const double z = m.Z_BOT(node, 1);
        const double h = zeta - c.HMIN < z ? c.HMIN : zeta - z;
        dv += m.LUMPED_MASS(node, 1) * (m.H_SURF(node) - h);
        m.H_SURF(node) = h;
        m.LAYER_THICK(node, 1) = h;
    }
    giveToNeighbours(m, d, dv, true);
}

// The entry of node n in the edge list of layer L (ascending nodes), or 0.
I32 edgeEntry(const ModelArrays& m, I32 n, I32 L)
{
    if (m.LAYER_EDGE_FLAG.extent(1) < n || m.LAYER_EDGE_FLAG.extent(2) < L || m.LAYER_EDGE_FLAG(n, L) != 1) return 0;
    I32 lo = 1, hi = m.LAYER_EDGE_COUNT(L);
    while (lo <= hi) {
        const I32 mid = lo + (hi - lo) / 2;
        const I32 at = m.LAYER_EDGE_NODE(mid, L);
        if (at == n) return mid;
        if (at < n)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

// The velocities of group g scaled so that its faces carry Q into the
// domain: first the wall condition at the group's ends (an edge entry
// that ends at the node itself keeps the velocity along its tangent, as
// WALL_TANGENT leaves it), then the inflow of the faces, each half segment
// with the inward normal velocity of the node next to it, and the factor
// Q / inflow on every node layer of the group. Nothing is scaled while the
// faces carry no inflow.
void deliverDischarge(ModelArrays& m, I32 g, I32 NL, double Q, solver::FArray<double, 2>& w)
{
    const I32 n = m.BND_NNODE(g);
    auto b = [&](I32 j) { return m.BND_NODES(g, j); };
    const double nx = -m.BND_CHORD_SIN(g), ny = m.BND_CHORD_COS(g);
    w.allocate(std::max(n, 1), NL);
    for (I32 j = 1; j <= n; ++j) {
        const I32 node = b(j);
        for (I32 k = 1; k <= std::min(NL, m.NODE_NLAYER(node)); ++k) {
            const I32 e = edgeEntry(m, node, k);
            if (e != 0 && (m.LAYER_EDGE_END1(e, k) == node || m.LAYER_EDGE_END2(e, k) == node)) {
                const double cs = m.LAYER_EDGE_COS(e, k), sn = m.LAYER_EDGE_SIN(e, k);
                const double t = m.U_VEL(node, k) * cs + m.V_VEL(node, k) * sn;
                m.U_VEL(node, k) = cs * t;
                m.V_VEL(node, k) = sn * t;
            }
            if (m.ACTIVE_LAYER(node, k) == 1) w(j, k) = nx * m.U_VEL(node, k) + ny * m.V_VEL(node, k);
        }
    }
    double inflow = 0.0;
    for (I32 s = 1; s <= n - 1; ++s) {
        const I32 p = b(s), q = b(s + 1);
        if (m.ACTIVE_LAYER(p, 1) != 1 || m.ACTIVE_LAYER(q, 1) != 1) continue;
        const double half = 0.25 * m.BND_SEG_LEN(g, s) * (m.H_SURF(p) + m.H_SURF(q));
        inflow += (w(s, 1) + w(s + 1, 1)) * half;
        for (I32 k = 2; k <= std::min(NL, m.NODE_NLAYER(q)); ++k)
            if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1)
                inflow += w(s + 1, k) * m.BND_AREA_PREV(g, s + 1, k);
        for (I32 k = 2; k <= std::min(NL, m.NODE_NLAYER(p)); ++k)
            if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1) inflow += w(s, k) * m.BND_AREA_NEXT(g, s, k);
    }
    if (Q == 0.0 || !(inflow * Q > 0.0)) return;
    const double factor = Q / inflow;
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

void SET_LEVEL_SERIES_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    requireConditions(m.LEVEL_GROUP, "LEVEL_GROUP", gc.NLEVEL_BC);
    requireConditions(m.LEVEL_SER_LEN, "LEVEL_SER_LEN", gc.NLEVEL_BC);
    for (I32 q = 1; q <= gc.NLEVEL_BC; ++q) {
        const I32 g = groupOf(m, gc, m.LEVEL_GROUP(q), "LEVEL_GROUP", q);
        const double eta = seriesValue(SeriesRow(m.TIME_EL_OUT, q, "TIME_EL_OUT"), SeriesRow(m.ELV_OUT, q, "ELV_OUT"),
                                       m.LEVEL_SER_LEN(q), gc.TIME, SeriesPick::Last, true);
        // A level and discharge boundary keeps the volume: the water its
        // level takes from (or gives to) the group's wet nodes goes to the
        // nodes next to it.
        const I32 d = m.BND_TYPE(g) == 5 ? dischargeOf(m, gc, g) : 0;
        if (d != 0) requireTable(m.LUMPED_MASS, "LUMPED_MASS", m.H_SURF.extent(1), 1);
        double dv = 0.0;
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
            const I32 node = m.BND_NODES(g, j);
            const double before = m.H_SURF(node);
            const bool active = m.ACTIVE_LAYER(node, 1) == 1;
            imposeLevel(m, gc, c, node, eta, Drying::AllLayers);
            if (d != 0 && active && m.H_SURF(node) > 0.0) dv += m.LUMPED_MASS(node, 1) * (before - m.H_SURF(node));
        }
        if (d != 0) giveToNeighbours(m, d, dv, false);
    }
}

void SET_DISCHARGE_BC(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const I32 NL = gc.NLAYER;
    requireConditions(m.DISCH_GROUP, "DISCH_GROUP", gc.NDISCH_BC);
    requireConditions(m.DISCH_SER_LEN, "DISCH_SER_LEN", gc.NDISCH_BC);
    requireConditions(m.DISCH_INNER_NNODE, "DISCH_INNER_NNODE", gc.NDISCH_BC);
    solver::FArray<I32, 2> flag;
    solver::FArray<double, 1> depth, weight, phi;
    solver::FArray<double, 2> inward;
    phi.allocate(NL);
    requireTable(m.LUMPED_MASS, "LUMPED_MASS", m.H_SURF.extent(1), 1);
    for (I32 d = 1; d <= gc.NDISCH_BC; ++d) {
        const I32 g = groupOf(m, gc, m.DISCH_GROUP(d), "DISCH_GROUP", d);
        const I32 n = m.BND_NNODE(g);
        auto b = [&](I32 j) { return m.BND_NODES(g, j); };
        const double Q = seriesValue(SeriesRow(m.HYDRO_TIME, d, "HYDRO_TIME"), SeriesRow(m.HYDRO_QQ, d, "HYDRO_QQ"),
                                     m.DISCH_SER_LEN(d), gc.TIME, SeriesPick::Last);

        if (m.BND_TYPE(g) == 3) neighbourLevel(m, c, d, g);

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
        for (I32 s = 1; s <= n - 1; ++s) {
            const I32 p = b(s), q = b(s + 1);
            if (m.ACTIVE_LAYER(p, 1) != 1 || m.ACTIVE_LAYER(q, 1) != 1) continue;
            A += 0.25 * m.BND_SEG_LEN(g, s) * (m.H_SURF(p) + m.H_SURF(q)) * weight(s + 1);
            for (I32 k = 2; k <= m.NODE_NLAYER(q); ++k)
                if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1)
                    A += weight(s + 1) * m.BND_AREA_PREV(g, s + 1, k);
        }
        for (I32 s = n - 1; s >= 1; --s) {
            const I32 p = b(s), q = b(s + 1);
            if (m.ACTIVE_LAYER(p, 1) != 1 || m.ACTIVE_LAYER(q, 1) != 1) continue;
            A += 0.25 * m.BND_SEG_LEN(g, s) * (m.H_SURF(p) + m.H_SURF(q)) * weight(s);
            for (I32 k = 2; k <= m.NODE_NLAYER(p); ++k)
                if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1) A += weight(s) * m.BND_AREA_NEXT(g, s, k);
        }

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
        deliverDischarge(m, g, NL, Q, inward);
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
        for (I32 s = 1; s <= n - 1; ++s) {
            const I32 p = b(s), q = b(s + 1);
            if (m.ACTIVE_LAYER(p, 1) == 1 && m.ACTIVE_LAYER(q, 1) == 1)
                Q -= w(s + 1, 1) * 0.25 * m.BND_SEG_LEN(g, s) * (m.H_SURF(p) + m.H_SURF(q));
            for (I32 k = 2; k <= std::min(NL, m.NODE_NLAYER(q)); ++k)
                if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1)
                    Q -= w(s + 1, k) * m.BND_AREA_PREV(g, s + 1, k);
        }
        for (I32 s = n - 1; s >= 1; --s) {
            const I32 p = b(s), q = b(s + 1);
            if (m.ACTIVE_LAYER(p, 1) == 1 && m.ACTIVE_LAYER(q, 1) == 1)
                Q -= w(s, 1) * 0.25 * m.BND_SEG_LEN(g, s) * (m.H_SURF(p) + m.H_SURF(q));
            for (I32 k = 2; k <= std::min(NL, m.NODE_NLAYER(p)); ++k)
                if (m.ACTIVE_LAYER(p, k) == 1 && m.ACTIVE_LAYER(q, k) == 1) Q -= w(s, k) * m.BND_AREA_NEXT(g, s, k);
        }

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
