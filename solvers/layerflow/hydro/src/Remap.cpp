/*
 * Moves the layer interfaces of each mesh node towards TARGET_LEVEL and carries velocities and
 * scalars over to the new layers. REMAP_FLOW_LAYERS has to run first: decideColumn picks the move
 * and records the new layer count, thicknesses and shift, and remapColumn applies it to U_VEL and
 * V_VEL. The scalar routines then rebuild the same plan through recordedPlan, so NODE_NLAYER,
 * LAYER_THICK, Z_BOT, WET_LAYER and TARGET_LEVEL must stay unchanged until remapScalarLayers is
 * done. Layer 1 is the surface and layer n the bottom.
 */
#include "layerflow/hydro/Relayering.h"

#include <algorithm>
#include <array>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// How the layering of one node changes in a re-layering pass.
enum class Move {
    Keep,  // dry node, no move, or a move refused
    Split, // a single layer split at the target
    Rise,  // interfaces move up by the shift
    Sink,  // interfaces move down by the shift
};

struct ColumnPlan {
    Move move = Move::Keep;
    I32 n = 1;      // layers before
    I32 mNew = 1;   // layers after
    double s = 0.0; // shift
};

// The plan recorded by REMAP_FLOW_LAYERS for node i.
ColumnPlan recordedPlan(const ModelArrays& m, I32 i)
{
    ColumnPlan p;
    p.n = m.NODE_NLAYER(i);
    p.mNew = m.REMAP_NLAYER(i);
    p.s = m.REMAP_NODE_WORK(i);
    if (m.WET_LAYER(i, 1) != 1) return p;
    // A split is recorded with shift 0, so the layer count alone tells it from a node that stays
    // as it is.
    if (p.n <= 1) {
        if (p.mNew >= 2) p.move = Move::Split;
        return p;
    }
    const double zt = m.TARGET_LEVEL(i), z1 = m.Z_BOT(i, 1);
    // A refused move was recorded with shift 0 and the old count, so it comes back as Keep and the
    // scalars stay put like the velocities.
    if (p.s == 0.0 || zt == z1) return p;
    p.move = zt > z1 ? Move::Rise : Move::Sink;
    return p;
}

// Maps one field column of node i onto the plan: `col(k)` is the field at
// layer k; every new value is the thickness-weighted mean of the old layer
// parts that make up the new layer.
template <typename Column>
void remapColumn(const ModelArrays& m, I32 i, I32 NL, double hmin, const ColumnPlan& p, Column col)
{
    if (p.move == Move::Keep) return;
    // The formulas mix neighbouring layers, so they read a copy; working in place would feed
    // remapped values into the next layer. Index 0 is unused, which leaves room for layers 1 to
    // 101.
    std::array<double, 102> old{};
    const I32 top = std::min<I32>(NL, 101);
    for (I32 k = 1; k <= top; ++k) old[static_cast<std::size_t>(k)] = col(k);
    auto C = [&](I32 k) { return old[static_cast<std::size_t>(k)]; };
    const I32 n = p.n;
    const double s = p.s;

    if (p.move == Move::Split) {
        // Both parts of a split layer hold the same water, so layer 1 keeps its value.
        col(2) = C(1);
        return;
    }
    const double h = m.LAYER_THICK(i, n);
    if (p.move == Move::Rise) {
        const double D = m.LAY_DEP(n);
        // The bottom layer gains a slice of thickness s from the layer above. With h = 1.5, s =
        // 0.5, 10 in layer n and 20 in layer n - 1, the mean is (15 + 10) / 2 = 12.5. The surface
        // layer only loses water in a rise, so its value stays.
        const double bottom = h * C(n) + s * C(n - 1);
        if (n == NL || h + s <= D) {
            col(n) = bottom / (h + s);
        } else if (h + s < D + hmin) {
            // decideColumn has cut s to D - h in this case, so h + s differs from D by rounding at
            // most and the mean matches the first branch.
            col(n) = bottom / D;
        } else {
            col(n) = bottom / (h + s);
            col(n + 1) = col(n);
        }
        for (I32 k = 2; k <= n - 1; ++k) {
            const double Dk = m.LAY_DEP(k);
            col(k) = ((Dk - s) * C(k) + s * C(k - 1)) / Dk;
        }
        return;
    }
    // Sink: a merged bottom layer joins the layer above (unless that is the
    // surface layer, which the last line sets).
    if (p.mNew < n) {
        col(n) = 0.0;
        // The divisor equals the sum of the weights: with LAY_DEP(n - 1) = 2, s = 0.8 and h = 0.5
        // it is 1.2 + 0.5 = 1.7, the thickness decideColumn recorded.
        if (p.mNew >= 2) col(n - 1) = ((m.LAY_DEP(n - 1) - s) * C(n - 1) + h * C(n)) / m.REMAP_THICK(i, n - 1);
    }
    for (I32 k = 2; k <= p.mNew - 1; ++k) {
        const double Dk = m.LAY_DEP(k);
        col(k) = ((Dk - s) * C(k) + s * C(k + 1)) / Dk;
    }
    // This is the new surface thickness. A surface layer of 3 that sinks by 0.5 has t1 = 3.5 and
    // takes 3 parts of its own value and 0.5 of layer 2.
    const double t1 = m.REMAP_THICK(i, 1);
    col(1) = ((t1 - s) * C(1) + s * C(2)) / t1;
}

// Decides the new layering of node i and records it in REMAP_NLAYER,
// REMAP_THICK and REMAP_NODE_WORK.
ColumnPlan decideColumn(ModelArrays& m, I32 i, I32 NL, double hmin, double layerRef)
{
    ColumnPlan p;
    const I32 n = m.NODE_NLAYER(i);
    p.n = n;
    p.mNew = n;
    const double H = m.H_SURF(i);
    for (I32 k = 1; k <= NL; ++k) m.REMAP_THICK(i, k) = m.LAYER_THICK(i, k);
    m.REMAP_THICK(i, 1) = H;
    auto record = [&]() {
        m.REMAP_NLAYER(i) = p.mNew;
        m.REMAP_NODE_WORK(i) = p.s;
    };
    // Undoes thicknesses already written for the move and resets the shift, so that record()
    // stores an unchanged column.
    auto refuse = [&]() {
        for (I32 k = 1; k <= NL; ++k) m.REMAP_THICK(i, k) = m.LAYER_THICK(i, k);
        m.REMAP_THICK(i, 1) = H;
        p = ColumnPlan{};
        p.n = n;
        p.mNew = n;
    };
    if (m.WET_LAYER(i, 1) != 1) {
        record();
        return p;
    }
    const double zt = m.TARGET_LEVEL(i), z1 = m.Z_BOT(i, 1);
    if (n <= 1) {
        const double wl = m.WATER_LEVEL(i);
        // A split needs a second layer to be allowed, a target more than hmin above the bed and
        // more than layerRef of water above the target.
        if (NL >= 2 && zt - hmin > m.BED_ELEV(i) && wl > zt + layerRef) {
            const double t1 = wl - zt;
            if (t1 >= hmin) {
                p.move = Move::Split;
                p.mNew = 2;
                m.REMAP_THICK(i, 1) = t1;
                m.REMAP_THICK(i, 2) = H - t1;
            }
        }
        record();
        return p;
    }
    if (zt == z1) {
        record();
        return p;
    }
    // The column total is taken before the move, because the surface layer later receives whatever
    // the layers below leave over.
    double htot = H;
    for (I32 k = 2; k <= n; ++k) htot += m.LAYER_THICK(i, k);
    const double h = m.LAYER_THICK(i, n);
    bool thinMerge = false;
    if (zt > z1) {
        p.move = Move::Rise;
        p.s = zt - z1;
        const double D = m.LAY_DEP(n);
        // The lowest permitted layer takes the whole rise, even beyond its nominal thickness D, as
        // no layer can open beneath it.
        if (n == NL || h + p.s <= D) {
            m.REMAP_THICK(i, n) = h + p.s;
        } else if (h + p.s < D + hmin) {
            // The excess over D is too thin for a layer of its own, so the rise is shortened. With
            // D = 2, h = 1.5, s = 0.6 and hmin = 0.2, s becomes 0.5.
            p.s = D - h;
            m.REMAP_THICK(i, n) = D;
        } else {
            // With s = 1 in the same example, layer n is filled to 2 and a new layer of 0.5 opens
            // below it.
            p.mNew = n + 1;
            m.REMAP_THICK(i, n) = D;
            m.REMAP_THICK(i, n + 1) = h + p.s - D;
        }
        for (I32 k = 2; k <= n - 1; ++k) m.REMAP_THICK(i, k) = m.LAY_DEP(k);
    } else {
        p.move = Move::Sink;
        p.s = z1 - zt;
        const double d = h - p.s;
        if (d >= hmin) {
            m.REMAP_THICK(i, n) = d;
        } else {
            if (d >= 0.0) {
                // The remnant would be thinner than hmin, so the shift is stretched to swallow the
                // bottom layer exactly and layer n - 1 keeps its nominal thickness.
                p.s = h;
                m.REMAP_THICK(i, n - 1) = m.LAY_DEP(n - 1);
            } else {
                // The shift goes past the bottom layer and eats into layer n - 1. If that is the
                // surface layer, the value is replaced by the remainder below, so the thinness
                // test leaves it out.
                m.REMAP_THICK(i, n - 1) = m.LAY_DEP(n - 1) - p.s + h;
                thinMerge = n - 1 >= 2 && m.REMAP_THICK(i, n - 1) < hmin;
            }
            p.mNew = n - 1;
            m.REMAP_THICK(i, n) = 0.0;
        }
        for (I32 k = 2; k <= p.mNew - 1; ++k) m.REMAP_THICK(i, k) = m.LAY_DEP(k);
    }
    double below = 0.0;
    for (I32 k = 2; k <= p.mNew; ++k) below += m.REMAP_THICK(i, k);
    m.REMAP_THICK(i, 1) = htot - below;
    if (thinMerge || m.REMAP_THICK(i, 1) < hmin) refuse();
    record();
    return p;
}

void remapField2(const ModelArrays& m, RealField2& f, const GlobalConditions& gc, const Constants& c)
{
    // A field with fewer nodes than the mesh is remapped only for the nodes it has.
    const I32 nnode = static_cast<I32>(std::min<std::int64_t>(f.extent(1), m.NODE_NLAYER.size()));
    for (I32 i = 1; i <= nnode; ++i)
        remapColumn(m, i, gc.NLAYER, c.HMIN, recordedPlan(m, i), [&](I32 k) -> double& { return f(i, k); });
}

void remapGroups(const ModelArrays& m, RealField3& f, const GlobalConditions& gc, const Constants& c)
{
    const I32 nnode = static_cast<I32>(std::min<std::int64_t>(f.extent(1), m.NODE_NLAYER.size()));
    for (I32 i = 1; i <= nnode; ++i) {
        const ColumnPlan p = recordedPlan(m, i);
        for (I32 g = 1; g <= f.extent(3); ++g)
            remapColumn(m, i, gc.NLAYER, c.HMIN, p, [&](I32 k) -> double& { return f(i, k, g); });
    }
}

} // namespace

void REMAP_FLOW_LAYERS(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const I32 nnode = static_cast<I32>(m.NODE_NLAYER.size());
    const I32 NL = gc.NLAYER;
    for (I32 i = 1; i <= nnode; ++i) {
        m.LAYER_THICK(i, 1) = m.H_SURF(i);
        const ColumnPlan p = decideColumn(m, i, NL, c.HMIN, gc.LAYER_REF);
        remapColumn(m, i, NL, c.HMIN, p, [&](I32 k) -> double& { return m.U_VEL(i, k); });
        remapColumn(m, i, NL, c.HMIN, p, [&](I32 k) -> double& { return m.V_VEL(i, k); });
    }
}

void REMAP_DENSITY_LAYERS(const ModelArrays& m, RealField2& TEMPERATURE, RealField2& CHLORINITY,
                          const GlobalConditions& gc, const Constants& c)
{
    remapField2(m, TEMPERATURE, gc, c);
    remapField2(m, CHLORINITY, gc, c);
}

void REMAP_WQ1_LAYERS(const ModelArrays& m, RealField2& COD, const GlobalConditions& gc, const Constants& c)
{
    remapField2(m, COD, gc, c);
}

void REMAP_WQ6_LAYERS(const ModelArrays& m, RealField2& COD, RealField2& TIN6, RealField2& TON6, RealField2& RIN6,
                      RealField2& RON6, RealField2& DO6, const GlobalConditions& gc, const Constants& c)
{
    for (RealField2* f : {&COD, &TIN6, &TON6, &RIN6, &RON6, &DO6}) remapField2(m, *f, gc, c);
}

void REMAP_WQ10_LAYERS(const ModelArrays& m, RealField3& CHL10, RealField3& ZPN10, RealField2& RIN10, RealField2& RPO10,
                       RealField2& RDO10, RealField2& TNI10, RealField2& TNPO10, RealField2& TNDO10, RealField2& DO10,
                       RealField2& SS10, const GlobalConditions& gc, const Constants& c)
{
    remapGroups(m, CHL10, gc, c);
    remapGroups(m, ZPN10, gc, c);
    for (RealField2* f : {&RIN10, &RPO10, &RDO10, &TNI10, &TNPO10, &TNDO10, &DO10, &SS10}) remapField2(m, *f, gc, c);
}

void REMAP_SEDIMENT_LAYERS(const ModelArrays& m, RealField3& SUS_CONC, std::int32_t NGRAIN, const GlobalConditions& gc,
                           const Constants& c)
{
    const I32 nnode = static_cast<I32>(std::min<std::int64_t>(SUS_CONC.extent(1), m.NODE_NLAYER.size()));
    const I32 classes = static_cast<I32>(std::min<std::int64_t>(NGRAIN, SUS_CONC.extent(2)));
    for (I32 i = 1; i <= nnode; ++i) {
        // The plan depends on the node alone, so one serves all grain classes. Here the layer is
        // the last index, whereas remapGroups has it in the middle.
        const ColumnPlan p = recordedPlan(m, i);
        for (I32 g = 1; g <= classes; ++g)
            remapColumn(m, i, gc.NLAYER, c.HMIN, p, [&](I32 k) -> double& { return SUS_CONC(i, g, k); });
    }
}

void remapScalarLayers(ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    // A field may pass through here only once per REMAP_FLOW_LAYERS call, as a second pass would
    // apply the shift to values already moved.
    if (gc.densityModel()) REMAP_DENSITY_LAYERS(m, m.TEMPERATURE, m.CHLORINITY, gc, c);
    if (gc.singleSubstanceModel()) REMAP_WQ1_LAYERS(m, m.COD, gc, c);
    if (gc.simpleEcosystemModel()) REMAP_WQ6_LAYERS(m, m.COD, m.TIN6, m.TON6, m.RIN6, m.RON6, m.DO6, gc, c);
    if (gc.detailedEcosystemModel()) {
        REMAP_WQ10_LAYERS(m, m.CHL10, m.ZPN10, m.RIN10, m.RPO10, m.RDO10, m.TNI10, m.TNPO10, m.TNDO10, m.DO10, m.SS10,
                          gc, c);
    }
    if (gc.sedimentModel()) REMAP_SEDIMENT_LAYERS(m, m.SUS_CONC, gc.NGRAIN, gc, c);
}

} // namespace layerflow
