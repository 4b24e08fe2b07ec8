/*
 * Moves sediment down slopes that are steeper than the angle at which the bed can rest. Both
 * routines first list the collapsing nodes with their steepest lower neighbour, the toe, and then
 * spread the removed volume over the toe and nearby nodes. The wet routine only returns changes in
 * DZ_COLL for the caller to apply, whereas the bank routine changes the bed levels and layers
 * itself. Both need COLLAPSE_AREA from collapseAreas, COLLAPSE_TAU for the current step and
 * BED_ANGLE in radians.
 */
#include "layerflow/sediment/SlopeCollapse.h"

#include "layerflow/sediment/BedLayers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

const double kKeep = widen(0.9f); // share of the exchange layer (or of the deepest bed layer) a collapse may take

// One collapsing node and its toe, with the slope angle and distance between them. The wet routine
// fills amount in a second pass, while the bank routine knows it when the entry is made.
struct Candidate {
    I32 node, toe;
    double angle, dist, amount;
};

// The steepest slot of node i's ring among those that `counts`, by the
// angle that `angleTo` gives (strictly larger replaces, from 0); toe 0 when
// none is steeper than 0.
template <typename Counts, typename Angle>
void steepest(const ModelArrays& m, I32 i, Counts counts, Angle angleTo, I32& toe, double& angle, double& dist)
{
    toe = 0;
    angle = 0.0;
    dist = 0.0;
    // The first and last ring slots are left out of the search. Of equally steep neighbours the
    // one in the earlier slot wins.
    for (I32 s = 2; s <= m.NODE_RING_COUNT(i) - 1; ++s) {
        const I32 j = m.NODE_RING(i, s);
        if (!counts(j)) continue;
        const double D = m.NODE_RING_DIST(i, s), a = angleTo(j, D);
        if (a > angle) {
            angle = a;
            toe = j;
            dist = D;
        }
    }
}

bool collapses(const ModelArrays& m, const CollapseFields& f, I32 i, I32 toe, double angle)
{
    // The test for toe 0 must stay first, because the node arrays are indexed from 1. The last
    // condition asks that the flow at the toe is strong enough to move its bed.
    return toe != 0 && angle > m.BED_ANGLE(i) && f.COLLAPSE_TAU(toe) > m.TAUSTAR_CM(toe);
}

// The area of the toe and of the receivers among its neighbour list (the
// toe itself is entry 1 and counts again when it passes).
template <typename Receives>
double receivingArea(const ModelArrays& m, const CollapseFields& f, I32 t, Receives receives)
{
    double A = f.COLLAPSE_AREA(t);
    for (I32 q = 1; q <= m.NODE_NNBR(t); ++q) {
        const I32 z = m.NODE_NBRS(t, q);
        if (receives(z)) A += f.COLLAPSE_AREA(z);
    }
    return A;
}

// Hands out shares over exactly the set that receivingArea measured, so the volume given equals
// the volume removed. A toe of area 2 that also passes as entry 1, with one receiver of area 3,
// gives A = 7, and the toe then gets two shares. The two functions must be changed together.
template <typename Receives, typename Share>
void spread(const ModelArrays& m, CollapseFields& f, I32 t, I32 ngrain, Receives receives, Share share)
{
    auto give = [&](I32 z) {
        f.RECV(z) = 1;
        for (I32 k = 1; k <= ngrain; ++k) f.GAIN(z, k) += share(k);
    };
    give(t);
    for (I32 q = 1; q <= m.NODE_NNBR(t); ++q) {
        const I32 z = m.NODE_NBRS(t, q);
        if (receives(z)) give(z);
    }
}

} // namespace

void CollapseFields::allocate(const Dimensions& d)
{
    for (solver::FArray<double, 1>* a : {&COLLAPSE_AREA, &COLLAPSE_TAU, &DZN, &TOT}) a->allocate(d.NNODE_SED);
    for (solver::FArray<double, 2>* a : {&DZ_COLL, &LOWER, &GAIN, &DZC}) a->allocate(d.NNODE_SED, d.NGRAIN_SED);
    RECV.allocate(d.NNODE_SED);
}

void collapseAreas(const Grid& grid, const ModelArrays& m, CollapseFields& f)
{
    // The node count comes from the array size, so allocate must have run before. Corners outside
    // the sediment nodes are skipped.
    const I32 ns = static_cast<I32>(f.COLLAPSE_AREA.size());
    f.COLLAPSE_AREA.fill(0.0);
    for (I32 e = 1; e <= grid.nelem(); ++e) {
        for (I32 p : {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)}) {
            if (p >= 1 && p <= ns) f.COLLAPSE_AREA(p) += m.ELEM_AREA3(e);
        }
    }
}

void WET_SLOPE_COLLAPSE(const Dimensions& d, ModelArrays& m, CollapseFields& f, const GlobalConditions& gc,
                        const Constants& c)
{
    const I32 ns = d.NNODE_SED, ngrain = gc.NGRAIN;
    for (I32 i = 1; i <= ns; ++i) {
        for (I32 k = 1; k <= ngrain; ++k) f.DZ_COLL(i, k) = f.LOWER(i, k) = f.GAIN(i, k) = 0.0;
        f.RECV(i) = 0;
    }

    // Candidates from the bed on entry.
    std::vector<Candidate> list;
    for (I32 i = 1; i <= ns; ++i) {
        if (!(m.BED_ANGLE(i) > 0.0) || m.ACTIVE_LAYER(i, 1) != 1) continue;
        I32 t = 0;
        double a = 0.0, D = 0.0;
        steepest(
            m, i, [&](I32 j) { return m.ACTIVE_LAYER(j, m.NODE_NLAYER(j)) == 1; },
            [&](I32 j, double dist) { return std::atan((m.BED_ELEV(i) - m.BED_ELEV(j)) / dist); }, t, a, D);
        if (collapses(m, f, i, t, a)) list.push_back({i, t, a, D, 0.0});
    }

    // Amounts: what each class of a collapsing node loses.
    for (Candidate& q : list) {
        const I32 i = q.node;
        // The height standing above the resting slope. A drop of 1.0 over a distance of 2 with a
        // resting tangent of 0.4 gives (0.5 - 0.4) * 2 = 0.2.
        const double dz = (std::tan(q.angle) - std::tan(m.BED_ANGLE(i))) * q.dist;
        const double avail = ngrain == 1 ? std::fabs(m.GRAIN_STORE(i, 1)) : m.BED_LAYER_THICK(i, 1);
        q.amount = std::min(kKeep * avail, dz);
        // LOWER is negative, and the store, also negative, keeps a class from losing more than it
        // has.
        for (I32 k = 1; k <= ngrain; ++k)
            f.LOWER(i, k) = std::max(m.GRAIN_STORE(i, k), -q.amount * m.BED_FRACTION(i, k, 1));
    }

    // Spreading over the toe and the receivers below the collapse level.
    for (const Candidate& q : list) {
        const I32 i = q.node, t = q.toe;
        const double H = m.BED_ELEV(i) - c.HMIN_WET - q.amount;
        auto receives = [&](I32 z) { return m.ACTIVE_LAYER(z, 1) == 1 && H > m.BED_ELEV(z); };
        const double A = receivingArea(m, f, t, receives);
        if (!(A > 0.0)) {
            // Without a receiving area the loss is cancelled, otherwise the sediment would leave
            // the donor and arrive nowhere.
            for (I32 k = 1; k <= ngrain; ++k) f.LOWER(i, k) = 0.0;
            continue;
        }
        // Scales a donor thickness to a receiver thickness of equal volume. With a donor area of 3
        // and A = 6, a loss of 0.02 raises each receiver by 0.01 per share.
        const double per = f.COLLAPSE_AREA(i) / A;
        spread(m, f, t, ngrain, receives, [&](I32 k) { return -f.LOWER(i, k) * per; });
    }

    for (I32 i = 1; i <= ns; ++i) {
        // A node can be donor and receiver in the same step, so both parts are added.
        for (I32 k = 1; k <= ngrain; ++k) f.DZ_COLL(i, k) = f.LOWER(i, k) + f.GAIN(i, k);
    }
}

void BANK_SLOPE_COLLAPSE(const Dimensions& d, ModelArrays& m, CollapseFields& f, const GlobalConditions& gc,
                         const Constants& c)
{
    const I32 ns = d.NNODE_SED, ngrain = gc.NGRAIN, nbed = d.NBED_SED;
    for (I32 i = 1; i <= ns; ++i) {
        f.DZN(i) = f.TOT(i) = 0.0;
        f.RECV(i) = 0;
        for (I32 k = 1; k <= ngrain; ++k) f.DZC(i, k) = f.GAIN(i, k) = 0.0;
    }
    // sedimentTimeStep sets the mark from 1 to 0 once a node has carried water at a bed step.
    auto wetBefore = [&](I32 j) { return m.DRY_MARK(j) == 0; };

    // Candidates: dry nodes above a wet toe.
    std::vector<Candidate> list;
    for (I32 i = 1; i <= ns; ++i) {
        if (!(m.BED_ANGLE(i) > 0.0) || m.ACTIVE_LAYER(i, 1) != 0 || !wetBefore(i)) continue;
        I32 t = 0;
        double a = 0.0, D = 0.0;
        steepest(
            m, i, [&](I32 j) { return m.ACTIVE_LAYER(j, m.NODE_NLAYER(j)) == 1 && wetBefore(j); },
            [&](I32 j, double dist) {
                // The smaller angle counts, so a bank is judged no higher than the water stood at
                // the toe. With a distance of 2 and heights of 1 and 3 after subtracting HMIN, the
                // angle is atan(0.5) and not atan(1.5).
                return std::min(std::atan((m.SURF_THICK_MAX(j) - c.HMIN) / dist),
                                std::atan((m.BED_ELEV(i) - c.HMIN - m.BED_ELEV(j)) / dist));
            },
            t, a, D);
        if (!collapses(m, f, i, t, a)) continue;
        const double dz = D * (std::tan(std::atan((m.BED_ELEV(i) - m.BED_ELEV(t)) / D)) - std::tan(m.BED_ANGLE(i)));
        double L = dz;
        // Stops the bed at the non-erodible level. With BED_CHANGE = 0.1, MOVABLE_DEPTH = -0.5 and
        // dz = 1.0 the bed would end at -0.9, so L becomes 0.6.
        if (m.BED_CHANGE(i) - dz < m.MOVABLE_DEPTH(i)) L = m.BED_CHANGE(i) - m.MOVABLE_DEPTH(i);
        if (L > c.HSURF_MIN) list.push_back({i, t, a, D, L});
    }

    std::vector<double> R(static_cast<std::size_t>(std::max(ngrain, 1)));
    for (const Candidate& q : list) {
        const I32 i = q.node, t = q.toe;
        // What the donor gives: its removed thickness and composition.
        double L = q.amount;
        if (ngrain == 1) {
            L = std::min(L, kKeep * std::fabs(m.GRAIN_STORE(i, 1)));
            R[0] = 1.0;
        } else {
            // Finds the layer in which the cut ends. Here above is the thickness of the layers
            // removed whole and p the part taken from layer top. Three layers of 0.1 and L = 0.25
            // give top = 3, above = 0.2 and p = 0.05.
            double above = 0.0, p = 0.0;
            I32 top = nbed;
            bool found = false;
            for (I32 l = 1; l <= nbed; ++l) {
                if (above + m.BED_LAYER_THICK(i, l) > L) {
                    top = l;
                    p = L - above;
                    found = true;
                    break;
                }
                above += m.BED_LAYER_THICK(i, l);
            }
            // The cut goes through the whole stack, so a tenth of the deepest layer is left. Three
            // layers of 0.1 give above = 0.2, p = 0.09 and a reduced L of 0.29.
            if (!found) {
                const double T = m.BED_LAYER_THICK(i, nbed);
                above -= T;
                p = T - 0.1 * T;
            }
            L = p + above;
            double sum = 0.0;
            for (I32 k = 1; k <= ngrain; ++k) {
                double w = p * m.BED_FRACTION(i, k, top);
                for (I32 l = 1; l < top; ++l) w += m.BED_LAYER_THICK(i, l) * m.BED_FRACTION(i, k, l);
                R[static_cast<std::size_t>(k - 1)] = L != 0.0 ? std::max(0.0, w / L) : 0.0;
                sum += R[static_cast<std::size_t>(k - 1)];
            }
            if (!(sum > 0.0)) continue; // nothing to remove
            // After this the shares sum to 1, so the class amounts add up to the full thickness L.
            for (double& r : R) r /= sum;
        }
        if (!(L > 0.0)) continue;
        const double V = f.COLLAPSE_AREA(i) * L;

        // Where it goes: the level reached over the wet area around the toe.
        auto wetArea = [&](I32 z) { return m.ACTIVE_LAYER(z, 1) == 1 && wetBefore(z); };
        double A0 = 0.0;
        for (I32 n = 1; n <= m.NODE_NNBR(t); ++n) {
            const I32 z = m.NODE_NBRS(t, n);
            if (wetArea(z)) A0 += f.COLLAPSE_AREA(z);
        }
        if (!(A0 > 0.0)) continue;
        // The level is the toe's bed raised by twice the mean fill depth: V = 0.6 over A0 = 12
        // gives 0.1. Nodes at or above it do not pass the receiver test.
        const double H = m.BED_ELEV(t) + 2.0 * V / A0;
        auto receives = [&](I32 z) { return wetArea(z) && H > m.BED_ELEV(z); };
        const double A = receivingArea(m, f, t, receives);
        if (!(A > 0.0)) continue;

        // Take it from the donor and give it to the receivers.
        for (I32 k = 1; k <= ngrain; ++k) f.DZC(i, k) = -L * R[static_cast<std::size_t>(k - 1)];
        // The donor is touched only after the checks above, so a skipped candidate loses nothing.
        // DZN and DZC must be set before BED_LAYERS_ERODE, which is passed both.
        f.DZN(i) = -L;
        if (ngrain > 1) BED_LAYERS_ERODE(d, m, gc, i, f.DZN, f.DZC);
        const double share = V / A;
        spread(m, f, t, ngrain, receives, [&](I32 k) { return share * R[static_cast<std::size_t>(k - 1)]; });
    }

    for (I32 n = 1; n <= ns; ++n) {
        if (f.RECV(n) == 1) {
            double tot = 0.0;
            for (I32 k = 1; k <= ngrain; ++k) {
                if (std::fabs(f.GAIN(n, k)) < 1e-14) f.GAIN(n, k) = 0.0;
                tot += f.GAIN(n, k);
            }
            f.TOT(n) = tot;
            BED_LAYERS_DEPOSIT(d, m, gc, n, f.TOT, f.GAIN);
        }
        // Bed levels change only after the candidate loop, so the donors are all judged by the
        // levels on entry, whatever their order in the list.
        m.BED_CHANGE(n) += f.TOT(n) + f.DZN(n);
        m.BED_ELEV(n) += f.TOT(n) + f.DZN(n);
    }
}

} // namespace layerflow
