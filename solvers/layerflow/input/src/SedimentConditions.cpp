/*
 * Reads the sediment settings, initial bed composition and boundary conditions into the model
 * arrays and global conditions, and derives the values of each grain class from them.
 * READ_SEDIMENT drives the helpers, which share one Reader holding the file access, the output
 * structures and the array capacities. The order of its steps is part of the logic: DDM must be
 * known before the fixed bed is set, the grain classes before their properties, and the settling
 * velocities before the suspended-load coefficients. Diameters arrive in millimetres and are in
 * metres once classProperties has run.
 */
#include "layerflow/input/SedimentConditions.h"

#include "ReaderUtil.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using Table1 = solver::FArray<double, 1>;
using Table2 = solver::FArray<double, 2>;

// Single-precision constants of the reader, widened.
const double kStaticFriction = widen(0.4f);
const double kKineticFriction = widen(0.7f);
const double kVerticalDefault = widen(1e-4f);
const double kVerticalGroupDefault = widen(0.001f);
// Compared with diameters that are already in metres, hence 0.02 m.
const double kSuspendedLimit = widen(0.02f);
const double kCoefW0S = widen(0.14f);
const double kTwoThirds = widen(2.0f / 3.0f);

const char* const kGrainMessage = "粒径分布データが正しく設定されていません";

// The largest "GRAIN_SIZE_EX" group count that passes.
constexpr I32 kGrainGroupsMax = 100000;

// Bundles what the helpers need for one run of READ_SEDIMENT. Apart from calc and the copied
// capacities it holds references, so it must not outlive the arguments it was built from.
struct Reader {
    CalcAccess calc;
    const Dimensions& d;
    ModelArrays& m;
    GlobalConditions& gc;
    const Constants& c;
    I32 NNODE_S, NELEM_S, NGRAIN_MAX, NBEDLAYER_MAX;

    Reader(int fid, int& ier, const Dimensions& dims, ModelArrays& arrays, GlobalConditions& g, const Constants& k)
        : calc(fid, ier), d(dims), m(arrays), gc(g), c(k), NNODE_S(dims.NNODE_SED), NELEM_S(dims.NELEM_SED),
          NGRAIN_MAX(dims.NGRAIN_SED), NBEDLAYER_MAX(dims.NBED_SED)
    {}

    // The preset is a by-value copy that the file access may overwrite, so a field of gc changes
    // when the caller assigns the result and not during the read.
    I32 integer(const char* key, I32 preset = 0)
    {
        calc.integer(key, preset);
        return preset;
    }
    double real(const char* key, double preset = 0.0)
    {
        calc.real(key, preset);
        return preset;
    }
};

// The three element arrays of suspended-sediment diffusion, elements
// 1 .. NELEM_S.
void fillDiffusion(Reader& r, double h, double v)
{
    for (I32 e = 1; e <= r.NELEM_S; ++e) {
        r.m.SUS_DIFF_H(e) = h;
        r.m.SUS_DIFF_H2(e) = h;
        r.m.SUS_DIFF_V(e) = v;
    }
}

// Suspended-sediment options and the domain-wide diffusion values.
void suspendedOptions(Reader& r)
{
    GlobalConditions& gc = r.gc;
    const I32 iees = r.integer("IEES_00", gc.IEES_00);
    const I32 icas = r.integer("ICAS_00", gc.ICAS_00);
    gc.ITYPE_SUS = r.integer("ITYPE_SUS", gc.ITYPE_SUS);
    gc.DTYPE_SUS = r.integer("DTYPE_SUS", gc.DTYPE_SUS);
    gc.WWW_PAR = r.integer("WWW_PAR", gc.WWW_PAR);
    gc.IEES_00 = iees;
    gc.ICAS_00 = icas;
    // The vertical form 3 runs the Richardson diffusivity on DENSITY, which
    // has one row without the density model.
    if (gc.suspendedVertical().richardson() && !gc.densityModel()) {
        stopWith({" Key \"DTYPE_SUS\" is 3: the vertical diffusion of suspended sediment by the Richardson number "
                  "needs the density model (\"ICON_06\" = 1)."});
    }
    requireExtent(r.m.SUS_DIFF_H, "SUS_DIFF_H", 1, r.NELEM_S);
    requireExtent(r.m.SUS_DIFF_H2, "SUS_DIFF_H2", 1, r.NELEM_S);
    requireExtent(r.m.SUS_DIFF_V, "SUS_DIFF_V", 1, r.NELEM_S);
    // Evaluated where it is called, after the horizontal key has been read. Outside the
    // uniform-ratio case the vertical key is not read and the value is 1e-4.
    auto vertical = [&] { return gc.suspendedUniformRatio() ? r.real("DFC_RAT_V") : kVerticalDefault; };
    if (gc.suspendedHorizontal().uniformCoefficients()) {
        const double h = r.real("DFC_SUS", 1.0);
        fillDiffusion(r, h, vertical());
    } else if (gc.suspendedHorizontal().uniformRatios()) {
        const double h = r.real("DFC_RAT_H");
        fillDiffusion(r, h, vertical());
    } else {
        // Domain-wide values for the remaining forms. READ_SEDIMENT later lets diffusionGroups
        // replace them when the coefficients are given by groups.
        fillDiffusion(r, 1.0, kVerticalDefault);
    }
    if (gc.erosionRateEntrainment()) {
        gc.IEES_ALF = r.real("IEES_ALF", gc.IEES_ALF);
        gc.IEES_RWC = r.real("IEES_RWC", gc.IEES_RWC);
    }
}

// Diffusion values by the element groups of "DIFF_CO_SUS".
void diffusionGroups(Reader& r)
{
    const char* type = "DIFF_CO_SUS";
    I32 n = 0;
    r.calc.complexCount(type, n);
    n = std::max(n, 0);
    // The arrays keep one entry even without groups, so they are not empty when n is 0.
    Table1 h(std::max(n, 1)), v(std::max(n, 1));
    for (I32 j = 1; j <= n; ++j) {
        // Reset for each group, so a form does not carry over from the group before. With a form
        // other than 1 or 2 no value is read for the group.
        I32 form = 0;
        r.calc.complexInteger(type, j, "DIFF_SUS_PARA", form);
        if (form == 1) {
            r.calc.complexReal(type, j, "DIFF_SUS_H", h(j));
            r.calc.complexReal(type, j, "DIFF_SUS_V_P", v(j));
        } else if (form == 2) {
            r.calc.complexReal(type, j, "DIFF_SUS_H_P", h(j));
            r.calc.complexReal(type, j, "DIFF_SUS_V_P", v(j));
        }
    }
    const solver::FArray<I32, 1> group = attributeZones(r.calc, Attribute::Cell, type, r.NELEM_S, n, "group");
    for (I32 e = 1; e <= r.NELEM_S; ++e) {
        const I32 g = group(e);
        // A NaN counts as a value.
        if (h(g) != 0.0) {
            r.m.SUS_DIFF_H(e) = h(g);
            r.m.SUS_DIFF_H2(e) = h(g);
            r.m.SUS_DIFF_V(e) = v(g);
        } else {
            // A horizontal value of 0 sets aside the vertical value of the group as well: h = 0
            // and v = 0.5 give 1, 1 and 0.001.
            r.m.SUS_DIFF_H(e) = 1.0;
            r.m.SUS_DIFF_H2(e) = 1.0;
            r.m.SUS_DIFF_V(e) = kVerticalGroupDefault;
        }
    }
}

// The level of the non-erodible bed below the surface and its type, nodes
// 1 .. NNODE_S; without fixed-bed groups every node has the limit
// -20 DDM and type 0.
void fixedBed(Reader& r, bool groups)
{
    // The deepest level allowed, negative because it is measured down from the surface. With DDM =
    // 0.25 it is -5, so DDM must have its final value before this call.
    const double limit = -(20.0 * r.gc.DDM);
    requireExtent(r.m.MOVABLE_DEPTH, "MOVABLE_DEPTH", 1, r.NNODE_S);
    requireExtent(r.m.FIXED_BED_TYPE, "FIXED_BED_TYPE", 1, r.NNODE_S);
    if (!groups) {
        for (I32 k = 1; k <= r.NNODE_S; ++k) {
            r.m.MOVABLE_DEPTH(k) = limit;
            r.m.FIXED_BED_TYPE(k) = 0;
        }
        r.gc.NFIXED_BED_NODES = 0;
        return;
    }
    const char* type = "IBF_COD";
    I32 n = 0;
    r.calc.complexCount(type, n);
    n = std::max(n, 0);
    solver::FArray<I32, 1> t(std::max(n, 1));
    Table1 p(std::max(n, 1)), z(std::max(n, 1));
    for (I32 j = 1; j <= n; ++j) {
        r.calc.complexInteger(type, j, "IBF_TYP", t(j));
        if (t(j) == 1) r.calc.complexReal(type, j, "BLDPT", p(j));
        if (t(j) == 2) r.calc.complexReal(type, j, "BLHIT", z(j));
    }
    const solver::FArray<I32, 1> group = attributeZones(r.calc, Attribute::Node, type, r.NNODE_S, n, "group");
    I32 fixed = 0;
    for (I32 k = 1; k <= r.NNODE_S; ++k) {
        const I32 g = group(k);
        r.m.FIXED_BED_TYPE(k) = t(g);
        double v = limit;
        // Type 1 gives the level relative to the surface: -2 is kept, and a positive entry is cut
        // to 0.
        if (t(g) == 1) v = std::min(0.0, p(g));
        // Type 2 gives an absolute elevation: 10 under a bed at 12 becomes -2, and a level above
        // the bed becomes 0. BED_ELEV must therefore be filled beforehand.
        if (t(g) == 2) v = std::min(0.0, z(g) - r.m.BED_ELEV(k));
        if (t(g) == 3) v = 0.0;
        // Limits the depth from below: with DDM = 0.25, a level of -8 is stored as -5.
        r.m.MOVABLE_DEPTH(k) = std::max(v, limit);
        // Nodes of another type take the limit as their level and are not counted as fixed.
        if (t(g) >= 1 && t(g) <= 3) ++fixed;
    }
    r.gc.NFIXED_BED_NODES = fixed;
}

// One kind of grain-size distribution: its groups "GRAIN_SIZE_<kind>", the
// cumulative percentages into `cumulative` (column = rank of the group),
// the class shares into bed layer `layer` of every node. The exchange
// kind also gives the class diameters.
void distributions(Reader& r, const std::string& kind, I32 layer, Table2& cumulative)
{
    const std::string type = "GRAIN_SIZE_" + kind;
    const bool exchange = kind == "EX";
    I32 n = 0;
    r.calc.complexCount(type, n);
    // The exchange kind is required, as it supplies the diameters; the other kinds may have no
    // groups.
    if (exchange && (n < 1 || n > kGrainGroupsMax)) stopWith({kGrainMessage});
    n = std::max(n, 0);
    requireExtent(r.m.BED_FRACTION, "BED_FRACTION", 3, layer);
    solver::FArray<I32, 1> sequence(std::max(n, 1));
    I32 rank = 0;
    for (I32 j = 1; j <= n; ++j) {
        I32 carries = 0;
        r.calc.complexInteger(type, j, "IG_PRT_" + kind, carries);
        // Groups without a table are skipped and get no rank. Flags 0, 1, 0, 1 give group 2 rank 1
        // and group 4 rank 2, so the columns of cumulative are filled without gaps.
        if (carries != 1) continue;
        // Both capacity checks come before the rank is taken, because rank and class index the
        // columns and rows of cumulative below.
        if (rank + 1 > r.NBEDLAYER_MAX) {
            stopWith({" Condition \"" + type + "\": group" + iw(j, 7) + " is distribution" + iw(rank + 1, 7) +
                      " of its kind; at most" + iw(r.NBEDLAYER_MAX, 4) + " distributions of one kind are held."});
        }
        I32 rows = r.gc.NGRAIN;
        const std::string table = "IGS_CORD_" + kind;
        r.calc.complexFunctionalSize(type, j, table, rows);
        if (rows > r.NGRAIN_MAX) {
            stopWith({" Condition \"" + type + "\": group" + iw(j, 7) + ": table \"" + table + "\" has" + iw(rows, 7) +
                      " rows; at most" + iw(r.NGRAIN_MAX, 7) + " grain classes are held."});
        }
        rank = rank + 1;
        sequence(j) = rank;
        r.gc.NGRAIN = rows;
        const I32 classes = std::max(rows, 0);
        const std::vector<double> diam = r.calc.complexColumn(type, j, table, "DPAI_01_" + kind, classes);
        const std::vector<double> pct = r.calc.complexColumn(type, j, table, "PCT_01_" + kind, classes);
        for (I32 i = 1; i <= classes; ++i) {
            // Diameters are stored as read, in millimetres; classProperties converts them later.
            if (exchange) r.m.GRAIN_DIAM(i) = diam[static_cast<std::size_t>(i - 1)];
            cumulative(i, rank) = pct[static_cast<std::size_t>(i - 1)];
        }
    }
    const solver::FArray<I32, 1> group = attributeZones(r.calc, Attribute::Node, type.c_str(), r.NNODE_S, n, "group");
    const I32 ngrain = std::max(r.gc.NGRAIN, 0);
    Table2 share(r.NGRAIN_MAX, r.NBEDLAYER_MAX);
    for (I32 k = 1; k <= rank; ++k) {
        // The share of a class is the step from the class before it: cumulative values 10, 45, 100
        // give shares 10, 35, 55. The table has to list its classes in the order of accumulation.
        for (I32 i = 1; i <= ngrain; ++i)
            share(i, k) = i == 1 ? cumulative(1, k) : cumulative(i, k) - cumulative(i - 1, k);
    }
    for (I32 k = 1; k <= r.NNODE_S; ++k) {
        const I32 s = sequence(group(k));
        // A node whose group has no rank gets share 0 in each class.
        for (I32 i = 1; i <= ngrain; ++i) r.m.BED_FRACTION(k, i, layer) = s != 0 ? share(i, s) : 0.0;
    }
}

// The bed-material supply of the boundary groups ("IPON_BED").
void bedSupply(Reader& r)
{
    GlobalConditions& gc = r.gc;
    requireExtent(r.m.BND_SUPPLY_RATIO, "BND_SUPPLY_RATIO", 1, gc.NBOUND);
    // The first pass sizes the supply tables as if every boundary group supplied sediment,
    // counting negative node counts as 0. The sum is kept in 64 bits so that it cannot wrap before
    // the extent checks.
    std::int64_t total = 0;
    for (I32 b = 1; b <= gc.NBOUND; ++b) {
        requireExtent(r.m.BND_NODES, "BND_NODES", 2, r.m.BND_NNODE(b));
        total += std::max(r.m.BND_NNODE(b), 0);
    }
    requireExtent(r.m.SUPPLY_NODES, "SUPPLY_NODES", 1, total);
    requireExtent(r.m.BED_BND_RATIO, "BED_BND_RATIO", 1, total);
    gc.NSUPPLY_NODES = 0;
    for (I32 b = 1; b <= gc.NBOUND; ++b) {
        I32 kind = 0;
        r.calc.bcInteger("IPON_PARM", b, "IPON_BED", kind);
        // Set before the kind is tested, so groups without a supply condition hold 100 as well.
        r.m.BND_SUPPLY_RATIO(b) = 100.0;
        if (kind != 1) continue;
        r.calc.bcReal("IPON_PARM", b, "RATIO_ES", r.m.BND_SUPPLY_RATIO(b));
        const I32 count = r.m.BND_NNODE(b);
        for (I32 k = 1; k <= count; ++k) {
            // NSUPPLY_NODES is the offset of the current group in the joined list: supplying
            // groups of 3 and 2 nodes fill entries 1 to 3 and 4 to 5.
            r.m.SUPPLY_NODES(gc.NSUPPLY_NODES + k) = r.m.BND_NODES(b, k);
            r.m.BED_BND_RATIO(gc.NSUPPLY_NODES + k) = r.m.BND_SUPPLY_RATIO(b);
        }
        // Raised after the loop, since the loop uses the old value as its offset; a negative count
        // must not move it back.
        if (count >= 1) gc.NSUPPLY_NODES += count;
    }
}

// Diameters in metres and the per-class values with the settling velocity.
void classProperties(Reader& r)
{
    // S_S is the specific gravity less 1, as SED_SPECIFIC_GRAVITY = 1 + S_S shows, so sg is the
    // submerged gravity term.
    const double sg = r.gc.S_S * r.gc.GRAVITY;
    const double nu = r.c.KIN_VISCOSITY;
    for (I32 i = 1; i <= r.gc.NGRAIN; ++i) {
        // Overwrites millimetres with metres, 0.5 becoming 0.0005, so this function must run once
        // per read. The formulas below divide by d and need a diameter other than 0.
        const double d = r.m.GRAIN_DIAM(i) / 1000.0;
        r.m.GRAIN_DIAM(i) = d;
        r.m.GRAIN_INV2D(i) = 1.0 / (2.0 * d);
        r.m.GRAIN_SGD(i) = sg * d;
        r.m.GRAIN_SQRT_SGD3(i) = std::sqrt(sg * d * d * d);
        if (r.gc.stokesSettling()) {
            // Stokes' law: with sg = 16.17, d = 0.0001 and nu = 1e-6 the velocity is about 0.009
            // m/s.
            r.m.FALL_VELOCITY(i) = sg * d * d / (18.0 * nu);
        } else {
            // Rubey's formula: with sg = 16.17, d = 0.001 and nu = 1e-6, q is about 0.0022 and the
            // velocity about 0.098 m/s.
            const double q = 36.0 * nu * nu / (sg * d * d * d);
            r.m.FALL_VELOCITY(i) = (std::sqrt(kTwoThirds + q) - std::sqrt(q)) * std::sqrt(sg * d);
        }
    }
}

// The suspended-sediment conditions of the boundary groups ("IPON_SUS").
void suspendedBoundaries(Reader& r)
{
    GlobalConditions& gc = r.gc;
    for (I32 b = 1; b <= gc.NBOUND; ++b) {
        // Cleared for each kind of boundary, so that a table with fewer rows than classes leaves
        // the remaining classes at 0.
        for (I32 i = 1; i <= gc.NGRAIN; ++i) r.m.BND_SUS_CONC(b, i) = 0.0;
        r.calc.bcInteger("IPON_PARM", b, "IPON_SUS", r.m.BND_SUS_TYPE(b));
        const I32 kind = r.m.BND_SUS_TYPE(b);
        if (kind == 1) {
            I32 rows = 0;
            r.calc.bcFunctionalSize("IPON_PARM", b, "VVS_ES", rows);
            if (rows > r.NGRAIN_MAX) {
                stopWith({" Boundary group" + iw(b, 5) + ": table \"VVS_ES\" has" + iw(rows, 7) + " rows; at most" +
                          iw(r.NGRAIN_MAX, 7) + " grain classes are held."});
            }
            rows = std::max(rows, 0);
            r.calc.bcColumn("IPON_PARM", b, "VVS_ES", "VVS_ID", rows);
            const std::vector<double> conc = r.calc.bcColumn("IPON_PARM", b, "VVS_ES", "VSS_ES", rows);
            // Concentrations are assigned by position: row k fills class k.
            for (I32 k = 1; k <= rows; ++k) r.m.BND_SUS_CONC(b, k) = conc[static_cast<std::size_t>(k - 1)];
        } else if (kind == 2) {
            r.calc.bcReal("IPON_PARM", b, "QPS_SS", r.m.BND_QPS_SS(b));
            r.calc.bcInteger("IPON_PARM", b, "IQS_SS", r.m.BND_IQS_SS(b));
        } else if (kind == 3) {
            I32 other = r.m.BND_LINN_ES(b);
            r.calc.bcInteger("IPON_PARM", b, "LINN_ES", other);
            // The check runs on a local copy, so a number read here reaches BND_LINN_ES after it
            // is known to lie in 1 .. NBOUND.
            if (other < 1 || other > gc.NBOUND) {
                stopWith({" Boundary group" + iw(b, 5) + ": \"LINN_ES\" is" + iw(other, 12) +
                          "; it must name a boundary group, 1 .." + iw(gc.NBOUND, 5) + "."});
            }
            r.m.BND_LINN_ES(b) = other;
            r.calc.bcReal("IPON_PARM", b, "RATIO_SS", r.m.SUS_BND_RATIO(b));
        }
    }
}

} // namespace

void READ_SEDIMENT(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc, const Constants& c)
{
    Reader r(fid, ier, d, m, gc, c);
    // Taken from gc on entry, so the choice of suspended load must have been made before this
    // reader is called.
    const bool suspended = gc.suspendedLoad();

    gc.IFCS_00 = r.integer("IFCS_00", gc.IFCS_00);
    const I32 IBF_00 = r.integer("IBF_00");
    // Cleared before the options are read: without suspended load the later test for diffusion
    // groups works on 0 and not on an earlier setting.
    gc.ITYPE_SUS = 0;

    if (suspended) suspendedOptions(r);

    gc.NGRAIN = 1;
    gc.SUS_INIT_CONC = 0.0;
    gc.ISDM = 0;
    gc.IBK_00 = 0;
    gc.I_TAU = 0;

    gc.SNS_PAR = r.integer("SNS_PAR", gc.SNS_PAR);
    if (gc.secondaryFlow()) gc.SNS = r.real("SNS", gc.SNS);
    gc.S_S = r.real("S_S", gc.S_S);
    gc.RAMDA = r.real("RAMDA", gc.RAMDA);

    gc.STATIC_FRICTION = kStaticFriction;
    gc.KINETIC_FRICTION = kKineticFriction;
    // DDM is replaced from the file when IDP_00 is not 0; otherwise 0.25 stands and the fixed-bed
    // limit is -5.
    gc.DDM = 0.25;
    gc.BED_ACCEL_FACTOR = 1.0;

    const I32 IDP_00 = r.integer("IDP_00");
    Table2 cumulative(r.NGRAIN_MAX, r.NBEDLAYER_MAX);
    requireExtent(m.BED_FRACTION, "BED_FRACTION", 1, r.NNODE_S);
    if (IDP_00 != 0) {
        for (I32 i = 1; i <= r.NGRAIN_MAX; ++i) m.GRAIN_DIAM(i) = 0.0;
        gc.I_TAU = r.integer("I_TAU", gc.I_TAU);
        gc.DDM = r.real("DDM", gc.DDM);
        gc.ISDM = r.integer("ISDM", gc.ISDM);
    } else {
        // Uniform bed: one class whose diameter comes from "PCT_00" and which makes up 100 percent
        // of layer 1.
        m.GRAIN_DIAM(1) = r.real("PCT_00");
        gc.NGRAIN = 1;
        for (I32 n = 1; n <= r.NNODE_S; ++n) m.BED_FRACTION(n, 1, 1) = 100.0;
    }

    gc.IBK_00 = r.integer("IBK_00", gc.IBK_00);

    requireExtent(m.BED_ANGLE, "BED_ANGLE", 1, r.NNODE_S);
    requireExtent(m.EROSION_ANGLE, "EROSION_ANGLE", 1, r.NNODE_S);
    // Zeroed first, so a node that the two reads below leave untouched has an angle of 0.
    for (I32 n = 1; n <= r.NNODE_S; ++n) {
        m.BED_ANGLE(n) = 0.0;
        m.EROSION_ANGLE(n) = 0.0;
    }
    r.calc.nodeReals("REP_ANGLE", m.BED_ANGLE.data(), r.NNODE_S);
    r.calc.nodeReals("ERO_ANGLE", m.EROSION_ANGLE.data(), r.NNODE_S);

    if (gc.suspendedHorizontal().byGroups()) diffusionGroups(r);

    // Placed after DDM is settled, because the depth limit is computed from it.
    fixedBed(r, IBF_00 == 1);

    if (IDP_00 == 1) {
        distributions(r, "EX", 1, cumulative);
        if (gc.separateBedDistributions()) {
            // The cumulative tables of the other two kinds are working storage; their results
            // remain as layers 2 and 3 of BED_FRACTION.
            Table2 transition(r.NGRAIN_MAX, r.NBEDLAYER_MAX), substrate(r.NGRAIN_MAX, r.NBEDLAYER_MAX);
            distributions(r, "TR", 2, transition);
            distributions(r, "SB", 3, substrate);
        } else {
            // Without separate distributions, layers 2 and 3 start with the composition of layer
            // 1, which must be filled by then.
            requireExtent(m.BED_FRACTION, "BED_FRACTION", 3, 3);
            for (I32 n = 1; n <= r.NNODE_S; ++n) {
                for (I32 i = 1; i <= gc.NGRAIN; ++i) {
                    m.BED_FRACTION(n, i, 2) = m.BED_FRACTION(n, i, 1);
                    m.BED_FRACTION(n, i, 3) = m.BED_FRACTION(n, i, 1);
                }
            }
        }
    }

    bedSupply(r);
    // Needs the final class count and the diameters in millimetres, so it follows the
    // distributions.
    classProperties(r);

    requireExtent(m.SUPPLY_NODE_FLAG, "SUPPLY_NODE_FLAG", 1, r.NNODE_S);
    for (I32 k = 1; k <= r.NNODE_S; ++k) m.SUPPLY_NODE_FLAG(k) = 0;
    for (I32 j = 1; j <= gc.NSUPPLY_NODES; ++j) {
        const I32 node = m.SUPPLY_NODES(j);
        // Node numbers beyond the sediment nodes are passed over. A node shared by two boundary
        // groups appears twice in the list but is flagged once.
        if (node >= 1 && node <= r.NNODE_S) m.SUPPLY_NODE_FLAG(node) = 1;
    }

    // Decided here because the class count is final once the distributions have been read.
    if (gc.NGRAIN == 1) gc.I_TAU = 0;

    if (suspended) {
        // S_S = 1.65 gives 2.65. It is set before the class loop below, which divides by it.
        gc.SED_SPECIFIC_GRAVITY = 1.0 + gc.S_S;
        suspendedBoundaries(r);
        gc.NSUS_CLASS = 0;
        for (I32 i = 1; i <= gc.NGRAIN; ++i) {
            // The comparison is strict and made in metres, so a class of exactly the limit is not
            // counted.
            if (m.GRAIN_DIAM(i) < kSuspendedLimit) ++gc.NSUS_CLASS;
        }
        const double nu = c.KIN_VISCOSITY;
        for (I32 i = 1; i <= gc.NGRAIN; ++i) {
            const double w0 = m.FALL_VELOCITY(i);
            m.FALL_VEL_BY_KARMAN(i) = w0 / c.KARMAN;
            // The cube of the particle Reynolds number sqrt(sg d^3) / nu over the fifth power of
            // the settling velocity. Both inputs come from classProperties, and w0 must not be 0.
            m.GRAIN_RP3_BY_W5(i) = std::pow(m.GRAIN_SQRT_SGD3(i) / nu, 3) / std::pow(w0, 5);
            m.GRAIN_COEF_W0S(i) = kCoefW0S / (w0 * gc.SED_SPECIFIC_GRAVITY);
        }
    }
}

} // namespace layerflow
