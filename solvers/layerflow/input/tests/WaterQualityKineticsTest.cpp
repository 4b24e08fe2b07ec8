// READ_WQ_KINETICS on calculation files: both forms of the three models
// with the stored factors, the suspended-solids constants, the node rule
// of the detailed model's groups, and every stop with its exact console
// bytes and exit status.
#include "WaterQualityRun.h"

#include "layerflow/testsupport/QualityKeys.h"

#include "layerflow/input/WaterQualityKinetics.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace lftest;

const Scope top = Scope::top();
// One day in seconds inverted, 1 / 86400, rounded to single precision and widened. This factor and
// the next two are spelled out as doubles because the reader's factors carry the same rounding;
// 1.0 / 86400 in double would miss the tolerance of expectRel.
const double kPerDay = 0.000011574074051168282;
const double kMilli = 0.0010000000474974513;
const double kPercent = 0.009999999776482582;

// The tolerance scales with the expected value. The default leaves room for a few rounding steps
// when factors are multiplied in another order. For an expected 0 it shrinks to nothing, and the
// tests compare zeros with EXPECT_EQ.
void expectRel(double actual, double want, double rel = 1e-15)
{
    EXPECT_NEAR(actual, want, std::fabs(want) * rel) << "want " << want;
}

// A per-layer functional: row numbers `rows`, then columns of value base +
// c + 0.25 * row.
void layered(CalcFile& f, const Scope& s, const char* key, const char* first, const std::vector<std::string>& columns,
             const std::vector<double>& rows, double base)
{
    // The row numbers are stored as given, right or wrong, while the values follow the row
    // position. With base 10, the second column of row 2 holds 10 + 1 + 0.5 = 11.5.
    Columns cols{{first, rows}};
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::vector<double> v;
        for (std::size_t r = 1; r <= rows.size(); ++r) v.push_back(base + double(c) + 0.25 * double(r));
        cols.push_back({columns[c], v});
    }
    f.writeFunctional(s, key, cols);
}

// The same three keys serve all three models; expectSettling checks what the reader derives from
// them.
void settling(CalcFile& f)
{
    integer(f, "DIF_SS_FORM", 2);
    real(f, "CNB_SS_DPAI10", 0.1);
    real(f, "CNB_SS_SGM10", 2.65);
}

void expectSettling(const WqRun& r)
{
    EXPECT_EQ(r.gc.DIF_SS_FORM, 2);
    // These rounded literals fix the magnitude independently of the formulas below, hence their
    // looser tolerance. The formulas then check the same fields more closely.
    expectRel(r.gc.SS_STOKES_COEF, 0.005444444564, 1e-9);
    expectRel(r.gc.SS_GD, 0.00098000002, 1e-8);
    expectRel(r.gc.SS_RUBEY_COEF, 9.80000024, 1e-8);
    // g and nu are the single-precision 9.8 and 1.0e-6 widened to double, and 0.1 is divided by
    // 1000 before use. With d = 1.0e-4 the first coefficient is 9.8e-8 / 1.8e-5, about 0.00544.
    // The 2.65 from the file enters none of the three.
    const double g = 9.800000190734863, nu = 9.999999974752427e-7, d = 0.1 / 1000.0;
    expectRel(r.gc.SS_STOKES_COEF, g * d * d / (18 * nu), 1e-12);
    expectRel(r.gc.SS_GD, g * d, 1e-12);
    expectRel(r.gc.SS_RUBEY_COEF, d * d * d * g / (nu * nu), 1e-12);
}

class WqKinetics : public CaseTest {
protected:
    // Two plankton groups are the default because detailed() supplies at least two rows for each
    // plankton functional. The options argument lets a test choose the COD-based description; left
    // out, the organic-carbon one applies.
    WqRun run(int model, const Build& build, int nphyto = 2, int nzoo = 2,
              const layerflow::WqKineticsOptions& options = {})
    {
        WqOptions o;
        o.model = model;
        o.nphyto = nphyto;
        o.nzoo = nzoo;
        WqRun r(o);
        r.read(makeStripCase(2, build),
               [&](int fid, int& ier) { layerflow::READ_WQ_KINETICS(r.d, r.m, fid, ier, r.gc, r.k, options); });
        return r;
    }
};

TEST_F(WqKinetics, SingleSubstanceFixedValues)
{
    const WqRun r = run(1, [](CalcFile& f) {
        // Form 0 reads one set of coefficients for the whole domain, so both triangles must end up
        // with the same values.
        integer(f, "DIF_PARA1_FIX", 0);
        // A layer column holding 2.9 in row 2 passes; row 3 is not used.
        f.writeFunctional(
            top, "DIF_IPC1_FIX",
            {{"LAY_FIX12", {1, 2.9, 7}}, {"DCY1_FIX", {1, 2, 0}}, {"PRC1_FIX", {86.4, 4, 0}}, {"WSC1_FIX", {5, 6, 0}}});
        real(f, "BRG1_FIX", 86.4);
        settling(f);
    });
    EXPECT_EQ(r.gc.WQ_GROUP_MODE, 0);
    for (int e = 1; e <= kWqElems; ++e) {
        expectRel(r.m.BRG_COD(e), 1.0000000455183907e-06);
        // 86.4 * 0.001 * (1 / 86400) would be 1.0e-6; the extra digits come from the
        // single-precision factors. Production and bed release take both factors, while decay and
        // settling take the per-day factor alone.
        expectRel(r.m.PRC_COD(e, 1), 1.0000000455183907e-06);
        expectRel(r.m.DCY_COD(e, 2), 2 * kPerDay);
        expectRel(r.m.WSC_COD(e, 1), 5 * kPerDay);
        // Row 2 is accepted with layer number 2.9, and its production of 4 goes to layer 2.
        expectRel(r.m.PRC_COD(e, 2), 4 * kMilli * kPerDay);
    }
    expectSettling(r);
}

// Groups of type `type`: group 1 empty, group 2 with the functional `key`
// (layer column `layer`, columns `columns`) and the per-group key.
void groups(CalcFile& f, const char* type, const char* key, const char* layer, const std::vector<std::string>& columns,
            const char* perGroup, const std::vector<int>& cells)
{
    // Group 1 gets its per-group key and no functional, so it exists in the file without layer
    // data. The reader must not demand rows from it.
    f.writeReal(Scope::complex(type, 1), perGroup, 0.0);
    // The base of 10 gives the first column 10.25 and 10.5 in the two rows, the second 11.25 and
    // 11.5, and so on; the tests derive their expected numbers from this.
    layered(f, Scope::complex(type, 2), key, layer, columns, {1, 2}, 10);
    f.writeReal(Scope::complex(type, 2), perGroup, 86.4);
    f.writeGridAttribute(type, Location::Cell, cells);
}

TEST_F(WqKinetics, SingleSubstanceGroupsGiveGroupOneZero)
{
    // Triangle 1 lies in group 2 and triangle 2 in group 1. The columns come in another order than
    // in the fixed form, so each coefficient has to be found by its name.
    const WqRun r = run(1, [](CalcFile& f) {
        integer(f, "DIF_PARA1_FIX", 1);
        groups(f, "DIF_PARA_1", "DIF_IPC1_00", "LAY_NM31", {"PRC1_INT", "DCY1_INT", "WSC1_INT"}, "BRG1_INT", {2, 1});
    });
    EXPECT_EQ(r.gc.WQ_GROUP_MODE, 1);
    // Production is the first column, so layer 2 holds 10 + 0 + 0.5; decay is the second and
    // settling the third, which adds 1 and 2.
    expectRel(r.m.PRC_COD(1, 2), (10 + 0.5) * kMilli * kPerDay);
    expectRel(r.m.DCY_COD(1, 1), (11 + 0.25) * kPerDay);
    expectRel(r.m.WSC_COD(1, 2), (12 + 0.5) * kPerDay);
    expectRel(r.m.BRG_COD(1), 1.0000000455183907e-06);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(r.m.PRC_COD(2, k), 0.0);
        EXPECT_EQ(r.m.DCY_COD(2, k), 0.0);
        EXPECT_EQ(r.m.WSC_COD(2, k), 0.0);
    }
    EXPECT_EQ(r.m.BRG_COD(2), 0.0);
}

// The four ratios are different primes, so a product formed from the wrong pair gives a different
// number.
void simpleRatios(CalcFile& f)
{
    real(f, "RAT_TOCOP_FIX6", 2);
    real(f, "RAT_TOCON_FIX6", 3);
    real(f, "RAT_CODTOC_FIX6", 5);
    real(f, "RAT_DOTOC_FIX6", 7);
    real(f, "PADM_DO_FIX6", 8.64);
}

void simpleFixed(CalcFile& f)
{
    simpleRatios(f);
    settling(f);
    integer(f, "DIF_PARA6_FIX", 0);
    // Block s uses the base 10 * (s + 1) and the bed value 1 + s. A stored number therefore shows
    // which block, column and row it came from.
    for (int s = 0; s < 4; ++s) {
        layered(f, top, kSimpleBlocks[s].fixKey, kSimpleBlocks[s].fixLayer, kSimpleBlocks[s].fixColumns, {1, 2},
                10.0 * (s + 1));
        real(f, kSimpleBlocks[s].fixBed, 1.0 + s);
    }
}

TEST_F(WqKinetics, SimpleEcosystemBothForms)
{
    const WqRun fixed = run(2, simpleFixed);
    const auto& m = fixed.m;
    // The products are 5, 7.5, 7 and 10.5, all exact in binary, so EXPECT_EQ can be used. The
    // first two combine the carbon content of COD with phosphorus and nitrogen, the last two
    // combine oxygen demand with them.
    EXPECT_EQ(fixed.gc.TOC6_RATIOS[0], 2 * (0.5 * 5));
    EXPECT_EQ(fixed.gc.TOC6_RATIOS[1], 0.5 * 5 * 3);
    EXPECT_EQ(fixed.gc.TOC6_RATIOS[2], 0.5 * 2 * 7);
    EXPECT_EQ(fixed.gc.TOC6_RATIOS[3], 0.5 * 3 * 7);
    expectRel(fixed.gc.PADM_DO, 8.64 * kPerDay);
    for (int e = 1; e <= kWqElems; ++e) {
        // Production rates take PER_DAY alone.
        expectRel(m.PRC_RIN6(e, 2), 10.5 * kPerDay);
        // Block 1 starts at 20; settling is its third column, so layer 1 holds 20 + 2 + 0.25 =
        // 22.25. The later numbers decompose in the same way, for example 41.5 as block 3, second
        // column, row 2.
        expectRel(m.WSC_TNT6(e, 1), 22.25 * kPerDay);
        expectRel(m.DCY_COD(e, 2), 30.5 * kPerDay);
        expectRel(m.WSC_COD(e, 1), 31.25 * kPerDay);
        expectRel(m.DCY_DO6(e, 2), 41.5 * kPerDay);
        // Bed terms take the extra factor of 0.001, unlike the rates per layer above.
        expectRel(m.BRG_RIN6(e), 1 * kMilli * kPerDay);
        expectRel(m.BRG_TNT6(e), 2 * kMilli * kPerDay);
        expectRel(m.BRG_COD(e), 3 * kMilli * kPerDay);
        expectRel(m.CNB_DO6(e), 4 * kMilli * kPerDay);
        // The organic-carbon description has no COD production, so the array stays at 0.
        EXPECT_EQ(m.PRC_COD(e, 1), 0.0);
    }
    expectSettling(fixed);

    const WqRun grouped = run(2, [](CalcFile& f) {
        simpleRatios(f);
        integer(f, "DIF_PARA6_FIX", 1);
        // This single key makes group 1 exist; its coefficients are expected to be 0.
        f.writeReal(Scope::complex("DIF_PARA_6", 1), "BRG_RIN_6", 0.0);
        for (int s = 0; s < 4; ++s) {
            layered(f, Scope::complex("DIF_PARA_6", 2), kSimpleBlocks[s].setKey, kSimpleBlocks[s].setLayer,
                    kSimpleBlocks[s].setColumns, {1, 2}, 10.0 * (s + 1));
            f.writeReal(Scope::complex("DIF_PARA_6", 2), kSimpleBlocks[s].setBed, 1.0 + s);
        }
        // Triangle 1 is in the group without data and triangle 2 in group 2, so every non-zero
        // expectation below refers to element 2.
        f.writeGridAttribute("DIF_PARA_6", Location::Cell, std::vector<int>{1, 2});
    });
    // The mode is 0 for fixed values; for groups it is 1, 2 or 3 according to the model, so it is
    // not a copy of the 0 or 1 in the file.
    EXPECT_EQ(grouped.gc.WQ_GROUP_MODE, 2);
    expectRel(grouped.m.DCY_DO6(2, 2), 41.5 * kPerDay);
    expectRel(grouped.m.CNB_DO6(2), 4 * kMilli * kPerDay);
    expectRel(grouped.m.DCY_COD(2, 1), 30.25 * kPerDay);
    EXPECT_EQ(grouped.m.DCY_COD(1, 1), 0.0);
    EXPECT_EQ(grouped.m.BRG_COD(1), 0.0);
    EXPECT_EQ(grouped.m.CNB_DO6(1), 0.0);
}

// The COD-based description (layerflow_zonewind) on a file that holds both
// sets of ratio keys and a COD production item: the ratios as read, the
// production in COD6_PRC (group 1: 0), every other output as with the
// organic-carbon description.
TEST_F(WqKinetics, CodBasedSimpleModelBothForms)
{
    for (const int form : {0, 1}) {
        SCOPED_TRACE("DIF_PARA6_FIX " + std::to_string(form));
        const Build build = [form](CalcFile& f) {
            simpleRatios(f);
            // Both sets of ratio keys are present with different values, so a reader that took the
            // wrong set would show it in TOC6_RATIOS.
            real(f, "RAT_CODOP_FIX6", 1.5);
            real(f, "RAT_CODON_FIX6", 2.5);
            real(f, "RAT_DOOP_FIX6", 3.5);
            real(f, "RAT_DOON_FIX6", 4.5);
            settling(f);
            integer(f, "DIF_PARA6_FIX", form);
            // The same loop serves both forms: the blocks go to the top scope in form 0 and into
            // group 2 in form 1, with the matching key and column names.
            const Scope s = form == 0 ? top : Scope::complex("DIF_PARA_6", 2);
            if (form == 1) f.writeReal(Scope::complex("DIF_PARA_6", 1), "BRG_RIN_6", 0.0);
            for (int i = 0; i < 4; ++i) {
                const SimpleBlock& set = kSimpleBlocks[i];
                // The COD block gains a production column in front of the others. Its decay
                // therefore moves from 30.5 to 31.5 in row 2, which the last check of this test
                // confirms.
                const std::vector<std::string> columns = withCodProduction(i, form == 0);
                layered(f, s, form == 0 ? set.fixKey : set.setKey, form == 0 ? set.fixLayer : set.setLayer, columns,
                        {1, 2}, 10.0 * (i + 1));
                if (form == 0) {
                    // Bed values are thousands here, well away from the layer values of 10 to 43,
                    // so a mix-up between the two kinds cannot go unnoticed.
                    real(f, set.fixBed, 1000.0 * (i + 1));
                } else {
                    f.writeReal(s, set.setBed, 1000.0 * (i + 1));
                }
            }
            if (form == 1) f.writeGridAttribute("DIF_PARA_6", Location::Cell, std::vector<int>{1, 2});
        };
        // The production has no field of its own in the model; the options carry this array to the
        // reader, which fills it. It needs a place for each element and layer and has to outlive
        // the read.
        solver::FArray<double, 2> prc(kWqElems, 2);
        const WqRun cod = run(2, build, 2, 2, layerflow::codBasedKinetics(prc));
        // The same contents read with the default options serve as reference. The extra production
        // column must not disturb this reading, since columns are found by name.
        const WqRun toc = run(2, build);
        EXPECT_EQ(cod.gc.WQ_GROUP_MODE, 2 * form);
        const double asRead[] = {1.5, 2.5, 3.5, 4.5};
        // The COD-based ratios are stored as read, without the factor 0.5 or any product.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cod.gc.TOC6_RATIOS[i], asRead[i]);
        EXPECT_EQ(toc.gc.TOC6_RATIOS[0], 5.0);
        // Still 0 although the file holds the key with the value 2: this description does not take
        // the organic-carbon ratios.
        EXPECT_EQ(cod.gc.RAT_TOCOP_FIX6, 0.0);
        EXPECT_EQ(cod.gc.PADM_DO, toc.gc.PADM_DO);
        const int first = form == 0 ? 1 : 2; // group 1 holds triangle 1
        for (int e = 1; e <= kWqElems; ++e) {
            for (int k = 1; k <= 2; ++k) {
                // The production takes PER_DAY alone, column 1 of the COD block.
                EXPECT_EQ(prc(e, k), e < first ? 0.0 : (30 + 0.25 * k) * kPerDay) << e << "," << k;
                // Compared with the other reading instead of with numbers. Both readings apply the
                // same factors in the same order, so the results have to be bit-identical.
                EXPECT_EQ(cod.m.DCY_COD(e, k), toc.m.DCY_COD(e, k));
                EXPECT_EQ(cod.m.WSC_COD(e, k), toc.m.WSC_COD(e, k));
                EXPECT_EQ(cod.m.DCY_DO6(e, k), toc.m.DCY_DO6(e, k));
                EXPECT_EQ(cod.m.PRC_RIN6(e, k), toc.m.PRC_RIN6(e, k));
                // The production goes to the caller's array alone; a value here would count it
                // twice.
                EXPECT_EQ(cod.m.PRC_COD(e, k), 0.0);
            }
            EXPECT_EQ(cod.m.BRG_RIN6(e), e < first ? 0.0 : 1000 * (kMilli * kPerDay));
            EXPECT_EQ(cod.m.CNB_DO6(e), toc.m.CNB_DO6(e));
        }
        // Anchors the comparisons above to a real number, since two readings that failed alike
        // would still agree with each other: 30 + 1 + 0.5 for the second column in row 2.
        expectRel(cod.m.DCY_COD(2, 2), (31.5) * kPerDay);
    }
}

// ---- Detailed model ----

struct Plankton {
    // The key of the functional, then the name of its row-number column, then the value columns.
    // Rows stand for plankton groups here, not for layers.
    const char* key;
    const char* rows;
    std::vector<std::string> columns;
};

// The order must match the list of message endings in stopCases(), because both are indexed by the
// same i.
const Plankton kPhyto[] = {
    {"PARA_PRC_MPN10", "MPN_FIX41", {"PRCA10_CHL_FIX", "PRCB10_CHL_FIX"}},
    {"PARA_DTC_MPN10", "MPN_FIX42", {"DTCA10_CHL_FIX", "DTCB10_CHL_FIX"}},
    {"PARA_BRT_MPN10", "MPN_FIX43", {"BRTA10_CHL_FIX", "BRTB10_CHL_FIX"}},
    {"PARA_BMT_MPN10", "MPN_FIX44", {"BTM10_CHL_FIX", "FIS10_CHL_FIX"}},
    {"PARA_WSC_MPN10", "MPN_FIX45", {"WSC10_CHL_FIX"}},
    {"PARA_GCA_MPN10", "MPN_FIX46", {"EXR10_CHL_FIX"}},
};
// The feeding functional comes first and the mortality one second, again in the order of the
// messages.
const Plankton kZoo[] = {
    {"DIF_ZPN_FIX11", "ZPN_FIX51", {"ALZE_ZPN10_FIX", "BTZE_ZPN10_FIX"}},
    {"DIF_ZPN_FIX12", "ZPN_FIX52", {"ALZD_ZPN10_FIX", "BTZD_ZPN10_FIX"}},
};

// Every key of the detailed model, fixed-value bed terms, three groups per
// plankton functional (values 20 + c + 0.25 row, so all positive).
void detailed(CalcFile& f, int p11 = 0, int p12 = 0, int p13 = 0)
{
    // Three rows are written while the tests run with two groups, so the surplus row must be
    // ignored.
    for (const Plankton& p : kPhyto) layered(f, top, p.key, p.rows, p.columns, {1, 2, 3}, 20);
    // Group 1 of the optimum-light functional: FIS10_CHL_FIX 8.64.
    f.writeFunctional(top, "PARA_BMT_MPN10",
                      {{"MPN_FIX44", {1, 2}}, {"BTM10_CHL_FIX", {20, 21}}, {"FIS10_CHL_FIX", {8.64, 5}}});
    // Replaces the generated rows with round numbers: 25 is a percentage and is stored as about
    // 0.25.
    f.writeFunctional(top, "PARA_GCA_MPN10", {{"MPN_FIX46", {1, 2}}, {"EXR10_CHL_FIX", {25, 30}}});
    real(f, "RTCL10_CHL_FIX", 40);
    for (const Plankton& p : kZoo) layered(f, top, p.key, p.rows, p.columns, {1, 2}, 30);
    real(f, "DIF_ZPN_IVL", 2);
    real(f, "DIF_ZPN_ZSC", 3);
    // Two derived fractions come from this pair: 1 - 0.7 for egestion and 0.7 - 0.3 for excretion.
    real(f, "ZPE_ZPN10_FIX", 0.7);
    real(f, "ZPG_ZPN10_FIX", 0.3);
    // These keys share the value 5, which satisfies the checks for positive ratios but cannot
    // reveal two swapped keys. A test of its own gives each nutrient key a separate value.
    for (const char* key :
         {"PCYA_RIN10_FIX",  "PCYB_RIN10_FIX",  "DCYA_RIN10_FIX",  "DCYB_RIN10_FIX",  "WSCD_RIN10_FIX",
          "BRGAR_RIN10_FIX", "SPO_RIN10_FIX",   "BRGBT_RIN10_FIX", "SAT_RIN_FIX10",   "RTPC_RIN10_FIX",
          "RTPZ_RIN10_FIX",  "RTDCP_RIN10_FIX", "PCYA_TNT10_FIX",  "PCYB_TNT10_FIX",  "DCYA_TNT10_FIX",
          "DCYB_TNT10_FIX",  "WSCD_TNT10_FIX",  "BRGAR_TNT10_FIX", "SPO_TNT10_FIX",   "BRGBT_TNT10_FIX",
          "SAT_TNT_FIX10",   "RTPC_TNT10_FIX",  "RTPZ_TNT10_FIX",  "RTPCN_TNT10_FIX", "RTDCN_TNT10_FIX",
          "CNB_DO_FIX10",    "PADM_DO_FIX10",   "SAT_DO_FIX10",    "RAT_DOCHL_FIX10", "RAT_DOZP_FIX10",
          "RAT_DOPOP_FIX10", "RAT_DODOP_FIX10", "RAT_CDCHL_FIX10", "RAT_CDZP_FIX10",  "RAT_CDDOP_FIX10"}) {
        real(f, key, 5);
    }
    real(f, "PCYE_RIN10_FIX", 20);
    real(f, "PCYE_TNT10_FIX", 20);
    real(f, "RTPCP_RIN10_FIX", 2);
    real(f, "RAT_CDPOP_FIX10", 3);
    // The three switches stand for phosphorus, nitrogen and oxygen. With 1 the bed terms come from
    // the groups of "DIF_PARA_10"; the default 0 uses the fixed values written above.
    integer(f, "DIF_PARA11_FIX", p11);
    integer(f, "DIF_PARA12_FIX", p12);
    integer(f, "DIF_PARA13_FIX", p13);
    settling(f);
}

TEST_F(WqKinetics, DetailedFixedValuesAndFactors)
{
    const WqRun r = run(3, [](CalcFile& f) { detailed(f); });
    const auto& m = r.m;
    const auto& gc = r.gc;
    EXPECT_EQ(gc.WQ_GROUP_MODE, 0);
    expectRel(m.EXR10_CHL(1), 0.24999999441206455);
    // 8.64 * (1 / 86400) * 10000 is 1 apart from the rounding of the per-day factor, so this
    // quantity takes a larger factor than the rates around it.
    expectRel(m.FIS10_CHL(1), 0.9999999980209395);
    EXPECT_EQ(m.BTM10_CHL(2), 21.0);
    // First column, row 2: 20 + 0.5. Its partner in the second column is stored without a factor,
    // so row 1 gives exactly 21.25.
    expectRel(m.PRCA10_CHL(2), 20.5 * kPerDay);
    EXPECT_EQ(m.PRCB10_CHL(1), 21.25);
    // A single key in the file is spread over all phytoplankton groups; the second group is
    // checked to show it.
    EXPECT_EQ(m.RTCL10_CHL(2), 40.0);
    expectRel(m.ALZD_ZPN10(2), 30.5 * kPerDay);
    EXPECT_EQ(m.BTZE_ZPN10(1), 31.25);
    // The digits are those of 1 - 0.7 and 0.7 - 0.3 in double arithmetic. Exact comparison ties
    // the test to these subtractions in this order.
    EXPECT_EQ(gc.ZPN10_EGEST, 0.30000000000000004);
    EXPECT_EQ(gc.ZPN10_EXCRETE, 0.39999999999999997);
    expectRel(gc.DIF_ZPN_IVL, 2 * kMilli);
    EXPECT_EQ(gc.COD10_RATIOS[0], 3.0);
    EXPECT_EQ(gc.DO10_RATIOS[1], 5 * 0.5 * 5);
    // The phosphorus value is a percentage and is scaled by 0.01, while its nitrogen counterpart
    // in the next line is stored as read.
    EXPECT_EQ(gc.PCYE_RIN10_FIX, 20 * kPercent);
    EXPECT_EQ(gc.PCYE_TNT10_FIX, 20.0);
    expectRel(gc.PADM_DO, 5 * kPerDay);
    // In the detailed model the bed terms are stored per node, not per element. With fixed values
    // each node gets the same number.
    for (int n = 1; n <= kWqNodes; ++n) {
        expectRel(m.BRG_RIN10(n), 5 * kMilli * kPerDay);
        expectRel(m.SPO_TNT10(n), 5 * kPercent);
        expectRel(m.WSCD_RIN10(n), 5 * kPerDay);
        expectRel(m.BED_DO_NODE(n), 5 * kMilli * kPerDay);
    }
    EXPECT_EQ(m.CHL_COD_RATIO(2), 5.0);
    EXPECT_EQ(m.ZPN_COD_RATIO(1), 5.0);
    EXPECT_EQ(m.RTPC_TNT10(2), 5.0);
    expectSettling(r);
}

// Each key of the phosphorus and nitrogen cycles, given a value of its own,
// lands in its own field with its own factor.
TEST_F(WqKinetics, EachNutrientKeyFillsItsOwnField)
{
    using R = const WqRun&;
    struct Key {
        const char* key;
        double factor;
        // Picks the field that the key should fill. Arrays are read at their last node or second
        // plankton group, so a fill that stopped early is noticed too.
        std::function<double(R)> stored;
    };
    const double bed = kMilli * kPerDay;
    const std::vector<Key> keys = {
        {"PCYA_RIN10_FIX", kPerDay, [](R r) { return r.gc.PCYA_RIN10_FIX; }},
        {"PCYB_RIN10_FIX", 1.0, [](R r) { return r.gc.PCYB_RIN10_FIX; }},
        {"PCYE_RIN10_FIX", kPercent, [](R r) { return r.gc.PCYE_RIN10_FIX; }},
        {"DCYA_RIN10_FIX", kPerDay, [](R r) { return r.gc.DCYA_RIN10_FIX; }},
        {"DCYB_RIN10_FIX", 1.0, [](R r) { return r.gc.DCYB_RIN10_FIX; }},
        {"WSCD_RIN10_FIX", kPerDay, [](R r) { return r.m.WSCD_RIN10(kWqNodes); }},
        {"BRGAR_RIN10_FIX", bed, [](R r) { return r.m.BRG_RIN10(kWqNodes); }},
        {"SPO_RIN10_FIX", kPercent, [](R r) { return r.m.SPO_RIN10(kWqNodes); }},
        {"BRGBT_RIN10_FIX", 1.0, [](R r) { return r.gc.BRGBT_RIN10_FIX; }},
        {"SAT_RIN_FIX10", 1.0, [](R r) { return r.gc.SAT_RIN_FIX10; }},
        {"RTPC_RIN10_FIX", 1.0, [](R r) { return r.m.RTPC_RIN10(2); }},
        {"RTPZ_RIN10_FIX", 1.0, [](R r) { return r.m.RTPZ_RIN10(2); }},
        {"RTPCP_RIN10_FIX", 1.0, [](R r) { return r.gc.RTPCP_RIN10_FIX; }},
        {"RTDCP_RIN10_FIX", 1.0, [](R r) { return r.gc.RTDCP_RIN10_FIX; }},
        {"PCYA_TNT10_FIX", kPerDay, [](R r) { return r.gc.PCYA_TNT10_FIX; }},
        {"PCYB_TNT10_FIX", 1.0, [](R r) { return r.gc.PCYB_TNT10_FIX; }},
        {"PCYE_TNT10_FIX", 1.0, [](R r) { return r.gc.PCYE_TNT10_FIX; }},
        {"DCYA_TNT10_FIX", kPerDay, [](R r) { return r.gc.DCYA_TNT10_FIX; }},
        {"DCYB_TNT10_FIX", 1.0, [](R r) { return r.gc.DCYB_TNT10_FIX; }},
        {"WSCD_TNT10_FIX", kPerDay, [](R r) { return r.m.WSCD_TNT10(kWqNodes); }},
        {"BRGAR_TNT10_FIX", bed, [](R r) { return r.m.BRG_TNT10(kWqNodes); }},
        {"SPO_TNT10_FIX", kPercent, [](R r) { return r.m.SPO_TNT10(kWqNodes); }},
        {"BRGBT_TNT10_FIX", 1.0, [](R r) { return r.gc.BRGBT_TNT10_FIX; }},
        {"SAT_TNT_FIX10", 1.0, [](R r) { return r.gc.SAT_TNT_FIX10; }},
        {"RTPC_TNT10_FIX", 1.0, [](R r) { return r.m.RTPC_TNT10(2); }},
        {"RTPZ_TNT10_FIX", 1.0, [](R r) { return r.m.RTPZ_TNT10(2); }},
        {"RTPCN_TNT10_FIX", 1.0, [](R r) { return r.gc.RTPCN_TNT10_FIX; }},
        {"RTDCN_TNT10_FIX", 1.0, [](R r) { return r.gc.RTDCN_TNT10_FIX; }},
    };
    const WqRun r = run(3, [&](CalcFile& f) {
        detailed(f);
        // Written after detailed(), so these values replace the shared ones. They run from 101
        // upwards, one per key; two swapped keys differ by at least 1, and each ratio stays
        // positive as the reader demands.
        for (std::size_t i = 0; i < keys.size(); ++i) real(f, keys[i].key, 101.0 + double(i));
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].key);
        expectRel(keys[i].stored(r), (101.0 + double(i)) * keys[i].factor);
    }
}

TEST_F(WqKinetics, DetailedGroupsByTheNodeRule)
{
    // Triangle 1 = nodes 1, 2, 4 in group 2; triangle 2 = nodes 1, 4, 3 in
    // group 3 (equal areas): nodes 2 and 3 lie inside one group, nodes 1
    // and 4 between the two.
    const WqRun r = run(3, [](CalcFile& f) {
        // Phosphorus and oxygen take their values from the groups while nitrogen keeps the fixed
        // ones, so the test also shows that the switches work separately.
        detailed(f, 1, 0, 1);
        const char* keys[] = {"SPOP_RIN_PARA10", "BRG_RIN_PARA10", "SPON_TNT_PARA10", "BRG_TNT_PARA10", "CNB_DO_10"};
        for (int g = 1; g <= 3; ++g) {
            // Group g holds 10 * g + i for key i: group 2 has 20 for the first key and 24 for the
            // last, group 3 has 30 and 34. Group 1 has values as well, but no triangle refers to
            // it.
            for (int i = 0; i < 5; ++i) f.writeReal(Scope::complex("DIF_PARA_10", g), keys[i], g * 10.0 + i);
        }
        f.writeGridAttribute("DIF_PARA_10", Location::Cell, std::vector<int>{2, 3});
    });
    const auto& m = r.m;
    EXPECT_EQ(r.gc.WQ_GROUP_MODE, 3);
    // Node 2 touches triangle 1 alone and takes the group's number without averaging, so the
    // comparison is exact. The same holds for node 3 and triangle 2.
    EXPECT_EQ(m.SPO_RIN10(2), 20 * kPercent);
    EXPECT_EQ(m.SPO_RIN10(3), 30 * kPercent);
    EXPECT_EQ(m.BRG_RIN10(2), 21 * (kMilli * kPerDay));
    EXPECT_EQ(m.BED_DO_NODE(3), 34 * (kMilli * kPerDay));
    // Both triangles meet at node 1 and have equal areas, so the result is (20 + 30) / 2 = 25; the
    // oxygen term at node 4 is (24 + 34) / 2 = 29. Averaging adds rounding steps, hence the wider
    // tolerance.
    expectRel(m.SPO_RIN10(1), 25 * kPercent, 1e-14);
    expectRel(m.BED_DO_NODE(4), 29 * (kMilli * kPerDay), 1e-14);
    // Nitrogen keeps its fixed values (DIF_PARA12_FIX = 0).
    expectRel(m.SPO_TNT10(2), 5 * kPercent);
}

// ---- Stops ----

struct StopCase {
    int model;
    Build build;
    std::vector<std::string> lines;
};

// Shows the last line because the first is often a heading shared by several cases; the group and
// layer stand at the end.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.lines.back(); }

const std::string kGeo = "「オブジェクトブラウザー：地理情報」の";
const std::string kBad = "正しく定されていません";

std::vector<StopCase> stopCases()
{
    std::vector<StopCase> t;
    // Single substance.
    t.push_back({1,
                 [](CalcFile& f) {
                     // No "DIF_PARA1_FIX" is written, and the expected message is that of the
                     // fixed form, so a missing switch counts as 0. One row for two layers leaves
                     // layer 2 without coefficients.
                     f.writeFunctional(top, "DIF_IPC1_FIX", {{"LAY_FIX12", {1}}, {"DCY1_FIX", {1}}});
                 },
                 {"単一拡散物質(COD)拡散計算の第  2 層の諸係数が設定されていません"}});
    t.push_back({1,
                 [](CalcFile& f) {
                     integer(f, "DIF_PARA1_FIX", 1);
                     // Group 1 alone does not count as data: the groups with coefficients start at
                     // 2.
                     f.writeReal(Scope::complex("DIF_PARA_1", 1), "BRG1_INT", 0);
                 },
                 {kGeo + "物質拡散の緒係数（単一物質）にデータを設定してください。"}});
    // Returns a build that writes a valid group 2 and then replaces its functional with the given
    // rows. The rows are captured by copy because the build runs after this call has ended.
    const auto single = [](std::vector<double> rows) {
        return [rows](CalcFile& f) {
            integer(f, "DIF_PARA1_FIX", 1);
            groups(f, "DIF_PARA_1", "DIF_IPC1_00", "LAY_NM31", {"PRC1_INT"}, "BRG1_INT", {2, 2});
            layered(f, Scope::complex("DIF_PARA_1", 2), "DIF_IPC1_00", "LAY_NM31", {"PRC1_INT"}, rows, 1);
        };
    };
    t.push_back({1, single({1}), {kGeo + "物質拡散の緒係数（単一物質）の", "第  2 グループが" + kBad}});
    t.push_back(
        {1, single(std::vector<double>(101, 1)), {kGeo + "物質拡散の緒係数（単一物質）の", "第  2 グループが" + kBad}});
    // Two rows pass the size check, so the message now names the layer in addition to the group.
    // Too few and too many rows, above, share one message without a count.
    t.push_back({1, single({1, 3}), {kGeo + "物質拡散の緒係数（単一物質）の", "第  2 グループ 、第  2 層が" + kBad}});
    // Simple ecosystem: the fixed layer messages, each after the sets before it.
    const char* what6[] = {"有機態リン", "有機態チッソ", "有機態 COD ", "溶存酸素量"};
    const char* group6[] = {"リン", "窒素", "COD ", "溶存酸素量"};
    for (int s = 0; s < 4; ++s) {
        t.push_back(
            {2,
             [s](CalcFile& f) {
                 simpleFixed(f);
                 // Written over the valid block s after simpleFixed. The blocks before it remain
                 // valid, so the reader gets as far as this one; its second row repeats layer 1
                 // where 2 is needed.
                 layered(f, top, kSimpleBlocks[s].fixKey, kSimpleBlocks[s].fixLayer, kSimpleBlocks[s].fixColumns,
                         {1, 1}, 1);
             },
             {std::string("生態系（簡易）モデル拡散計算の第  2 層の") + what6[s] + "の諸係数が設定されていません"}});
        const std::string head = kGeo + "物質拡散の緒係数（生態系（簡易）モデル）、" + group6[s] + "の緒係数";
        // Each block is tried twice: with one row, which fails the size check, and with two rows
        // of which the second holds 1.5. That counts as 1 and fails the layer check.
        for (const bool layer : {false, true}) {
            t.push_back({2,
                         [s, layer](CalcFile& f) {
                             simpleRatios(f);
                             integer(f, "DIF_PARA6_FIX", 1);
                             const Scope g2 = Scope::complex("DIF_PARA_6", 2);
                             f.writeReal(Scope::complex("DIF_PARA_6", 1), "BRG_RIN_6", 0.0);
                             for (int i = 0; i < 4; ++i) {
                                 const std::vector<double> rows = i != s  ? std::vector<double>{1, 2}
                                                                  : layer ? std::vector<double>{1, 1.5}
                                                                          : std::vector<double>{1};
                                 layered(f, g2, kSimpleBlocks[i].setKey, kSimpleBlocks[i].setLayer,
                                         kSimpleBlocks[i].setColumns, rows, 1);
                             }
                             f.writeGridAttribute("DIF_PARA_6", Location::Cell, std::vector<int>{2, 2});
                         },
                         {head + (layer ? "の" : ""),
                          layer ? "第  2 グループ 、第  2 層が" + kBad : "第  2 グループが" + kBad}});
        }
    }
    t.push_back({2,
                 [](CalcFile& f) {
                     simpleRatios(f);
                     // The form asks for groups, but the file has none of this type.
                     integer(f, "DIF_PARA6_FIX", 1);
                 },
                 {kGeo + "物質拡散の緒係数（生態系（一般）モデル）にデータを設定してください。"}});
    // Detailed model: plankton rows, then the groups.
    const char* phyto[] = {
        " 種の生物増殖速度が正しく設定されていません", " 種の枯死速度が正しく設定されていません",
        " 種の呼吸速度が正しく設定されていません",     " 種の最適水温・最適日射量が正しく設定されていません",
        " 種の沈降速度が正しく設定されていません",     " 種の細胞外分泌が正しく設定されていません"};
    for (int i = 0; i < 6; ++i) {
        t.push_back({3,
                     [i](CalcFile& f) {
                         detailed(f);
                         const Plankton& p = kPhyto[i];
                         // The second row is numbered 3 where plankton group 2 is expected. The
                         // message gives the position of the group, not the number found.
                         layered(f, top, p.key, p.rows, p.columns, {1, 3}, 20);
                     },
                     {std::string("生態系（詳細）モデル拡散計算、植物プランクトン第  2") + phyto[i]}});
    }
    const char* zoo[] = {" 種の摂食速度が正しく設定されていません", " 種の死亡速度が正しく設定されていません"};
    for (int i = 0; i < 2; ++i) {
        t.push_back({3,
                     [i](CalcFile& f) {
                         detailed(f);
                         // For zooplankton the second row is missing altogether, and the message
                         // is of the same kind as for a wrong number.
                         layered(f, top, kZoo[i].key, kZoo[i].rows, kZoo[i].columns, {1}, 30);
                     },
                     {std::string("生態系（詳細）モデル拡散計算、動物プランクトン第  2") + zoo[i]}});
    }
    t.push_back({3,
                 [](CalcFile& f) {
                     // The phosphorus switch alone is enough to make the groups necessary.
                     detailed(f, 1);
                     f.writeReal(Scope::complex("DIF_PARA_10", 1), "CNB_DO_10", 0.0);
                 },
                 {kGeo + "物質拡散の緒係数（生態系（詳細）モデル）にデータを設定してください。"}});

    // Refused inputs the conditions leave open.
    t.push_back({1,
                 [](CalcFile& f) {
                     // The value columns can be left out because the number of rows is refused
                     // first.
                     f.writeFunctional(top, "DIF_IPC1_FIX", {{"LAY_FIX12", std::vector<double>(101, 1)}});
                 },
                 {" Functional \"DIF_IPC1_FIX\" has     101 rows; at most 100 layers are read."}});
    t.push_back({1,
                 [](CalcFile& f) {
                     integer(f, "DIF_PARA1_FIX", 1);
                     groups(f, "DIF_PARA_1", "DIF_IPC1_00", "LAY_NM31", {"PRC1_INT"}, "BRG1_INT", {2, 3});
                 },
                 {" Cell attribute \"DIF_PARA_1\": triangle         2 has group           3, outside 1 ..     2."}});
    t.push_back({1,
                 [](CalcFile& f) { integer(f, "DIF_PARA1_FIX", 3); },
                 {" Key \"DIF_PARA1_FIX\" is           3; it must be 0 or 1."}});
    t.push_back({2,
                 [](CalcFile& f) {
                     simpleRatios(f);
                     // A negative number tests the lower side of the switch; the single-substance
                     // case above tests the upper side with 3.
                     integer(f, "DIF_PARA6_FIX", -1);
                 },
                 {" Key \"DIF_PARA6_FIX\" is          -1; it must be 0 or 1."}});
    for (const char* key : {"DIF_PARA11_FIX", "DIF_PARA12_FIX", "DIF_PARA13_FIX"}) {
        t.push_back({3,
                     [key](CalcFile& f) {
                         detailed(f);
                         integer(f, key, 2);
                     },
                     {std::string(" Key \"") + key + "\" is           2; it must be 0 or 1."}});
    }
    // The first switch is left at 0 by detailed(). Group values are read when it is 1, so either
    // of these two set to 1 by itself would ask for values that were not read.
    for (const char* key : {"DIF_PARA12_FIX", "DIF_PARA13_FIX"}) {
        t.push_back({3,
                     [key](CalcFile& f) {
                         detailed(f);
                         integer(f, key, 1);
                     },
                     {std::string(" Key \"") + key +
                      "\" is 1 (groups of \"DIF_PARA_10\") while \"DIF_PARA11_FIX\" is  0; the group values are "
                      "read only when it is 1."}});
    }
    t.push_back({3,
                 [](CalcFile& f) {
                     detailed(f);
                     // Replaces the rows of detailed() with a zero for group 2. The next case puts
                     // -1 in the other column of group 1, so both columns and both kinds of
                     // refused value are covered.
                     f.writeFunctional(top, "PARA_BMT_MPN10",
                                       {{"MPN_FIX44", {1, 2}}, {"BTM10_CHL_FIX", {20, 0}}, {"FIS10_CHL_FIX", {1, 1}}});
                 },
                 {" Key \"BTM10_CHL_FIX\" (phytoplankton group  2) is       0.000; it must be greater than 0."}});
    t.push_back({3,
                 [](CalcFile& f) {
                     detailed(f);
                     f.writeFunctional(top, "PARA_BMT_MPN10",
                                       {{"MPN_FIX44", {1, 2}}, {"BTM10_CHL_FIX", {20, 1}}, {"FIS10_CHL_FIX", {-1, 1}}});
                 },
                 {" Key \"FIS10_CHL_FIX\" (phytoplankton group  1) is      -1.000; it must be greater than 0."}});
    // These ratios and this light constant must be positive. The number in the message is printed
    // with three decimals, so 0.0 appears as 0.000.
    for (const char* key : {"RTCL10_CHL_FIX", "RTPC_RIN10_FIX", "RTPC_TNT10_FIX", "RTPZ_RIN10_FIX", "RTPZ_TNT10_FIX"}) {
        t.push_back({3,
                     [key](CalcFile& f) {
                         detailed(f);
                         real(f, key, 0.0);
                     },
                     {std::string(" Key \"") + key + "\" is       0.000; it must be greater than 0."}});
    }
    return t;
}

class WqKineticsStop : public CaseTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WqKineticsStop, WritesTheMessageAndEndsTheRun)
{
    const StopCase& c = GetParam();
    WqOptions o;
    o.model = c.model;
    // Two groups of each kind, because the messages above name the second plankton group as the
    // one that fails.
    o.nphyto = 2;
    o.nzoo = 2;
    WqRun r(o);
    const std::string file = makeStripCase(2, c.build);
    const std::string out =
        WqRun::stop(file, [&](int fid, int& ier) { layerflow::READ_WQ_KINETICS(r.d, r.m, fid, ier, r.gc, r.k); });
    // Compares the complete output, including the padding of the numbers.
    EXPECT_EQ(out, stopLines(c.lines));
    expectCgnsCheckClean(file);
}

INSTANTIATE_TEST_SUITE_P(Files, WqKineticsStop, ::testing::ValuesIn(stopCases()));

// A program that divides the plankton by the COD ratios of the detailed
// model refuses a ratio of 0 or less; layerflow multiplies and takes it.
TEST_F(WqKinetics, PlanktonCodRatiosPositiveUnderTheOption)
{
    for (const char* key : {"RAT_CDCHL_FIX10", "RAT_CDZP_FIX10"}) {
        SCOPED_TRACE(key);
        const std::string file = makeStripCase(2, [key](CalcFile& f) {
            detailed(f);
            real(f, key, 0.0);
        });
        WqOptions o;
        o.model = 3;
        o.nphyto = 2;
        o.nzoo = 2;
        WqRun r(o);
        // The options cannot be made without an array. This test does not look at its contents, so
        // the first extent is 1.
        solver::FArray<double, 2> prc(1, 2);
        const std::string out = WqRun::stop(file, [&](int fid, int& ier) {
            layerflow::READ_WQ_KINETICS(r.d, r.m, fid, ier, r.gc, r.k, layerflow::codBasedKinetics(prc));
        });
        EXPECT_EQ(out, stopLines({std::string(" Key \"") + key + "\" is       0.000; it must be greater than 0."}));
        // The same file is read again with the default options and has to get through, which shows
        // that the refusal depends on the option and not on the data.
        r.read(file, [&](int fid, int& ier) { layerflow::READ_WQ_KINETICS(r.d, r.m, fid, ier, r.gc, r.k); });
        // One ratio is the 0 just written and the other is the 5 from detailed(), so the product
        // is 0 whichever key the loop is at. If the zero had been replaced by a default, the
        // product would differ from 0.
        EXPECT_EQ(r.m.CHL_COD_RATIO(1) * r.m.ZPN_COD_RATIO(1), 0.0);
    }
}

} // namespace
