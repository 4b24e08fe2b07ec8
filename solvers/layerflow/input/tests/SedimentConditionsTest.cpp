// READ_SEDIMENT on calculation files of a strip of 6 nodes and 4
// triangles: the presets, the non-erodible bed, the grain-size
// distributions of the three bed layers, the settling velocities against
// Stokes' law and Rubey's formula, the supply list, the suspended-sediment
// options and boundaries, and every refused input with its message.
#include "WaterQualityRun.h"

#include "layerflow/input/SedimentConditions.h"

#include <cmath>
#include <limits>

namespace {

using namespace lftest;
using layerflow::widen;

// These must agree with the grid that makeStripCase writes, because SedRun sizes its arrays from
// them while the node and cell attributes come from the file.
constexpr int kNodes = 6;
constexpr int kElems = 4;

// The tests fill this by position, so the order of the members matters: {1, 0, 1, 1} means
// suspended load on, density off, one grain class and one boundary group.
struct SedOptions {
    int suspended = 0; // ICON(12)
    int density = 1;   // ICON(6)
    int ngrainMax = 3;
    int nbound = 1;
};

// Holds everything READ_SEDIMENT reads and fills, with its own conditions instead of the shared
// ones, so that runs within one test do not influence each other.
struct SedRun {
    layerflow::GlobalConditions gc;
    layerflow::Constants k;
    layerflow::Dimensions d;
    layerflow::ModelArrays m;

    explicit SedRun(const SedOptions& o = {})
    {
        layerflow::setConstantsBlock(k);
        // The constant is a single-precision 9.8 widened to double, which differs from the double
        // 9.8; expected values must use the same form to match exactly.
        gc.GRAVITY = widen(9.8f);
        layerflow::SizingInputs in;
        in.NNODE = kNodes;
        in.NELEM = kElems;
        in.NLAYER = 1;
        // The switches are given twice, counted from 0 in the sizing inputs and from 1 in the
        // conditions, so ICON[5] and icon(6) are the same switch. The two must agree, or the
        // arrays would be sized for other options than the reader sees.
        in.ICON[5] = o.density;
        in.ICON[11] = o.suspended;
        in.ICON[12] = 1;
        in.NGRAIN_MAX = o.ngrainMax;
        layerflow::applySwitchCounts(d, in);
        // The boundary sizes are set by hand and must be in place before the arrays are allocated.
        // Four nodes per group is just enough for the largest group used here, nodes 3 to 6 in the
        // supply test.
        d.NBOUND = o.nbound;
        d.NBND_NODE_MAX = 4;
        gc.NNODE = kNodes;
        gc.NELEM = kElems;
        gc.NLAYER = 1;
        gc.NBOUND = o.nbound;
        gc.icon(6) = o.density;
        gc.icon(12) = o.suspended;
        gc.icon(13) = 1;
        layerflow::allocateModelArrays(m, d, false);
    }

    // Boundary group b with these nodes, in the model record.
    void group(int b, const std::vector<int>& nodes)
    {
        // This bypasses the file: the caller must stay within NBOUND groups and NBND_NODE_MAX
        // nodes, since nothing is checked here.
        m.BND_NNODE(b) = static_cast<int>(nodes.size());
        for (std::size_t j = 0; j < nodes.size(); ++j) m.BND_NODES(b, static_cast<int>(j) + 1) = nodes[j];
    }

    void read(const std::string& path)
    {
        OpenCase c(path);
        layerflow::READ_SEDIMENT(d, m, c.fid, c.ier, gc, k);
    }

    // Runs the same read as above for input that must end the run, and returns the text to compare
    // with the expected message.
    std::string stop(const std::string& path)
    {
        return WqRun::stop(path, [&](int fid, int& ier) { layerflow::READ_SEDIMENT(d, m, fid, ier, gc, k); });
    }
};

Scope grp(const std::string& type, int j) { return Scope::complex(type, j); }
Scope bc(int b) { return Scope::bc("IPON_PARM", b); }

// One group number per node, starting with node 1; the groups themselves count from 1.
void nodeGroups(CalcFile& f, const char* key, const std::vector<int>& g)
{
    f.writeGridAttribute(key, Location::Node, g);
}

// Group j of kind "EX", "TR" or "SB" carrying a distribution of these
// diameters (mm) and cumulative percentages.
void distribution(CalcFile& f, const std::string& kind, int j, const std::vector<double>& diam,
                  const std::vector<double>& cumulative)
{
    const Scope s = grp("GRAIN_SIZE_" + kind, j);
    // The flag 1 announces the table; plainGroup writes 0 and no table, which leaves the nodes of
    // that group without any grain class.
    f.writeInteger(s, "IG_PRT_" + kind, 1);
    f.writeFunctional(s, "IGS_CORD_" + kind, {{"DPAI_01_" + kind, diam}, {"PCT_01_" + kind, cumulative}});
}

// A group of the kind without a distribution.
void plainGroup(CalcFile& f, const std::string& kind, int j)
{
    f.writeInteger(grp("GRAIN_SIZE_" + kind, j), "IG_PRT_" + kind, 0);
}

class SedimentConditions : public CaseTest {};

TEST_F(SedimentConditions, PresetsStandWhereKeysAreMissing)
{
    SedRun r;
    // A mark that no preset uses, so the check at the end can tell an untouched array from one
    // filled with a default.
    r.m.SUS_DIFF_H.fill(-7.0);
    // I_TAU, DDM and ISDM are read only with graded sediment.
    r.read(makeStripCase(3, [](CalcFile& f) {
        real(f, "PCT_00", 0.2);
        integer(f, "I_TAU", 1);
        real(f, "DDM", 0.5);
        integer(f, "ISDM", 1);
        real(f, "SNS", 3.0); // not read: SNS_PAR is missing
    }));
    const auto& gc = r.gc;
    EXPECT_EQ(gc.DDM, 0.25);
    EXPECT_EQ(gc.I_TAU, 0);
    EXPECT_EQ(gc.ISDM, 0);
    EXPECT_EQ(gc.IBK_00, 0);
    EXPECT_EQ(gc.SNS, 0.0);
    EXPECT_EQ(gc.S_S, 0.0);
    // This is the single-precision 0.4 widened to double, written out in digits; a plain 0.4 would
    // fail the exact comparison.
    EXPECT_EQ(gc.STATIC_FRICTION, 0.4000000059604645);
    EXPECT_EQ(gc.KINETIC_FRICTION, widen(0.7f));
    EXPECT_EQ(gc.BED_ACCEL_FACTOR, 1.0);
    EXPECT_EQ(gc.SUS_INIT_CONC, 0.0);
    EXPECT_EQ(gc.ITYPE_SUS, 0);
    EXPECT_EQ(gc.NGRAIN, 1);
    EXPECT_EQ(gc.NSUPPLY_NODES, 0);
    EXPECT_EQ(gc.NFIXED_BED_NODES, 0);
    // PCT_00 is in millimetres and the stored diameter in metres: 0.2 becomes 0.0002.
    EXPECT_DOUBLE_EQ(r.m.GRAIN_DIAM(1), 0.0002);
    for (int n = 1; n <= kNodes; ++n) {
        EXPECT_EQ(r.m.BED_FRACTION(n, 1, 1), 100.0);
        EXPECT_EQ(r.m.MOVABLE_DEPTH(n), -5.0);
        EXPECT_EQ(r.m.FIXED_BED_TYPE(n), 0);
        EXPECT_EQ(r.m.SUPPLY_NODE_FLAG(n), 0);
    }
    EXPECT_EQ(r.m.BND_SUPPLY_RATIO(1), 100.0);
    EXPECT_EQ(r.m.SUS_DIFF_H(1), -7.0); // suspended load off: not written
}

TEST_F(SedimentConditions, NonErodibleBedLevels)
{
    SedRun r;
    // The bed level has to be set before the read, because type 2 gives an absolute height from
    // which it is subtracted.
    for (int n = 1; n <= kNodes; ++n) r.m.BED_ELEV(n) = 1.0;
    r.read(makeStripCase(3, [](CalcFile& f) {
        integer(f, "IBF_00", 1);
        integer(f, "IDP_00", 2); // reads DDM without distributions
        real(f, "DDM", 0.25);
        const std::string t = "IBF_COD";
        f.writeInteger(grp(t, 1), "IBF_TYP", 1), f.writeReal(grp(t, 1), "BLDPT", -100.0);
        f.writeInteger(grp(t, 2), "IBF_TYP", 1), f.writeReal(grp(t, 2), "BLDPT", 0.5);
        f.writeInteger(grp(t, 3), "IBF_TYP", 2), f.writeReal(grp(t, 3), "BLHIT", 1.5);
        f.writeInteger(grp(t, 4), "IBF_TYP", 2), f.writeReal(grp(t, 4), "BLHIT", 0.7);
        f.writeInteger(grp(t, 5), "IBF_TYP", 3);
        f.writeInteger(grp(t, 6), "IBF_TYP", 0);
        nodeGroups(f, "IBF_COD", {1, 2, 3, 4, 5, 6});
    }));
    // Results stay between -5 and 0. Type 1 takes the depth itself: -100 ends at -5 and 0.5 at 0.
    // Type 2 takes the height less the bed level 1.0: 1.5 gives 0.5, cut to 0, and 0.7 gives -0.3.
    // Type 3 allows no erosion, and type 0 keeps the preset -5 and is not counted as fixed.
    const double want[] = {-5.0, 0.0, 0.0, -0.3, 0.0, -5.0};
    for (int n = 1; n <= kNodes; ++n) {
        // The small tolerance is for node 4, since 0.7 - 1.0 in binary is not exactly the double
        // nearest to -0.3.
        EXPECT_NEAR(r.m.MOVABLE_DEPTH(n), want[n - 1], 1e-15) << n;
        EXPECT_EQ(r.m.FIXED_BED_TYPE(n), n == 6 ? 0 : n <= 2 ? 1 : n <= 4 ? 2 : 3);
    }
    EXPECT_EQ(r.gc.NFIXED_BED_NODES, 5);
    EXPECT_EQ(r.gc.NGRAIN, 1);
}

// A share is the cumulative percentage less that of the class before: 10, 40, 100 gives 10, 30,
// 60. With ISDM 0 the two lower layers repeat the shares of the exchange layer; with ISDM 1 they
// have distributions of their own.
TEST_F(SedimentConditions, DistributionsGiveClassSharesOfEachBedLayer)
{
    for (const int isdm : {0, 1}) {
        SCOPED_TRACE("ISDM " + std::to_string(isdm));
        SedRun r;
        r.read(makeStripCase(3, [&](CalcFile& f) {
            integer(f, "IDP_00", 1);
            integer(f, "I_TAU", 1);
            integer(f, "ISDM", isdm);
            distribution(f, "EX", 1, {1, 2, 4}, {10, 40, 100});
            plainGroup(f, "EX", 2);
            // Group 3 is only the second distribution, as group 2 has none, so the group number
            // and the distribution number differ. The repeated 50 gives the middle class a share
            // of 0.
            distribution(f, "EX", 3, {1, 2, 4}, {50, 50, 100});
            nodeGroups(f, "GRAIN_SIZE_EX", {1, 1, 2, 3, 3, 1});
            if (isdm == 1) {
                // The diameters of 9 mm must leave no trace: the grain sizes come from the
                // exchange layer alone, and the other kinds supply only percentages.
                distribution(f, "TR", 1, {9, 9, 9}, {20, 70, 100});
                nodeGroups(f, "GRAIN_SIZE_TR", {1, 1, 1, 1, 1, 1});
                plainGroup(f, "SB", 1);
                distribution(f, "SB", 2, {9, 9, 9}, {0, 0, 100});
                nodeGroups(f, "GRAIN_SIZE_SB", {2, 2, 2, 2, 2, 1});
            }
        }));
        EXPECT_EQ(r.gc.NGRAIN, 3);
        EXPECT_EQ(r.gc.I_TAU, 1);
        for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(r.m.GRAIN_DIAM(i), (i == 3 ? 4.0 : i) / 1000.0);
        const std::vector<std::vector<double>> ex = {{10, 30, 60}, {10, 30, 60}, {0, 0, 0},
                                                     {50, 0, 50},  {50, 0, 50},  {10, 30, 60}};
        for (int n = 1; n <= kNodes; ++n) {
            for (int i = 1; i <= 3; ++i) {
                const double e = ex[n - 1][i - 1];
                EXPECT_EQ(r.m.BED_FRACTION(n, i, 1), e);
                const double tr[] = {20, 50, 30};
                EXPECT_EQ(r.m.BED_FRACTION(n, i, 2), isdm == 1 ? tr[i - 1] : e);
                // Nodes 1 to 5 use substrate group 2, which is all coarsest class; node 6 uses
                // group 1, which has no distribution, so its shares are 0.
                EXPECT_EQ(r.m.BED_FRACTION(n, i, 3), isdm == 1 ? (n == 6 ? 0.0 : i == 3 ? 100.0 : 0.0) : e);
            }
        }
    }
}

// WWW_PAR 1 selects Stokes: 1.65 * 9.8 * d * d / (18 * nu) gives 0.8983 for 1 mm and a hundredth
// of that for 0.1 mm. WWW_PAR 0 selects Rubey, which is far slower at 1 mm, 0.0980, but close to
// Stokes at 0.1 mm, 0.0084 against 0.0090.
TEST_F(SedimentConditions, SettlingVelocityByStokesAndRubey)
{
    // s = 1.65, g = 9.8, nu = 1e-6.
    struct Case {
        double mm;
        int www;
        double w0;
    };
    for (const Case& c :
         {Case{1.0, 1, 0.8983}, Case{1.0, 0, 0.09800}, Case{0.1, 1, 0.008983}, Case{0.1, 0, 0.008396}}) {
        SCOPED_TRACE(std::to_string(c.mm) + " mm, WWW_PAR " + std::to_string(c.www));
        SedRun r({1, 1, 1, 1});
        r.read(makeStripCase(3, [&](CalcFile& f) {
            real(f, "S_S", 1.65);
            real(f, "PCT_00", c.mm);
            integer(f, "WWW_PAR", c.www);
        }));
        const double d = c.mm / 1000.0, sg = 1.65 * widen(9.8f);
        // The reference values have four digits, so the tolerance is relative and no finer than
        // that.
        EXPECT_NEAR(r.m.FALL_VELOCITY(1), c.w0, 5e-4 * c.w0);
        EXPECT_DOUBLE_EQ(r.m.GRAIN_SGD(1), sg * d);
        // This is 1 / (2 d) with d in metres, hence 500 divided by the diameter in millimetres.
        EXPECT_DOUBLE_EQ(r.m.GRAIN_INV2D(1), 500.0 / c.mm);
        EXPECT_DOUBLE_EQ(r.m.GRAIN_SQRT_SGD3(1), std::sqrt(sg * d * d * d));
        // S_S is the specific gravity under water, so the full one is larger by 1.
        EXPECT_DOUBLE_EQ(r.gc.SED_SPECIFIC_GRAVITY, 2.65);
        EXPECT_DOUBLE_EQ(r.m.FALL_VEL_BY_KARMAN(1), r.m.FALL_VELOCITY(1) / widen(0.41f));
        EXPECT_DOUBLE_EQ(r.m.GRAIN_COEF_W0S(1), widen(0.14f) / (r.m.FALL_VELOCITY(1) * 2.65));
        // The cube and the fifth power magnify small differences, so this value is compared with a
        // relative tolerance instead of exactly.
        EXPECT_NEAR(r.m.GRAIN_RP3_BY_W5(1),
                    std::pow(std::sqrt(sg * d * d * d) / 1e-6, 3) / std::pow(r.m.FALL_VELOCITY(1), 5),
                    1e-6 * r.m.GRAIN_RP3_BY_W5(1));
        EXPECT_EQ(r.gc.NSUS_CLASS, 1);
    }
}

TEST_F(SedimentConditions, ClassesOf10And20MillimetresCarryOneInSuspension)
{
    SedRun r({1, 1, 2, 1});
    r.read(makeStripCase(3, [](CalcFile& f) {
        real(f, "S_S", 1.65);
        integer(f, "IDP_00", 1);
        distribution(f, "EX", 1, {10, 20}, {50, 100});
        nodeGroups(f, "GRAIN_SIZE_EX", {1, 1, 1, 1, 1, 1});
    }));
    EXPECT_EQ(r.gc.NGRAIN, 2);
    // The number of suspended classes may be smaller than the number of grain classes: here one of
    // two, whereas the fine classes of 0.1 to 0.4 mm further down all count.
    EXPECT_EQ(r.gc.NSUS_CLASS, 1);
}

// Node 3 lies in groups 1 and 2 and is listed once for each, with the ratio of that group: 50 in
// entry 3 and 200 in entry 4. The list therefore has 3 + 4 = 7 entries for 6 nodes, while the flag
// of node 3 stays 1.
TEST_F(SedimentConditions, SupplyListScalesTwiceAndFlagsOnce)
{
    SedRun r({0, 1, 3, 3});
    r.group(1, {1, 2, 3});
    r.group(2, {3, 4, 5, 6});
    r.group(3, {1, 6});
    r.read(makeStripCase(3, [](CalcFile& f) {
        real(f, "PCT_00", 1.0);
        // The file gives each group a single node, yet the expected list follows the nodes set by
        // group() above: the node lists come from the model record, and the file adds only the
        // conditions.
        for (int b = 1; b <= 3; ++b) f.writeBcNodes("IPON_PARM", b, {b});
        f.writeInteger(bc(1), "IPON_BED", 1), f.writeReal(bc(1), "RATIO_ES", 50.0);
        f.writeInteger(bc(2), "IPON_BED", 1), f.writeReal(bc(2), "RATIO_ES", 200.0);
        // Type 2 takes no part in the supply: the nodes of group 3 are not listed again, and its
        // ratio stays at the preset 100 instead of 7.
        f.writeInteger(bc(3), "IPON_BED", 2), f.writeReal(bc(3), "RATIO_ES", 7.0);
    }));
    EXPECT_EQ(r.gc.NSUPPLY_NODES, 7);
    const int nodes[] = {1, 2, 3, 3, 4, 5, 6};
    for (int j = 1; j <= 7; ++j) {
        EXPECT_EQ(r.m.SUPPLY_NODES(j), nodes[j - 1]);
        EXPECT_EQ(r.m.BED_BND_RATIO(j), j <= 3 ? 50.0 : 200.0);
    }
    EXPECT_EQ(r.m.BND_SUPPLY_RATIO(1), 50.0);
    EXPECT_EQ(r.m.BND_SUPPLY_RATIO(2), 200.0);
    EXPECT_EQ(r.m.BND_SUPPLY_RATIO(3), 100.0);
    for (int n = 1; n <= kNodes; ++n) EXPECT_EQ(r.m.SUPPLY_NODE_FLAG(n), 1);
}

TEST_F(SedimentConditions, SuspendedOptionsGroupsAndBoundaries)
{
    SedRun r({1, 1, 3, 3});
    r.read(makeStripCase(3, [](CalcFile& f) {
        real(f, "S_S", 1.65);
        integer(f, "IDP_00", 1);
        distribution(f, "EX", 1, {0.1, 0.2, 0.4}, {20, 60, 100});
        nodeGroups(f, "GRAIN_SIZE_EX", {1, 1, 1, 1, 1, 1});
        integer(f, "IEES_00", 3), real(f, "IEES_ALF", 0.5), real(f, "IEES_RWC", 0.3);
        integer(f, "ICAS_00", 2);
        integer(f, "ITYPE_SUS", 3);
        integer(f, "DTYPE_SUS", 1);
        real(f, "DFC_SUS", 9.0); // form 3 reads no domain value
        const std::string t = "DIFF_CO_SUS";
        f.writeInteger(grp(t, 1), "DIFF_SUS_PARA", 1);
        f.writeReal(grp(t, 1), "DIFF_SUS_H", 2.0), f.writeReal(grp(t, 1), "DIFF_SUS_V_P", 0.02);
        // The 0.0 and 5.0 of this group are not what its cells receive: triangles 2 and 3 are
        // expected to hold 1.0 and the widened 0.001.
        f.writeInteger(grp(t, 2), "DIFF_SUS_PARA", 2);
        f.writeReal(grp(t, 2), "DIFF_SUS_H_P", 0.0), f.writeReal(grp(t, 2), "DIFF_SUS_V_P", 5.0);
        f.writeGridAttribute(t, Location::Cell, std::vector<int>{1, 2, 2, 1});
        for (int b = 1; b <= 3; ++b) f.writeBcNodes("IPON_PARM", b, {b});
        f.writeInteger(bc(1), "IPON_SUS", 1);
        // Two rows for three classes are allowed; the concentration of the third class is then 0.
        f.writeFunctional(bc(1), "VVS_ES", {{"VVS_ID", {1, 2}}, {"VSS_ES", {11.0, 22.0}}});
        // The negative IQS_SS is stored with its sign.
        f.writeInteger(bc(2), "IPON_SUS", 2), f.writeReal(bc(2), "QPS_SS", 1.5), f.writeInteger(bc(2), "IQS_SS", -3);
        f.writeInteger(bc(3), "IPON_SUS", 3), f.writeInteger(bc(3), "LINN_ES", 1), f.writeReal(bc(3), "RATIO_SS", 80.0);
    }));
    const auto& gc = r.gc;
    EXPECT_EQ(gc.IEES_00, 3);
    EXPECT_EQ(gc.IEES_ALF, 0.5);
    EXPECT_EQ(gc.IEES_RWC, 0.3);
    EXPECT_EQ(gc.ICAS_00, 2);
    EXPECT_EQ(gc.NSUS_CLASS, 3);
    const double h[] = {2.0, 1.0, 1.0, 2.0}, v[] = {0.02, widen(0.001f), widen(0.001f), 0.02};
    for (int e = 1; e <= kElems; ++e) {
        EXPECT_EQ(r.m.SUS_DIFF_H(e), h[e - 1]);
        EXPECT_EQ(r.m.SUS_DIFF_H2(e), h[e - 1]);
        EXPECT_EQ(r.m.SUS_DIFF_V(e), v[e - 1]);
    }
    EXPECT_EQ(r.m.BND_SUS_CONC(1, 1), 11.0);
    EXPECT_EQ(r.m.BND_SUS_CONC(1, 2), 22.0);
    EXPECT_EQ(r.m.BND_SUS_CONC(1, 3), 0.0);
    EXPECT_EQ(r.m.BND_QPS_SS(2), 1.5);
    EXPECT_EQ(r.m.BND_IQS_SS(2), -3);
    EXPECT_EQ(r.m.BND_LINN_ES(3), 1);
    EXPECT_EQ(r.m.SUS_BND_RATIO(3), 80.0);
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(r.m.BND_SUS_TYPE(b), b);
}

TEST_F(SedimentConditions, DomainDiffusionForms)
{
    struct Case {
        int itype, dtype;
        double h, v;
    };
    // All three values are in the file each time, so the form alone decides. ITYPE_SUS 0 takes
    // DFC_SUS, 2 takes DFC_RAT_H, and 5 falls back to 1.0. DTYPE_SUS 0 takes DFC_RAT_V, except
    // with ITYPE_SUS 5, where the vertical value also falls back, to 1e-4.
    for (const Case& c :
         {Case{0, 0, 4.0, 0.5}, Case{0, 1, 4.0, widen(1e-4f)}, Case{2, 0, 6.0, 0.5}, Case{5, 0, 1.0, widen(1e-4f)}}) {
        SCOPED_TRACE("ITYPE_SUS " + std::to_string(c.itype) + ", DTYPE_SUS " + std::to_string(c.dtype));
        SedRun r({1, 1, 1, 1});
        r.read(makeStripCase(3, [&](CalcFile& f) {
            real(f, "PCT_00", 1.0);
            integer(f, "ITYPE_SUS", c.itype), integer(f, "DTYPE_SUS", c.dtype);
            real(f, "DFC_SUS", 4.0), real(f, "DFC_RAT_H", 6.0), real(f, "DFC_RAT_V", 0.5);
        }));
        for (int e = 1; e <= kElems; ++e) {
            EXPECT_EQ(r.m.SUS_DIFF_H(e), c.h);
            EXPECT_EQ(r.m.SUS_DIFF_V(e), c.v);
        }
    }
}

TEST_F(SedimentConditions, RefusedInputEndsTheRun)
{
    struct Case {
        const char* what;
        SedOptions o;
        Build build;
        std::string message;
    };
    // A complete exchange layer, so that a case gets past the first checks and stops at the fault
    // it adds. Some builders capture this by reference, so it must live as long as the list of
    // cases.
    auto graded = [](CalcFile& f) {
        integer(f, "IDP_00", 1);
        distribution(f, "EX", 1, {1, 2}, {50, 100});
        nodeGroups(f, "GRAIN_SIZE_EX", {1, 1, 1, 1, 1, 1});
    };
    std::vector<int> all1(kNodes, 1);
    const std::vector<Case> cases = {
        {"no exchange-layer group",
         {},
         [](CalcFile& f) { integer(f, "IDP_00", 1); },
         stopLines({"粒径分布データが正しく設定されていません"})},
        {"exchange node group outside",
         {},
         [](CalcFile& f) {
             integer(f, "IDP_00", 1);
             distribution(f, "EX", 1, {1, 2}, {50, 100});
             // Only node 3 names a group that does not exist; the message must give that node and
             // the range 1 .. 1.
             nodeGroups(f, "GRAIN_SIZE_EX", {1, 1, 2, 1, 1, 1});
         },
         stopLines({" Node attribute \"GRAIN_SIZE_EX\": node         3 has group           2, outside 1 ..     1."})},
        {"fixed-bed node group outside",
         {},
         [](CalcFile& f) {
             integer(f, "IBF_00", 1);
             f.writeInteger(grp("IBF_COD", 1), "IBF_TYP", 1);
             // Group 0 is refused as well: once the fixed bed is switched on, every node needs a
             // group.
             nodeGroups(f, "IBF_COD", {1, 1, 1, 1, 1, 0});
         },
         stopLines({" Node attribute \"IBF_COD\": node         6 has group           0, outside 1 ..     1."})},
        {"substrate node group outside",
         {},
         [&](CalcFile& f) {
             graded(f);
             integer(f, "ISDM", 1);
             distribution(f, "TR", 1, {1, 2}, {50, 100});
             nodeGroups(f, "GRAIN_SIZE_TR", {1, 1, 1, 1, 1, 1});
             // No node attribute is written for the substrate, and the missing numbers are refused
             // as group 0, starting with node 1.
             distribution(f, "SB", 1, {1, 2}, {50, 100});
         },
         stopLines({" Node attribute \"GRAIN_SIZE_SB\": node         1 has group           0, outside 1 ..     1."})},
        {"transition rows beyond the classes",
         {0, 1, 2, 1},
         [&](CalcFile& f) {
             graded(f);
             integer(f, "ISDM", 1);
             // Three rows against the two classes of the options. The node groups of this kind are
             // missing too, so the expected message also shows that the table length is checked
             // first.
             distribution(f, "TR", 1, {1, 2, 3}, {10, 50, 100});
         },
         stopLines({" Condition \"GRAIN_SIZE_TR\": group      1: table \"IGS_CORD_TR\" has      3 rows; at most      2 "
                    "grain classes are held."})},
        {"more distributions than bed layers",
         {0, 1, 2, 1},
         [&](CalcFile& f) {
             graded(f);
             integer(f, "ISDM", 1);
             // Sixteen is one more than can be held, and the message names the group at which the
             // limit is passed.
             for (int j = 1; j <= 16; ++j) distribution(f, "TR", j, {1, 2}, {50, 100});
         },
         stopLines({" Condition \"GRAIN_SIZE_TR\": group     16 is distribution     16 of its kind; at most  15 "
                    "distributions of one kind are held."})},
        {"diffusion cell group outside",
         {1, 1, 1, 1},
         [](CalcFile& f) {
             integer(f, "ITYPE_SUS", 1);
             f.writeInteger(grp("DIFF_CO_SUS", 1), "DIFF_SUS_PARA", 1);
             f.writeGridAttribute("DIFF_CO_SUS", Location::Cell, std::vector<int>{1, 1, 1, 4});
         },
         stopLines({" Cell attribute \"DIFF_CO_SUS\": triangle         4 has group           4, outside 1 ..     1."})},
        {"VVS_ES longer than the classes",
         {1, 1, 1, 1},
         [](CalcFile& f) {
             f.writeBcNodes("IPON_PARM", 1, {1});
             f.writeInteger(bc(1), "IPON_SUS", 1);
             // The options allow one grain class, so the second row has no place in the
             // concentration table.
             f.writeFunctional(bc(1), "VVS_ES", {{"VVS_ID", {1, 2}}, {"VSS_ES", {1.0, 2.0}}});
         },
         stopLines({" Boundary group    1: table \"VVS_ES\" has      2 rows; at most      1 grain classes are held."})},
        {"LINN_ES outside the groups",
         {1, 1, 1, 2},
         [](CalcFile& f) {
             f.writeBcNodes("IPON_PARM", 1, {1});
             f.writeBcNodes("IPON_PARM", 2, {2});
             f.writeInteger(bc(2), "IPON_SUS", 3);
             // With two boundary groups, 3 is the first number past the end.
             f.writeInteger(bc(2), "LINN_ES", 3);
         },
         stopLines({" Boundary group    2: \"LINN_ES\" is           3; it must name a boundary group, 1 ..    2."})},
        {"Richardson vertical diffusion without density",
         {1, 0, 1, 1},
         [](CalcFile& f) { integer(f, "DTYPE_SUS", 3); },
         stopLines({" Key \"DTYPE_SUS\" is 3: the vertical diffusion of suspended sediment by the Richardson number "
                    "needs the density model (\"ICON_06\" = 1)."})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SedRun r(c.o);
        // Each case has a new SedRun and a file named after it, so nothing carries over. The whole
        // output is compared, which means any additional line would fail the case too.
        const std::string out = r.stop(makeStripCase(3, c.build, std::string(c.what) + ".cgn"));
        EXPECT_EQ(out, c.message);
    }
}

} // namespace
