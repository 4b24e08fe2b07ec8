/*
 * Prepares the sediment data and advances the bed in time. sedimentTimeStep counts flow steps and
 * calls SEDIMENT_TRANSPORT once per interval, while the suspended load is stepped on each call. A
 * bed step runs from shear and bedload through volume balance, suspended exchange and collapse to
 * the bed layers and the water layers above them. The stages share ModelArrays and SedimentWork,
 * and each one relies on GRAIN_STORE, the erodible thickness kept as a value of zero or below, as
 * the stage before left it.
 */
#include "layerflow/sediment/Stage.h"

#include "layerflow/sediment/BedLayers.h"
#include "layerflow/sediment/CriticalShear.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using I32 = std::int32_t;

const double kPercent = widen(0.01f);
// A bed layer thinner than this gets zero fractions in sedimentBedSetup.
const double kThinLayer = widen(0.001f);
const double kNearBed = widen(8.5f); // near-bed speed over friction velocity

// A change below 1e-14 in magnitude is no change.
double cut(double v) { return std::fabs(v) < 1e-14 ? 0.0 : v; }

// An emptied exchange layer has zero fractions and so a mean of 0, which the threshold routines
// treat as no sediment. The fractions must be up to date before the call.
void meanDiameter(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc)
{
    for (I32 i = 1; i <= d.NNODE_SED; ++i) {
        double s = 0.0;
        for (I32 k = 1; k <= gc.NGRAIN; ++k) s += m.GRAIN_DIAM(k) * m.BED_FRACTION(i, k, 1);
        m.MEAN_DIAM(i) = s;
    }
}

// The erodible thickness of every class: one class from the non-erodible
// level, several from the exchange layer.
void erodibleFromBed(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc)
{
    for (I32 i = 1; i <= d.NNODE_SED; ++i) {
        if (gc.NGRAIN == 1) {
            // With MOVABLE_DEPTH = -0.5 and BED_CHANGE = 0.1 the store is -0.6. It reaches 0 once
            // the bed has been eroded down to the non-erodible level.
            m.GRAIN_STORE(i, 1) = std::min(0.0, m.MOVABLE_DEPTH(i) - m.BED_CHANGE(i));
            if (m.GRAIN_STORE(i, 1) < 0.0) m.BED_FRACTION(i, 1, 1) = 1.0;
        } else {
            for (I32 k = 1; k <= gc.NGRAIN; ++k)
                m.GRAIN_STORE(i, k) = -m.BED_LAYER_THICK(i, 1) * m.BED_FRACTION(i, k, 1);
        }
    }
}

// The erodible thickness after a change dz per class.
void erodibleAfter(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, const solver::FArray<double, 2>& dz)
{
    // With one class the store is read off the bed again, so BED_CHANGE must already contain dz.
    // With several it is adjusted by dz: a store of -0.010 becomes -0.006 after an erosion of
    // 0.004 and -0.012 after a deposit of 0.002.
    if (gc.NGRAIN == 1) {
        erodibleFromBed(d, m, gc);
        return;
    }
    for (I32 i = 1; i <= d.NNODE_SED; ++i)
        for (I32 k = 1; k <= gc.NGRAIN; ++k) m.GRAIN_STORE(i, k) = std::min(0.0, m.GRAIN_STORE(i, k) - dz(i, k));
}

// A bed change of node i: BED_CHANGE (to 0 below 1e-14), BED_ELEV.
void changeBed(ModelArrays& m, I32 i, double dz)
{
    m.BED_CHANGE(i) = cut(m.BED_CHANGE(i) + dz);
    m.BED_ELEV(i) += dz;
}

} // namespace

void SedimentWork::allocate(const Dimensions& d, const Grid& grid, const ModelArrays& m, const GlobalConditions& gc)
{
    shear.allocate(d);
    load.allocate(d);
    exchange.allocate(d);
    collapse.allocate(d);
    // The suspended work arrays get no classes when suspended load is switched off.
    suspended.allocate(d, gc.suspendedLoad() ? std::min<I32>(gc.NSUS_CLASS, d.NGRAIN_SED) : 0);
    HB0.allocate(d.NNODE_SED);
    for (auto* a : {&SUPPLY_IN, &SUPPLY_OUT, &DEPOSIT_SUM, &EROSION_SUM}) a->allocate(d.NGRAIN_SED);
    // Comes last because it sizes its loop by the collapse array allocated above. It also reads
    // ELEM_AREA3, which must be filled by then.
    collapseAreas(grid, m, collapse);
}

// Turns the input percentages into fractions in place and builds the bed layers. It must run once
// only, since a second call would multiply the fractions by 0.01 again.
void sedimentBedSetup(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc)
{
    const I32 n = d.NNODE_SED, nbed = d.NBED_SED;
    if (gc.NGRAIN < 2) {
        for (I32 i = 1; i <= n; ++i) {
            m.BED_FRACTION(i, 1, 1) = kPercent * m.BED_FRACTION(i, 1, 1);
            m.GRAIN_STORE(i, 1) = m.MOVABLE_DEPTH(i);
        }
    } else {
        double z0 = 0.0;
        for (I32 l = 1; l <= nbed; ++l) {
            const double z1 = z0 + gc.DDM;
            for (I32 i = 1; i <= n; ++i) {
                const double depth = std::fabs(m.MOVABLE_DEPTH(i));
                // Fills layers of thickness DDM downward until the erodible depth is used up. A
                // depth of 0.25 with DDM = 0.1 gives 0.1, 0.1, 0.05 and then zeros. Depth beyond
                // nbed * DDM is held in no layer.
                m.BED_LAYER_THICK(i, l) = depth > z1 ? gc.DDM : (depth > z0 ? depth - z0 : 0.0);
            }
            z0 = z1;
        }
        for (I32 i = 1; i <= n; ++i) {
            for (I32 l = 1; l <= nbed; ++l) {
                const bool thick = m.BED_LAYER_THICK(i, l) >= kThinLayer;
                for (I32 k = 1; k <= gc.NGRAIN; ++k) {
                    double& F = m.BED_FRACTION(i, k, l);
                    if (!thick) {
                        F = 0.0;
                    } else if (l <= 3) {
                        F = kPercent * F;
                    } else {
                        // Deeper layers copy the third one. The loop goes downward, so layer 3 is
                        // already a fraction and must not be scaled again.
                        F = m.BED_FRACTION(i, k, 3);
                    }
                }
            }
            for (I32 k = 1; k <= gc.NGRAIN; ++k)
                m.GRAIN_STORE(i, k) = -m.BED_LAYER_THICK(i, 1) * m.BED_FRACTION(i, k, 1);
        }
    }
    for (I32 j = 1; j <= gc.NSUPPLY_NODES; ++j) m.BED_BND_RATIO(j) = kPercent * m.BED_BND_RATIO(j);
    if (gc.suspendedLoad()) {
        for (I32 b = 1; b <= d.NBOUND; ++b) m.SUS_BND_RATIO(b) = kPercent * m.SUS_BND_RATIO(b);
    }
}

// Derives the time and settling factors first, then the class thresholds, then the mean diameter,
// and finally the node thresholds. The last step reads both TAUSTAR_C and MEAN_DIAM, so this order
// must be kept.
void sedimentShearSetup(const Dimensions& d, ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    // The time one bed step stands for. An interval of 10, DT = 0.5 and a factor of 2 give 10.
    gc.BED_DT = gc.SED_STEP_INTERVAL * gc.DT * gc.BED_ACCEL_FACTOR;
    // Negative by convention, and RAMDA is a percentage. With BED_DT = 10 and RAMDA = 40 the value
    // is -16.7. Users that need a positive thickness or volume, such as SETTLE_DEPOSIT, negate it.
    gc.EXNER_COEF = -gc.BED_DT / (1.0 - kPercent * gc.RAMDA);
    gc.SLOPE_COEF = std::sqrt(1.0 / (gc.STATIC_FRICTION * gc.KINETIC_FRICTION));
    if (gc.suspendedLoad()) {
        for (I32 k = 1; k <= gc.NGRAIN; ++k) {
            m.SETTLE_DIST(k) = gc.BED_DT * m.FALL_VELOCITY(k);
            m.SETTLE_DEPOSIT(k) = -gc.EXNER_COEF * m.FALL_VELOCITY(k);
        }
    }
    gc.SGD_FIRST = gc.S_S * gc.GRAVITY * m.GRAIN_DIAM(1);
    for (I32 k = 1; k <= gc.NGRAIN; ++k)
        m.TAUSTAR_C(k) = CRIT_SHEAR_IWAGAKI(gc.S_S, m.GRAIN_DIAM(k), gc.GRAVITY, c.KIN_VISCOSITY) / m.GRAIN_SGD(k);
    meanDiameter(d, m, gc);
    if (gc.hidingEffect()) {
        CRIT_SHEAR_EGIAZAROFF(d, m, gc, c);
    } else {
        CRIT_SHEAR_DM(d, m, gc, c);
    }
}

void startupSuspendedBoundaryValues(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc)
{
    for (I32 g = 1; g <= d.NBOUND; ++g) {
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
            const I32 n = m.BND_NODES(g, j);
            // The starting boundary concentration is that of the bottom layer at the same node.
            for (I32 k = 1; k <= gc.NSUS_CLASS; ++k) m.SUS_BND(g, j, k) = m.SUS_CONC(n, k, m.NODE_NLAYER(n));
        }
    }
}

// Sets the first friction velocity, refreshes the thresholds where hiding is used, and clears the
// suspended concentration. BED_ANGLE is converted in place from degrees to radians, so a second
// call would shrink it again.
void sedimentInitialState(const Dimensions& d, ModelArrays& m, SedimentWork& w, const GlobalConditions& gc,
                          const Constants& c)
{
    const I32 n = d.NNODE_SED;
    auto bottomSpeed = [&](I32 i) {
        const I32 b = m.NODE_NLAYER(i);
        return m.ACTIVE_LAYER(i, 1) == 1 ? std::sqrt(m.U_VEL(i, b) * m.U_VEL(i, b) + m.V_VEL(i, b) * m.V_VEL(i, b))
                                         : 0.0;
    };
    if (gc.secondaryFlow()) {
        for (I32 i = 1; i <= n; ++i) m.BOTTOM_SPEED(i) = bottomSpeed(i);
        m.USTAR.fill(0.0);
        FRICTION_VELOCITY(m, n, m.USTAR, m.BOTTOM_SPEED, m.DEPTH_INIT, c);
    } else {
        // Without secondary flow the friction velocity is a fixed share of the bottom speed: 0.85
        // gives 0.1. Inactive nodes get 0.
        for (I32 i = 1; i <= n; ++i) m.USTAR(i) = bottomSpeed(i) / kNearBed;
    }
    if (gc.hidingEffect()) {
        meanDiameter(d, m, gc);
        CRIT_SHEAR_EGIAZAROFF(d, m, gc, c);
    }
    if (gc.slopeCollapse()) {
        for (I32 i = 1; i <= n; ++i) m.BED_ANGLE(i) = c.PI * m.BED_ANGLE(i) / 180.0;
    }
    if (gc.suspendedLoad()) {
        for (I32 l = 1; l <= d.NLAYER; ++l)
            for (I32 k = 1; k <= gc.NGRAIN; ++k)
                for (I32 i = 1; i <= n; ++i) m.SUS_CONC(i, k, l) = 0.0;
    }
    (void)w;
}

namespace {

// The bed changes of one step: per class (DZ), summed over the run (DZ_SUM),
// per node (STEP) and its suspended share (SUS_STEP).
struct BedStep {
    // The members are references, so functions that take a const BedStep still write to the arrays
    // behind it.
    solver::FArray<double, 2>& DZ;
    solver::FArray<double, 2>& DZ_SUM;
    solver::FArray<double, 1>& STEP;
    solver::FArray<double, 1>& SUS_STEP;
};

I32 bottomLayer(const ModelArrays& m, I32 i) { return m.NODE_NLAYER(i); }
// Two separate flags are in use. Bed changes are laid on nodes that pass isWet, while collapse
// shear and the layer adjustment go by isActive.
bool isWet(const ModelArrays& m, I32 i) { return m.WET_LAYER(i, 1) == 1; }
bool isActive(const ModelArrays& m, I32 i) { return m.ACTIVE_LAYER(i, 1) == 1; }
bool bottomActive(const ModelArrays& m, I32 n) { return m.ACTIVE_LAYER(n, bottomLayer(m, n)) == 1; }

// Clears the step's changes and keeps the bottom layers on entry.
void clearStepChanges(ModelArrays& m, SedimentWork& w, const BedStep& s, I32 nn, I32 ngrain)
{
    for (I32 i = 1; i <= nn; ++i) {
        s.STEP(i) = s.SUS_STEP(i) = w.collapse.COLLAPSE_TAU(i) = 0.0;
        // Must be stored before the bed moves, because followBedWithLayers scales the bottom
        // velocities by HB0 over the new thickness.
        w.HB0(i) = m.LAYER_THICK(i, bottomLayer(m, i));
        for (I32 k = 1; k <= ngrain; ++k) s.DZ(i, k) = w.shear.TAU_STAR(i, k) = 0.0;
    }
}

// Supply nodes: open-boundary nodes where the bottom flow enters (or stands
// still).
void markSupplyNodes(const Dimensions& d, const ModelArrays& m, BedloadFields& q)
{
    // The flags are rebuilt on each bed step, as inflow and outflow can change sides. A node on
    // two boundaries is a supply node if either one marks it.
    q.SUPPLY_FLAG.fill(0);
    const double tol = widen(1.0e-7f);
    for (I32 g = 1; g <= d.NBOUND; ++g) {
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
            const I32 n = m.BND_NODES(g, j);
            if (!bottomActive(m, n)) continue;
            // The sum is the velocity along the boundary normal, positive for inflow. The small
            // tolerance puts still water, and outflow at rounding level, on the supply side.
            if (m.BND_NX(g, j) * m.U_VEL(n, bottomLayer(m, n)) + tol + m.BND_NY(g, j) * m.V_VEL(n, bottomLayer(m, n)) >=
                0.0)
                q.SUPPLY_FLAG(n) = 1;
        }
    }
}

// Bedload through the open boundaries, per class: in at supply nodes (A),
// out elsewhere (B).
void boundaryBedload(const Dimensions& d, const ModelArrays& m, SedimentWork& w, const GlobalConditions& gc, I32 ngrain)
{
    const BedloadFields& q = w.load;
    // The deposit and erosion sums are cleared here as well, so this function has to run before
    // balanceBedloadVolumes adds to them.
    for (I32 k = 1; k <= ngrain; ++k) w.SUPPLY_IN(k) = w.SUPPLY_OUT(k) = w.DEPOSIT_SUM(k) = w.EROSION_SUM(k) = 0.0;
    for (I32 g = 1; g <= d.NBOUND; ++g) {
        const I32 N = m.BND_NNODE(g);
        for (I32 j = 1; j <= N; ++j) {
            const I32 n = m.BND_NODES(g, j);
            if (!bottomActive(m, n)) continue;
            for (I32 k = 1; k <= ngrain; ++k) {
                // The rate across the boundary becomes a bed volume per unit length over the step,
                // pores included, through the negated EXNER_COEF.
                const double F = std::fabs(q.QB_CLASS_X(n, k) * m.BND_NX(g, j) + q.QB_CLASS_Y(n, k) * m.BND_NY(g, j)) *
                                 (-gc.EXNER_COEF) * m.BED_FRACTION(n, k, 1);
                double v = 0.0;
                // A node stands for half of each adjoining segment, provided the node at the other
                // end is active. Segments of 4 and 6 with F = 0.01 give 0.05, or 0.02 if only the
                // first neighbour is active.
                if (j > 1 && bottomActive(m, m.BND_NODES(g, j - 1))) v += 0.5 * m.BND_SEG_LEN(g, j - 1) * F;
                if (j < N && bottomActive(m, m.BND_NODES(g, j + 1))) v += 0.5 * m.BND_SEG_LEN(g, j) * F;
                (q.SUPPLY_FLAG(n) == 1 ? w.SUPPLY_IN(k) : w.SUPPLY_OUT(k)) += v;
            }
        }
    }
}

// Volume balance per class: deposition no more than the supply and the
// erosion allow, erosion no more than deposition and outflow need.
void balanceBedloadVolumes(const ModelArrays& m, SedimentWork& w, solver::FArray<double, 2>& DZ, I32 nn, I32 ngrain)
{
    const I32 nlist = m.LAYER_NELEM(1);
    for (I32 l = 1; l <= nlist; ++l) {
        const I32 e = m.ELEM_LIST(l);
        for (int a = 1; a <= 3; ++a) {
            const I32 n = m.ELEM_LIST_NODES(l, a);
            for (I32 k = 1; k <= ngrain; ++k) {
                // A node's change is counted once for each listed triangle it belongs to, weighted
                // by ELEM_AREA3, which turns the nodal thicknesses into volumes.
                const double v = m.ELEM_AREA3(e) * DZ(n, k);
                (v >= 0.0 ? w.DEPOSIT_SUM(k) : w.EROSION_SUM(k)) += v;
            }
        }
    }
    for (I32 k = 1; k <= ngrain; ++k) {
        const double A = w.SUPPLY_IN(k), B = w.SUPPLY_OUT(k), D = w.DEPOSIT_SUM(k), E = w.EROSION_SUM(k);
        // E is zero or negative, so P is the supply less the outflow plus the eroded volume. With
        // A = 2, B = 1 and E = -5, P is 6.
        const double P = A - B - E;
        if (D >= P) {
            if (P == 0.0 || D == 0.0) continue;
            // With P = 6 and D = 8 the deposits are scaled by 0.75, so they use up just what is
            // available.
            const double f = std::fabs(P / D);
            for (I32 i = 1; i <= nn; ++i)
                if (DZ(i, k) >= 0.0) DZ(i, k) *= f;
        } else {
            // The erosion needed to feed the deposit and the outflow. With A = 2, B = 1, D = 4 and
            // E = -5, Q is 3 and the erosion is scaled by 0.6. The balance then closes: 2 - 1 + 3
            // = 4.
            const double Q = D - A + B;
            if (Q == 0.0 || E == 0.0) continue;
            const double f = std::fabs(Q / E);
            for (I32 i = 1; i <= nn; ++i)
                if (DZ(i, k) < 0.0) DZ(i, k) *= f;
        }
    }
}

// The bedload change within the erosion limit (supply nodes keep their bed)
// laid onto the bed.
void applyBedloadChange(ModelArrays& m, const BedloadFields& q, const BedStep& s, I32 nn, I32 ngrain)
{
    solver::FArray<double, 2>& DZ = s.DZ;
    // Erosion limit.
    for (I32 i = 1; i <= nn; ++i) {
        if (!isWet(m, i)) continue;
        // Both values are negative for erosion, so the larger one is the smaller loss. This
        // follows the balancing, which knows nothing of the store.
        for (I32 k = 1; k <= ngrain; ++k) DZ(i, k) = std::max(DZ(i, k), m.GRAIN_STORE(i, k));
    }
    // Supply nodes keep their bed.
    for (I32 i = 1; i <= nn; ++i) {
        if (q.SUPPLY_FLAG(i) != 1) continue;
        s.STEP(i) = 0.0;
        // Has to come before the loop below, which adds DZ to the bed and to the running sum.
        for (I32 k = 1; k <= ngrain; ++k) DZ(i, k) = 0.0;
    }
    // Bedload update.
    for (I32 i = 1; i <= nn; ++i) {
        if (!isWet(m, i)) continue;
        for (I32 k = 1; k <= ngrain; ++k) {
            // Tiny values are removed before the sums are formed, so that DZ, DZ_SUM and STEP take
            // in the same number.
            DZ(i, k) = cut(DZ(i, k));
            s.DZ_SUM(i, k) += DZ(i, k);
            s.STEP(i) += DZ(i, k);
        }
        m.BED_CHANGE(i) = cut(m.BED_CHANGE(i) + s.STEP(i));
        m.BED_ELEV(i) += s.STEP(i);
    }
}

// Suspended exchange: entrainment, the suspended boundary values at supply
// nodes, and the settled or entrained bed change.
void suspendedExchange(const Dimensions& d, ModelArrays& m, SedimentWork& w, const BedStep& s,
                       const GlobalConditions& gc, const Constants& c, I32 nn, I32 ngrain)
{
    BedloadFields& q = w.load;
    EntrainmentFields& x = w.exchange;
    // Must come first, because it refills the two print arrays that the boundary loops below read
    // and change.
    SUS_ENTRAINMENT(d, m, w.shear, q, x, gc, c);
    for (I32 g = 1; g <= d.NBOUND; ++g) {
        if (m.BND_SUS_TYPE(g) != 0) continue;
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
            const I32 n = m.BND_NODES(g, j);
            if (q.SUPPLY_FLAG(n) != 1) continue;
            // At supply nodes the deposit is set equal to the erosion. SUS_DZ_CLASS has already
            // been computed, so the bed change is not affected, but the boundary value below is
            // taken from this figure.
            for (I32 k = 1; k <= ngrain; ++k) m.PRINT_BEDLOAD_A20(n, k) = m.PRINT_BEDLOAD_A19(n, k);
        }
        if (!gc.knownReferenceProfile()) continue;
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j) {
            const I32 n = m.BND_NODES(g, j);
            for (I32 k = 1; k <= gc.NSUS_CLASS; ++k) {
                m.SUS_BND(g, j, k) = 0.0;
                // The limit matches kSuspensionRatio in Entrainment.cpp, and the two must stay
                // equal for boundary and interior nodes to agree on which classes are suspended.
                // Other nodes keep the zero set above.
                if (!isActive(m, n) || !(m.SEDIMENT_TRANSPORT_A78(n, k) > widen(1.08f))) continue;
                double R = 0.0;
                if (suspendedProfileFactor(gc.ICAS_00, m.USTAR(n), w.shear.NEAR_BED_SPEED(n), m.FALL_VEL_BY_KARMAN(k),
                                           R, c)) {
                    // Multiplying by the profile factor leads from the reference level up to the
                    // bottom layer. If the factor cannot be formed, as with no near-bed speed in
                    // profile 0, the value stays 0.
                    m.SUS_BND(g, j, k) = std::max(0.0, m.PRINT_BEDLOAD_A20(n, k) * R);
                }
            }
        }
    }
    for (I32 i = 1; i <= nn; ++i) {
        if (!isWet(m, i)) continue;
        double sum = 0.0;
        for (I32 k = 1; k <= ngrain; ++k) {
            // DZ already holds the bedload part, and gradeBedLayers later reads the total from it.
            s.DZ(i, k) += x.SUS_DZ_CLASS(i, k);
            s.DZ_SUM(i, k) += x.SUS_DZ_CLASS(i, k);
            sum += x.SUS_DZ_CLASS(i, k);
        }
        s.SUS_STEP(i) = sum;
        s.STEP(i) += sum;
        m.SUS_BED_CHANGE(i) += sum;
        changeBed(m, i, sum);
    }
    // Run after the bed has moved, since the single-class path reads BED_CHANGE. The collapse
    // stage then starts from the reduced store.
    erodibleAfter(d, m, gc, x.SUS_DZ_CLASS);
}

// Slope collapse between wet nodes.
void wetSlopeCollapse(const Dimensions& d, ModelArrays& m, CollapseFields& col, const BedStep& s,
                      const GlobalConditions& gc, const Constants& c, I32 nn, I32 ngrain)
{
    // The dimensionless shear is us^2 / (d S_S GRAVITY), with the first diameter for one class and
    // the mean for several. Inactive nodes keep the 0 set by clearStepChanges. The bank collapse
    // later in the step uses the same values.
    for (I32 i = 1; i <= nn; ++i) {
        if (!isActive(m, i)) continue;
        const double us2 = m.USTAR(i) * m.USTAR(i);
        // A node without sediment in its exchange layer (mean diameter 0)
        // moves nothing: 0 instead of an infinite or undefined shear.
        if (ngrain == 1) {
            col.COLLAPSE_TAU(i) = us2 / gc.SGD_FIRST;
        } else if (m.MEAN_DIAM(i) > 0.0) {
            col.COLLAPSE_TAU(i) = us2 / (m.MEAN_DIAM(i) * gc.S_S * gc.GRAVITY);
        }
    }
    // Returns its result in DZ_COLL and leaves the bed alone, so the loop below has to apply it.
    WET_SLOPE_COLLAPSE(d, m, col, gc, c);
    for (I32 i = 1; i <= nn; ++i) {
        if (!isWet(m, i)) continue;
        double sum = 0.0;
        for (I32 k = 1; k <= ngrain; ++k) {
            col.DZ_COLL(i, k) = cut(col.DZ_COLL(i, k));
            s.DZ_SUM(i, k) += col.DZ_COLL(i, k);
            sum += col.DZ_COLL(i, k);
        }
        s.STEP(i) += sum;
        changeBed(m, i, sum);
    }
    erodibleAfter(d, m, gc, col.DZ_COLL);
}

// Graded bed: the bed layers take the step's deposit or erosion.
void gradeBedLayers(const Dimensions& d, ModelArrays& m, const BedStep& s, const GlobalConditions& gc, I32 nn,
                    I32 ngrain)
{
    for (I32 i = 1; i <= nn; ++i) {
        if (!isWet(m, i)) continue;
        // Negative means that erodible sediment remains above the fixed level. Otherwise the
        // layers are emptied, which makes the next mean diameter 0.
        if (m.MOVABLE_DEPTH(i) - m.BED_CHANGE(i) < 0.0) {
            if (s.STEP(i) >= 0.0) {
                BED_LAYERS_DEPOSIT(d, m, gc, i, s.STEP, s.DZ);
            } else {
                BED_LAYERS_ERODE(d, m, gc, i, s.STEP, s.DZ);
            }
        } else {
            for (I32 l = 1; l <= d.NBED_SED; ++l) {
                m.BED_LAYER_THICK(i, l) = 0.0;
                for (I32 k = 1; k <= ngrain; ++k) m.BED_FRACTION(i, k, l) = 0.0;
            }
        }
    }
}

// The bottom layer takes the bed change at the same water level and keeps
// its discharge per width; then the layer levels and heights above the bed.
void followBedWithLayers(ModelArrays& m, const SedimentWork& w, const solver::FArray<double, 1>& STEP,
                         const Constants& c, I32 nn, I32 nlayer)
{
    for (I32 i = 1; i <= nn; ++i) {
        if (!isActive(m, i)) continue;
        const I32 b = bottomLayer(m, i);
        // The water level stays put, so a rise of the bed thins the layer. A deposit of 0.1 under
        // a thickness of 1.0 leaves 0.9, and the velocities grow by 1.0 / 0.9 to keep the
        // discharge. HSURF_MIN limits the thinning and keeps the divisor away from zero when it is
        // positive.
        const double t = std::max(c.HSURF_MIN, m.LAYER_THICK(i, b) - STEP(i));
        m.LAYER_THICK(i, b) = t;
        m.H_SURF(i) = m.LAYER_THICK(i, 1);
        m.U_VEL(i, b) *= w.HB0(i) / t;
        m.V_VEL(i, b) *= w.HB0(i) / t;
    }
    // Layer levels and heights above the bed.
    for (I32 i = 1; i <= nn; ++i) {
        for (I32 k = 1; k <= nlayer; ++k) m.Z_BOT(i, k) = m.COLUMN_HEIGHT(i, k) = 0.0;
        // Built upward from the bed, which must already hold its new level.
        m.Z_BOT(i, nlayer) = m.BED_ELEV(i);
        m.COLUMN_HEIGHT(i, nlayer) = m.LAYER_THICK(i, nlayer);
        for (I32 k = nlayer - 1; k >= 1; --k) {
            // Z_BOT adds the thickness of the layer below and COLUMN_HEIGHT that of the layer
            // itself. For a bed at 2 and thicknesses 0.5, 1, 1 from the top, Z_BOT is 4, 3, 2 and
            // COLUMN_HEIGHT 2.5, 2, 1. Negative thicknesses count as zero.
            m.Z_BOT(i, k) = m.Z_BOT(i, k + 1) + std::max(0.0, m.LAYER_THICK(i, k + 1));
            m.COLUMN_HEIGHT(i, k) = m.COLUMN_HEIGHT(i, k + 1) + std::max(0.0, m.LAYER_THICK(i, k));
        }
    }
}

} // namespace

// Runs one bed step. The order matters throughout: a stage takes its limits from the store, the
// bed and the fractions that the stages before it have updated.
void SEDIMENT_TRANSPORT(const Dimensions& d, const Grid& grid, ModelArrays& m, SedimentWork& w,
                        const GlobalConditions& gc, const Constants& c)
{
    const I32 nn = d.NNODE_SED, ngrain = gc.NGRAIN, nlayer = d.NLAYER;
    // Binds the four result arrays once, so that the stages below add to the same storage. The
    // order must follow the members of BedStep.
    const BedStep s{m.SEDIMENT_TRANSPORT_A63, m.INIT_SCALARS_A98, m.INIT_SCALARS_A95, m.INIT_SCALARS_A96};
    BedloadFields& q = w.load;

    // 1, 2. Clear the step's changes; the bottom layers on entry.
    clearStepChanges(m, w, s, nn, ngrain);
    // Erodible amounts.
    erodibleFromBed(d, m, gc);
    // 4, 5. Supply nodes.
    markSupplyNodes(d, m, q);
    // Bed shear, bedload rates, bedload change.
    BED_SHEAR(d, grid, m, w.shear, gc, c);
    // Cleared so that no rate of the previous bed step can remain at a node that the calls below
    // might pass over.
    q.QB_CLASS_X.fill(0.0);
    q.QB_CLASS_Y.fill(0.0);
    BEDLOAD_RATES(d, m, w.shear, q, gc);
    BEDLOAD_VECTORS(d, m, q, gc);

    // The boundary volumes are needed for the balance, and the balanced change is then limited and
    // applied. These three calls cannot be swapped.
    boundaryBedload(d, m, w, gc, ngrain);
    balanceBedloadVolumes(m, w, s.DZ, nn, ngrain);
    applyBedloadChange(m, q, s, nn, ngrain);
    // Erodible update.
    erodibleAfter(d, m, gc, s.DZ);

    if (gc.suspendedLoad()) suspendedExchange(d, m, w, s, gc, c, nn, ngrain);
    if (gc.slopeCollapse()) wetSlopeCollapse(d, m, w.collapse, s, gc, c, nn, ngrain);
    if (ngrain >= 2) gradeBedLayers(d, m, s, gc, nn, ngrain);
    // Bank collapse.
    if (gc.slopeCollapse()) BANK_SLOPE_COLLAPSE(d, m, w.collapse, gc, c);
    // Mean diameter.
    meanDiameter(d, m, gc);

    // Follows the bed changes because it reads the new bed level, the total STEP and the thickness
    // saved at the start.
    followBedWithLayers(m, w, s.STEP, c, nn, nlayer);
    // Thresholds of the new exchange layer.
    if (gc.hidingEffect()) CRIT_SHEAR_EGIAZAROFF(d, m, gc, c);
}

// With an interval of 10, the first nine calls only advance the counter and the tenth moves the
// bed for the whole interval, which BED_DT already covers. The counter then returns to 0. The
// suspended load is stepped in each call, after the bed when both fall together.
void sedimentTimeStep(const Dimensions& d, const Grid& grid, ModelArrays& m, SedimentWork& w, GlobalConditions& gc,
                      const Constants& c, const SuspendedOptions& o)
{
    const I32 n = d.NNODE_SED;
    gc.SED_STEP_COUNT += 1;
    for (I32 i = 1; i <= n; ++i)
        m.COLUMN_HEIGHT(i, 1) = d.NLAYER == 1 ? m.H_SURF(i) : m.COLUMN_HEIGHT(i, 2) + m.H_SURF(i);
    if (gc.SED_STEP_COUNT == gc.SED_STEP_INTERVAL) {
        if (gc.slopeCollapse()) {
            for (I32 i = 1; i <= n; ++i) {
                // The highest water and the dry marks are brought up to date first, because
                // BANK_SLOPE_COLLAPSE reads both.
                m.SURF_THICK_MAX(i) = std::max(m.SURF_THICK_MAX(i), m.H_SURF(i));
                if (m.H_SURF(i) != 0.0 && m.DRY_MARK(i) == 1) m.DRY_MARK(i) = 0;
            }
        }
        SEDIMENT_TRANSPORT(d, grid, m, w, gc, c);
        if (gc.slopeCollapse()) {
            // Reset only after the bed step has used it, so that the next interval starts a new
            // maximum.
            for (I32 i = 1; i <= n; ++i) m.SURF_THICK_MAX(i) = 0.0;
        }
        gc.SED_STEP_COUNT = 0;
    }
    if (gc.suspendedLoad()) suspendedStep(d, m, w.suspended, gc, o);
}

} // namespace layerflow
