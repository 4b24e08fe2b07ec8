/*
 * Advances the concentrations of suspended sediment classes by one step on a layered triangle
 * mesh. suspendedStep clears SUS_LOSS, lets SUS_DIFFUSION and SUS_ELEMENT_TERMS add their nodal
 * terms to it, calls SUS_UPDATE, and then has SUS_BOUNDARY overwrite boundary concentrations
 * before the classes are summed into SUS_LOAD. SUS_LOSS is the shared accumulator, positive where
 * mass leaves a layer. SuspendedWork holds the scratch arrays and must be allocated before the
 * first step. With a copy in the options, both term routines read that copy instead of SUS_CONC,
 * and it is refreshed at the end of the step.
 */
#include "layerflow/sediment/Suspended.h"

#include "layerflow/core/Constants.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/ScalarDiffusion.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// Limits the class count to the room in SUS_CONC and keeps it from going negative, so loops from 1
// to the result stay inside the array. NSUS_CLASS = 5 with a second extent of 3 gives 3.
I32 suspendedClasses(const ModelArrays& m, const GlobalConditions& gc)
{
    return std::max<I32>(0, std::min<I32>(gc.NSUS_CLASS, static_cast<I32>(m.SUS_CONC.extent(2))));
}

// 10 to the integer power p, in single precision.
float powerOfTen(I32 p)
{
    // The power is built for |p| and inverted at the end: p = -3 gives 1 / 1000, and p = 0 skips
    // the loop and gives 1.
    float r = 1.0f;
    for (I32 i = 0; i < (p < 0 ? -p : p); ++i) r *= 10.0f;
    return p < 0 ? 1.0f / r : r;
}

} // namespace

// Each class gets its own node-by-layer arrays because SUS_DIFFUSION passes the classes on as
// separate two-dimensional fields. A negative class count is taken as zero; SUS_DIFFUSION then
// handles no class, since it limits its count to field.size().
void SuspendedWork::allocate(const Dimensions& d, std::int32_t classes)
{
    const std::size_t n = static_cast<std::size_t>(std::max(classes, 0));
    for (auto* v : {&field, &terms, &diffs}) {
        v->assign(n, solver::FArray<double, 2>());
        for (auto& a : *v) a.allocate(d.NNODE_SED, d.NLAYER);
    }
    for (auto* a : {&DX, &DY, &DV}) a->allocate(d.NELEM_SED, d.NLAYER);
    // DX, DY and DV were just allocated again, so the next SUS_DIFFUSION has to fill them.
    coefficientsSpread = false;
    nodeFlow.allocate(std::max(d.NBND_NODE_MAX, 1));
    layerFlow.allocate(d.NLAYER);
    layerFlux.allocate(d.NGRAIN_SED, d.NLAYER);
}

// Gathers each class into a work field, sends all classes through one diffuseScalars call and adds
// the resulting terms to SUS_LOSS, which the caller must have cleared. A null C means that
// SUS_CONC is read.
void SUS_DIFFUSION(ModelArrays& m, SuspendedWork& w, const GlobalConditions& gc, const solver::FArray<double, 3>* C)
{
    const solver::FArray<double, 3>& conc = C ? *C : m.SUS_CONC;
    const I32 ns = std::min<I32>(suspendedClasses(m, gc), static_cast<I32>(w.field.size()));
    const I32 nn = static_cast<I32>(m.SUS_CONC.extent(1)), nl = static_cast<I32>(m.SUS_CONC.extent(3));
    // The coefficients per element are repeated over all layers once only. While the flag stays
    // set, a later change of SUS_DIFF_H, SUS_DIFF_H2 or SUS_DIFF_V does not reach DX, DY and DV.
    if (!w.coefficientsSpread) {
        const I32 ne = static_cast<I32>(std::min(w.DX.extent(1), m.SUS_DIFF_H.extent(1)));
        for (I32 k = 1; k <= static_cast<I32>(w.DX.extent(2)); ++k) {
            for (I32 e = 1; e <= ne; ++e) {
                w.DX(e, k) = m.SUS_DIFF_H(e);
                w.DY(e, k) = m.SUS_DIFF_H2(e);
                w.DV(e, k) = m.SUS_DIFF_V(e);
            }
        }
        w.coefficientsSpread = true;
    }
    TransportBatch b;
    b.nodes = nn;
    b.flow = continuityVelocities(m, gc);
    for (I32 c = 1; c <= ns; ++c) {
        const std::size_t s = static_cast<std::size_t>(c - 1);
        // The node index runs fastest, so one layer of one class is a contiguous block of nn
        // values.
        for (I32 k = 1; k <= nl; ++k) std::copy_n(&conc(1, c, k), nn, &w.field[s](1, k));
        w.terms[s].fill(0.0);
        // The batch holds pointers into the work vectors, so these must not be resized before
        // diffuseScalars has returned.
        b.vertical.push_back({&w.terms[s], &w.field[s], &w.diffs[s]});
    }
    const TransportCoefficients co{gc.suspendedHorizontal(), gc.suspendedVertical(), &w.DX, &w.DY, &w.DV,
                                   &m.SUS_DIFFUSION_A21,     &m.SUS_DIFFUSION_A22};
    diffuseScalars(m, co, b);
    for (I32 c = 1; c <= ns; ++c) {
        const std::size_t s = static_cast<std::size_t>(c - 1);
        for (I32 k = 1; k <= nl; ++k) {
            double* loss = &m.SUS_LOSS(1, c, k);
            const double* t = &w.terms[s](1, k);
            for (I32 n = 0; n < nn; ++n) loss[n] += t[n];
        }
        if (nl < 2) continue;
        for (I32 n = 1; n <= nn; ++n) {
            // Values belong to the interface between layers k and k + 1: a node with four layers
            // gets k = 1 to 3, and a node with one layer gets none.
            for (I32 k = 1; k < m.NODE_NLAYER(n); ++k) m.SUS_DIFFUSION_A15(n, c, k) = w.diffs[s](n, k);
        }
    }
}

// Adds bed exchange and settling between layers to SUS_LOSS. Elements are visited by position in
// the active list; a null C again selects SUS_CONC.
void SUS_ELEMENT_TERMS(ModelArrays& m, const GlobalConditions& gc, const solver::FArray<double, 3>* C)
{
    const solver::FArray<double, 3>& conc = C ? *C : m.SUS_CONC;
    const I32 ns = suspendedClasses(m, gc);
    const I32 n1 = m.LAYER_NELEM(1);
    // Bed exchange, class by class over the positions.
    for (I32 c = 1; c <= ns; ++c) {
        const double w0 = m.FALL_VELOCITY(c);
        for (I32 i = 1; i <= n1; ++i) {
            // Only the element's lowest layer meets the bed. There A90 raises the loss and A89
            // lowers it, so equal values cancel.
            const I32 b = m.ACTIVE_ELEM_NLAYER(i);
            for (int a = 1; a <= 3; ++a) {
                m.SUS_LOSS(m.ELEM_LIST_NODES(i, a), c, b) +=
                    w0 * (m.SEDIMENT_TRANSPORT_A90(i, a, c) - m.SEDIMENT_TRANSPORT_A89(i, a, c));
            }
        }
    }
    // Without elements in a second layer there is no interface to settle through. The extent is
    // tested first because a one-layer array has no entry 2.
    if (m.LAYER_NELEM.extent(1) < 2 || m.LAYER_NELEM(2) < 1) return;
    // Settling through each interface k: what the upper layer's mass
    // matrix gives at the corners leaves layer k and enters layer k + 1.
    const I32 n2 = m.LAYER_NELEM(2);
    I32 top = 0;
    for (I32 i = 1; i <= n2; ++i) top = std::max(top, m.ACTIVE_ELEM_NLAYER(i));
    const std::int64_t nl = m.ELEM_LIST_NODES.extent(1);
    // The pointers are moved back by one so that the 1-based numbers index them directly. The area
    // is looked up by triangle number, the corners and layer counts by list position; mixing the
    // two reads the wrong element.
    const double* area = m.ELEM_MATRIX.measure() - 1; // by triangle number
    const I32* corner[3] = {m.ELEM_LIST_NODES.data() - 1, m.ELEM_LIST_NODES.data() + nl - 1,
                            m.ELEM_LIST_NODES.data() + 2 * nl - 1}; // by position
    const I32* elem = m.ELEM_LIST.data() - 1;
    const I32* layers = m.ACTIVE_ELEM_NLAYER.data() - 1;
    // Per interface, each position's matrix is read once for all classes.
    for (I32 k = 1; k < top; ++k) {
        const double* Ck = &conc(1, 1, k) - 1; // by node, then class stride
        double* up = &m.SUS_LOSS(1, 1, k) - 1;
        double* down = &m.SUS_LOSS(1, 1, k + 1) - 1;
        // Concentration and loss have separate class strides because C may have another node
        // extent than SUS_LOSS.
        const std::int64_t cs = conc.extent(1), ls = m.SUS_LOSS.extent(1);
        for (I32 i = 1; i <= n2; ++i) {
            // Settling needs a layer k + 1 in this element. Where k is already the lowest layer,
            // the bed exchange above covers the flux.
            if (layers[i] <= k) continue;
            const I32 e = elem[i];
            const I32 p[3] = {corner[0][i], corner[1][i], corner[2][i]};
            double Me[3][3];
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) Me[a][b] = area[e] * m.ELEM_MATRIX.constant(a + 3 * b);
            for (I32 c = 0; c < ns; ++c) {
                const double w0 = m.FALL_VELOCITY(c + 1);
                const double* Cc = Ck + cs * c;
                const double c0 = Cc[p[0]], c1 = Cc[p[1]], c2 = Cc[p[2]];
                double* u = up + ls * c;
                double* dn = down + ls * c;
                for (int a = 0; a < 3; ++a) {
                    // The same S is added above and subtracted below, so settling only moves mass
                    // between the two layers and their sum is unchanged apart from rounding.
                    const double S = w0 * (Me[a][0] * c0 + Me[a][1] * c1 + Me[a][2] * c2);
                    u[p[a]] += S;
                    dn[p[a]] -= S;
                }
            }
        }
    }
}

// Sets concentrations group by group according to BND_SUS_TYPE: 0 takes a value per node, 1 a
// value per group, 2 spreads a load over the nodes by discharge, and 3 feeds in what leaves
// through another group. Any other kind leaves SUS_CONC alone.
void SUS_BOUNDARY(const Dimensions& d, ModelArrays& m, SuspendedWork& w, const GlobalConditions& gc)
{
    const I32 ns = suspendedClasses(m, gc), nlayer = d.NLAYER;
    const double eps = widen(1.0e-5f), suspended = widen(1.08f);
    auto node = [&](I32 g, I32 j) { return m.BND_NODES(g, j); };
    auto bottom = [&](I32 n) { return m.NODE_NLAYER(n); };
    // Positive means flow into the domain. The small eps makes still water count as inflow: with
    // zero velocity the result is 1e-5, which passes the >= 0 tests and fails the <= 0 test.
    auto normalFlow = [&](I32 g, I32 j, I32 k) {
        const I32 n = node(g, j);
        return m.BND_NX(g, j) * m.U_VEL(n, k) + eps + m.BND_NY(g, j) * m.V_VEL(n, k);
    };
    // The discharge of the half segments on either side of group node j in
    // layer k, each counted where the neighbour is wet in that layer.
    auto halfSegments = [&](I32 g, I32 j, I32 k) {
        const I32 n = node(g, j), N = m.BND_NNODE(g);
        const double un = normalFlow(g, j, k);
        double q = 0.0;
        // The factor 0.25 is half the segment length times half the sum of two thicknesses. Length
        // 10, thicknesses 2 and 2 and velocity 0.5 give 10 * 0.25 * 0.5 * 4 = 5.
        if (j > 1 && m.WET_LAYER(node(g, j - 1), k) == 1)
            q += m.BND_SEG_LEN(g, j - 1) * 0.25 * un * (m.LAYER_THICK(n, k) + m.LAYER_THICK(node(g, j - 1), k));
        if (j < N && m.WET_LAYER(node(g, j + 1), k) == 1)
            q += m.BND_SEG_LEN(g, j) * 0.25 * un * (m.LAYER_THICK(n, k) + m.LAYER_THICK(node(g, j + 1), k));
        return q;
    };
    // For kinds 0 to 2 sediment enters in the bottom layer only, so the layers above are zeroed,
    // at outflow nodes too.
    auto clearAbove = [&](I32 n) {
        for (I32 k = 1; k < bottom(n); ++k)
            for (I32 c = 1; c <= ns; ++c) m.SUS_CONC(n, c, k) = 0.0;
    };

    for (I32 g = 1; g <= d.NBOUND; ++g) {
        const I32 N = m.BND_NNODE(g), kind = m.BND_SUS_TYPE(g);
        if (kind == 0 || kind == 1) {
            for (I32 j = 1; j <= N; ++j) {
                const I32 n = node(g, j), b = bottom(n);
                if (m.WET_LAYER(n, b) == 1 && normalFlow(g, j, b) >= 0.0) {
                    for (I32 c = 1; c <= ns; ++c)
                        m.SUS_CONC(n, c, b) = kind == 0 ? m.SUS_BND(g, j, c) : m.BND_SUS_CONC(g, c);
                }
                clearAbove(n);
            }
        } else if (kind == 2) {
            // Node discharges in each node's bottom layer.
            auto h = [&](I32 n) { return m.LAYER_THICK(n, bottom(n)); };
            auto wet = [&](I32 n) { return m.WET_LAYER(n, bottom(n)) == 1; };
            double Q = 0.0, S = 0.0;
            for (I32 j = 1; j <= N; ++j) {
                const I32 n = node(g, j);
                double q = 0.0;
                if (wet(n)) {
                    // The discharge uses the full speed, not the component normal to the boundary,
                    // so q is never negative here.
                    const double s = std::sqrt(m.U_VEL(n, bottom(n)) * m.U_VEL(n, bottom(n)) +
                                               m.V_VEL(n, bottom(n)) * m.V_VEL(n, bottom(n)));
                    if (j > 1 && wet(node(g, j - 1)))
                        q += m.BND_SEG_LEN(g, j - 1) * 0.25 * (h(n) + h(node(g, j - 1))) * s;
                    if (j < N && wet(node(g, j + 1))) q += m.BND_SEG_LEN(g, j) * 0.25 * (h(node(g, j + 1)) + h(n)) * s;
                }
                w.nodeFlow(j) = q;
                Q += q;
                S += q * q;
            }
            // Concentration is made proportional to node discharge, and dividing by S keeps the
            // total fixed. For q = 1 and 3, Q = 4 and S = 10; with load factor 1 and exponent 0, A
            // = 1.6, the concentrations before the bed fraction are 1.6 and 4.8, and their flux is
            // 1.6 + 14.4 = 16 = Q * Q. S is zero when no node carries flow, and A is then zero.
            const double A =
                S == 0.0 ? 0.0 : m.BND_QPS_SS(g) * Q * Q * static_cast<double>(powerOfTen(m.BND_IQS_SS(g))) / S;
            for (I32 j = 1; j <= N; ++j) {
                const I32 n = node(g, j), b = bottom(n);
                if (wet(n)) {
                    for (I32 c = 1; c <= ns; ++c) {
                        m.SUS_CONC(n, c, b) = m.SEDIMENT_TRANSPORT_A78(n, c) <= suspended
                                                  ? 0.0
                                                  : m.BED_FRACTION(n, c, 1) * A * w.nodeFlow(j);
                    }
                }
                clearAbove(n);
            }
        } else if (kind == 3) {
            const I32 r = m.BND_LINN_ES(g);
            // A partner number outside the groups leaves this group's concentrations as they are.
            if (r < 1 || r > d.NBOUND) continue;
            for (I32 k = 1; k <= nlayer; ++k) {
                w.layerFlow(k) = 0.0;
                for (I32 c = 1; c <= ns; ++c) w.layerFlux(c, k) = 0.0;
            }
            for (I32 j = 1; j <= m.BND_NNODE(r); ++j) {
                const I32 n = node(r, j);
                for (I32 k = 1; k <= bottom(n); ++k) {
                    // Only outflow nodes of the partner group count. Their q is zero or negative,
                    // so the summed flux is too.
                    if (m.WET_LAYER(n, k) != 1 || !(normalFlow(r, j, k) <= 0.0)) continue;
                    const double q = halfSegments(r, j, k);
                    for (I32 c = 1; c <= ns; ++c) w.layerFlux(c, k) += q * m.SUS_CONC(n, c, k);
                }
            }
            for (I32 j = 1; j <= N; ++j) {
                const I32 n = node(g, j);
                for (I32 k = 1; k <= bottom(n); ++k) {
                    if (m.WET_LAYER(n, k) == 1 && normalFlow(g, j, k) >= 0.0) w.layerFlow(k) += halfSegments(g, j, k);
                }
            }
            for (I32 k = 1; k <= nlayer; ++k) {
                for (I32 c = 1; c <= ns; ++c) {
                    // Outgoing flux of the partner divided by incoming discharge here, layer by
                    // layer. Discharge -2 at concentration 3 gives -6; over an inflow of 4 with
                    // ratio 1 this is -1.5, and the absolute value taken below stores 1.5. A layer
                    // without inflow gets zero.
                    w.layerFlux(c, k) =
                        w.layerFlow(k) == 0.0 ? 0.0 : w.layerFlux(c, k) / w.layerFlow(k) * m.SUS_BND_RATIO(g);
                }
            }
            for (I32 j = 1; j <= N; ++j) {
                const I32 n = node(g, j);
                for (I32 k = 1; k <= bottom(n); ++k) {
                    if (m.WET_LAYER(n, k) != 1 || !(normalFlow(g, j, k) >= 0.0)) continue;
                    for (I32 c = 1; c <= ns; ++c) m.SUS_CONC(n, c, k) = std::fabs(w.layerFlux(c, k));
                }
            }
        }
    }
}

// Zeroes the copy for the first NGRAIN classes before filling it, so layers below a node's lowest
// one and classes that are not suspended read as zero. All counts are cut to the smaller array.
void suspendedCopy(const Dimensions& d, const ModelArrays& m, solver::FArray<double, 3>& copy,
                   const GlobalConditions& gc)
{
    const I32 nn = std::min<I32>(d.NNODE_SED, static_cast<I32>(std::min(copy.extent(1), m.SUS_CONC.extent(1))));
    const I32 nl = static_cast<I32>(std::min(copy.extent(3), m.SUS_CONC.extent(3)));
    const I32 ngrain = std::min<I32>(gc.NGRAIN, static_cast<I32>(copy.extent(2)));
    const I32 ns = std::min<I32>(suspendedClasses(m, gc), static_cast<I32>(copy.extent(2)));
    for (I32 k = 1; k <= static_cast<I32>(copy.extent(3)); ++k)
        for (I32 c = 1; c <= ngrain; ++c) std::fill_n(&copy(1, c, k), copy.extent(1), 0.0);
    for (I32 i = 1; i <= nn; ++i)
        for (I32 k = 1; k <= std::min(m.NODE_NLAYER(i), nl); ++k)
            for (I32 c = 1; c <= ns; ++c) copy(i, c, k) = m.SUS_CONC(i, c, k);
}

void suspendedStep(const Dimensions& d, ModelArrays& m, SuspendedWork& w, const GlobalConditions& gc,
                   const SuspendedOptions& o)
{
    const I32 nn = d.NNODE_SED, ngrain = std::min<I32>(gc.NGRAIN, static_cast<I32>(m.SUS_LOSS.extent(2)));
    // The term routines only add to SUS_LOSS, so last step's sums must be cleared first.
    for (I32 k = 1; k <= d.NLAYER; ++k)
        for (I32 c = 1; c <= ngrain; ++c) std::fill_n(&m.SUS_LOSS(1, c, k), nn, 0.0);
    SUS_DIFFUSION(m, w, gc, o.copy);
    SUS_ELEMENT_TERMS(m, gc, o.copy);
    SUS_UPDATE(m, gc, o.update);
    // Runs after the update so that the prescribed boundary values stand, and before the sum so
    // that SUS_LOAD includes them.
    SUS_BOUNDARY(d, m, w, gc);
    const I32 ns = suspendedClasses(m, gc);
    for (I32 n = 1; n <= nn; ++n) {
        for (I32 k = 1; k <= m.NODE_NLAYER(n); ++k) {
            double sum = 0.0;
            for (I32 c = 1; c <= ns; ++c) sum += m.SUS_CONC(n, c, k);
            m.SUS_LOAD(n, k) = sum;
        }
    }
    // Comes last: the terms of the next step then start from concentrations that already include
    // the boundary values.
    if (o.copy) suspendedCopy(d, m, *o.copy, gc);
}

} // namespace layerflow
