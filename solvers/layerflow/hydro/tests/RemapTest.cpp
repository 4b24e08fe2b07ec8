/*
 * Checks how water columns are re-layered when the lower face of the surface layer moves to a new
 * target. A table of cases gives thickness ranges and a rule for the shift of that face; the
 * columns drawn from it become the nodes of a record, which the remaps change in place. One test
 * compares depth, depth integrals and uniform fields before and after, the other holds the scalar
 * remaps to the result of the flow. In both, the flow remap runs first, because the scalars are
 * expected to follow the layering it records.
 */
#include "layerflow/hydro/Relayering.h"

#include <gtest/gtest.h>

#include <random>

using namespace layerflow;

namespace {

constexpr int kLayers = 5;
// Entry k - 1 belongs to layer k. The 0.0 of the last layer is no upper limit: "B1 bottom of
// NLAYER" starts layer 5 at 0.1 to 2.0 and lets it grow by up to 0.5.
const double kLayDep[kLayers] = {1.0, 0.8, 1.2, 0.9, 0.0};

// One water column before a re-layering.
struct Column {
    int n = 1;          // layers
    double H = 1.0;     // surface layer
    double h = 0.0;     // bottom layer (n >= 2); interior layers are standard
    // A positive shift raises the face, so the surface layer thins and the layers below gain; a
    // negative one lowers it.
    double shift = 0.0; // target minus present lower face of layer 1
    bool wet = true;
    bool conserving = true; // the formulas conserve the depth integral
    bool changes = true;    // the layering moves
};

double uni(std::mt19937& r, double a, double b) { return std::uniform_real_distribution<double>(a, b)(r); }

// Widened from float, so the value is that of 0.05f and not of the double 0.05; the cases that
// draw right up to HMIN depend on this difference.
const double HMIN = widen(0.05f);
const double LAYER_REF = widen(0.2f) * kLayDep[0];

// How a case draws the shift of its column (target minus present face).
enum class Shift {
    Range,        // s in [lo, hi]
    Split,        // a target between the bed and LAYER_REF under the level
    AboveSplit,   // just over LAYER_REF under the level: no split
    UpToStandard, // the bottom layer grows to at most its standard thickness
    Shrink,       // the bottom layer keeps at least HMIN
    MergeThin,    // under HMIN of the bottom layer is left
    MergeThrough, // the interfaces sink through the bottom layer, by at most hi
};

struct Case {
    const char* name;
    int n;
    double H0, H1, h0, h1; // surface and bottom thickness ranges
    Shift rule;
    // Range reads both limits and MergeThrough only hi; the other rules take theirs from the drawn
    // column, so their rows hold 0.
    double lo, hi;
    bool conserving = true, changes = true, wet = true;
};

// The B2 and B3 rows start layer 3 at 1.0 of its standard 1.2, so the first 0.2 of the rise fills
// it. A rest under HMIN opens no layer, a rest of HMIN or more opens layer 4. In "thin merged
// layer kept", layers 2 and 3 hold 0.8 + 0.1 = 0.9 and a shift of -0.86 would leave 0.04, under
// HMIN, so the old layering is expected to stay.
const Case kCases[] = {
    {"A split", 1, 1.0, 3.0, 0, 0, Shift::Split, 0, 0},
    {"A target too high", 1, 1.0, 3.0, 0, 0, Shift::AboveSplit, 0, 0, true, false},
    {"B1 bottom of NLAYER", kLayers, 0.6, 1.5, 0.1, 2.0, Shift::Range, 0.01, 0.5},
    {"B1 grows", 3, 0.6, 1.5, 0.1, 0.8, Shift::UpToStandard, 0, 0},
    {"B2 fills", 3, 0.6, 1.5, 1.0, 1.0, Shift::Range, 0.2 + 0.001 * HMIN, 0.2 + 0.999 * HMIN},
    {"B3 opens", 3, 0.8, 1.5, 1.0, 1.0, Shift::Range, 0.2 + HMIN, 0.6},
    {"C1 shrinks", 4, 0.6, 1.5, 0.3, 0.9, Shift::Shrink, 0, 0},
    {"C2 merges", 3, 0.6, 1.5, 0.1, 0.5, Shift::MergeThin, 0, 0},
    {"C2 into the surface", 2, 0.6, 1.5, 0.1, 0.5, Shift::MergeThin, 0, 0},
    {"C3 merges", 3, 0.6, 1.5, 0.1, 0.3, Shift::MergeThrough, 0, 0.6},
    {"C3 into the surface", 2, 0.6, 1.5, 0.1, 0.3, Shift::MergeThrough, 0, 0.5, false},
    {"D", 3, 0.6, 1.5, 0.5, 0.5, Shift::Range, 0, 0, true, false},
    {"dry", 3, 1.0, 1.0, 0.5, 0.5, Shift::Range, 0.3, 0.3, true, false, false},
    {"thin merged layer kept", 3, 1.0, 1.0, 0.1, 0.1, Shift::Range, -0.899, -0.86, true, false},
    {"thin surface kept", 3, 0.3, 0.3, 0.2, 0.2, Shift::Range, 0.26, 0.29, true, false},
};

Column draw(const Case& cs, std::mt19937& r)
{
    // The thicknesses are drawn before the shift because most rules bound the shift by them.
    Column c;
    c.n = cs.n;
    c.H = uni(r, cs.H0, cs.H1);
    c.h = cs.n >= 2 ? uni(r, cs.h0, cs.h1) : 0.0;
    c.conserving = cs.conserving;
    c.changes = cs.changes;
    c.wet = cs.wet;
    switch (cs.rule) {
    case Shift::Range: c.shift = uni(r, cs.lo, cs.hi); break;
    // With H = 2.0 the shift lies between about 0.06 and 1.79: the new lower layer gets more than
    // HMIN and the surface layer keeps more than LAYER_REF.
    case Shift::Split: c.shift = uni(r, HMIN + 0.01, c.H - LAYER_REF - 0.01); break;
    case Shift::AboveSplit: c.shift = c.H - LAYER_REF + 1e-9; break;
    case Shift::UpToStandard: c.shift = uni(r, 0.01, kLayDep[cs.n - 1] - c.h); break;
    case Shift::Shrink: c.shift = -uni(r, 0.01, c.h - HMIN); break;
    // Leaves a fraction of HMIN: h = 0.3 and a draw of 0.5 give a shift of about -0.275, so 0.025
    // remains of the bottom layer.
    case Shift::MergeThin: c.shift = -(c.h - uni(r, 0.0, 0.999) * HMIN); break;
    case Shift::MergeThrough: c.shift = -uni(r, c.h + 0.01, cs.hi); break;
    }
    return c;
}

// A record of `cols` water columns (one node each) with the arrays of the
// remaps.
struct Record {
    ModelArrays m;
    GlobalConditions gc;
    Constants c;
    explicit Record(const std::vector<Column>& cols)
    {
        const int nn = static_cast<int>(cols.size());
        setConstantsBlock(c);
        gc.NLAYER = kLayers;
        gc.LAYER_REF = LAYER_REF;
        for (auto* a : {&m.H_SURF, &m.BED_ELEV, &m.WATER_LEVEL, &m.TARGET_LEVEL, &m.REMAP_NODE_WORK}) a->allocate(nn);
        for (auto* a : {&m.U_VEL, &m.V_VEL, &m.LAYER_THICK, &m.Z_BOT, &m.REMAP_THICK, &m.COD}) a->allocate(nn, kLayers);
        m.NODE_NLAYER.allocate(nn);
        m.REMAP_NLAYER.allocate(nn);
        m.WET_LAYER.allocate(nn, kLayers);
        m.LAY_DEP.allocate(kLayers);
        for (int k = 1; k <= kLayers; ++k) m.LAY_DEP(k) = kLayDep[k - 1];
        for (int i = 1; i <= nn; ++i) {
            const Column& col = cols[static_cast<std::size_t>(i - 1)];
            m.NODE_NLAYER(i) = col.n;
            m.H_SURF(i) = col.H;
            m.LAYER_THICK(i, 1) = col.H;
            for (int k = 2; k < col.n; ++k) m.LAYER_THICK(i, k) = m.LAY_DEP(k);
            if (col.n >= 2) m.LAYER_THICK(i, col.n) = col.h;
            m.BED_ELEV(i) = -5.0;
            // The face of layer 1 is built up from the bed: for n = 3 and h = 0.5 the layers below
            // hold 0.8 + 0.5 = 1.3, so the face is at -3.7, and a shift of 0.3 puts the target at
            // -3.4.
            double below = 0.0;
            for (int k = 2; k <= col.n; ++k) below += m.LAYER_THICK(i, k);
            m.Z_BOT(i, 1) = m.BED_ELEV(i) + below;
            m.WATER_LEVEL(i) = m.Z_BOT(i, 1) + col.H;
            m.TARGET_LEVEL(i) = m.Z_BOT(i, 1) + col.shift;
            m.WET_LAYER(i, 1) = col.wet ? 1 : 0;
        }
    }
};

// Depth integral of f at node i. `after` selects the recorded new layer count and thicknesses, so
// f must already be remapped then.
double content(const ModelArrays& m, const solver::FArray<double, 2>& f, int i, bool after)
{
    double sum = 0.0;
    const int n = after ? m.REMAP_NLAYER(i) : m.NODE_NLAYER(i);
    for (int k = 1; k <= n; ++k) sum += (after ? m.REMAP_THICK(i, k) : m.LAYER_THICK(i, k)) * f(i, k);
    return sum;
}

TEST(Remap, TableOfCasesKeepsDepthContentAndUniformFields)
{
    // One generator serves the whole table, so a row added or moved changes the draws of the rows
    // after it.
    std::mt19937 rng(17);
    for (const Case& cs : kCases) {
        SCOPED_TRACE(cs.name);
        std::vector<Column> cols;
        for (int r = 0; r < 20; ++r) cols.push_back(draw(cs, rng));
        // Columns 1..20 carry random fields, 21..40 uniform ones.
        std::vector<Column> all = cols;
        // Nodes i and i + 20 have the same column, so each drawn layering is tested with both
        // kinds of field.
        all.insert(all.end(), cols.begin(), cols.end());
        Record rec(all);
        ModelArrays& m = rec.m;
        const int nn = static_cast<int>(all.size());
        std::uniform_real_distribution<double> val(-1.0, 1.0);
        for (int i = 1; i <= nn; ++i)
            for (int k = 1; k <= kLayers; ++k) {
                const bool uniform = i > 20;
                m.U_VEL(i, k) = uniform ? 0.7 : val(rng);
                m.V_VEL(i, k) = uniform ? -0.3 : val(rng);
                m.COD(i, k) = uniform ? 2.5 : val(rng);
            }
        const auto u0 = m.U_VEL, v0 = m.V_VEL, cod0 = m.COD;
        // mu, mv and mc copy depth0 while it is still all zeros, to get its size; entry 0 is
        // unused since nodes count from 1.
        std::vector<double> depth0(static_cast<std::size_t>(nn) + 1), mu(depth0), mv(depth0), mc(depth0);
        for (int i = 1; i <= nn; ++i) {
            for (int k = 1; k <= m.NODE_NLAYER(i); ++k) depth0[static_cast<std::size_t>(i)] += m.LAYER_THICK(i, k);
            mu[static_cast<std::size_t>(i)] = content(m, m.U_VEL, i, false);
            mv[static_cast<std::size_t>(i)] = content(m, m.V_VEL, i, false);
            mc[static_cast<std::size_t>(i)] = content(m, m.COD, i, false);
        }

        REMAP_FLOW_LAYERS(m, rec.gc, rec.c);
        REMAP_WQ1_LAYERS(m, m.COD, rec.gc, rec.c);

        for (int i = 1; i <= nn; ++i) {
            const Column& col = all[static_cast<std::size_t>(i - 1)];
            const std::size_t si = static_cast<std::size_t>(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(m.LAYER_THICK(i, 1), m.H_SURF(i));
            double depth = 0.0;
            for (int k = 1; k <= m.REMAP_NLAYER(i); ++k) {
                depth += m.REMAP_THICK(i, k);
                // This also holds where the layering stays, as the table draws no layer thinner
                // than 0.1.
                if (col.wet) {
                    EXPECT_GE(m.REMAP_THICK(i, k), rec.c.HMIN) << "layer " << k;
                }
            }
            EXPECT_NEAR(depth, depth0[si], 1e-12);
            // Where nothing may move the comparison is exact and covers all kLayers, including the
            // entries below the column's last layer.
            if (!col.changes) {
                EXPECT_EQ(m.REMAP_NLAYER(i), col.n);
                EXPECT_EQ(m.REMAP_NODE_WORK(i), 0.0);
                for (int k = 1; k <= kLayers; ++k) {
                    EXPECT_EQ(m.U_VEL(i, k), u0(i, k));
                    EXPECT_EQ(m.COD(i, k), cod0(i, k));
                }
                continue;
            }
            // A bottom layer that only grows or shrinks (B1, C1) keeps its layer count, so a
            // nonzero REMAP_NODE_WORK also counts as a move.
            EXPECT_TRUE(m.REMAP_NLAYER(i) != col.n || m.REMAP_NODE_WORK(i) != 0.0) << "the layering moves";
            if (col.conserving) {
                EXPECT_NEAR(content(m, m.U_VEL, i, true), mu[si], 1e-12);
                EXPECT_NEAR(content(m, m.V_VEL, i, true), mv[si], 1e-12);
                EXPECT_NEAR(content(m, m.COD, i, true), mc[si], 1e-12);
            }
            for (int k = 1; k <= kLayers; ++k) {
                // The layer given up by a merge must read 0: with n = 3 merged to 2 layers, layer
                // 3 is checked for 0 and layers 1 and 2 for the uniform value. The larger of the
                // two counts also brings in a newly opened layer.
                const bool merged = m.REMAP_NLAYER(i) < col.n && k == col.n;
                if (i > 20 && k <= std::max(m.REMAP_NLAYER(i), col.n)) {
                    EXPECT_NEAR(m.U_VEL(i, k), merged ? 0.0 : 0.7, 1e-14) << "layer " << k;
                    EXPECT_NEAR(m.COD(i, k), merged ? 0.0 : 2.5, 1e-14) << "layer " << k;
                }
            }
        }
    }
}

TEST(Remap, ScalarsFollowTheRecordedLayeringOfTheFlow)
{
    std::mt19937 rng(23);
    std::vector<Column> cols;
    // All cases share one record here, five columns each, so neighbouring nodes follow different
    // branches in a single call.
    for (const Case& cs : kCases)
        for (int r = 0; r < 5; ++r) cols.push_back(draw(cs, rng));
    Record rec(cols);
    ModelArrays& m = rec.m;
    const int nn = static_cast<int>(cols.size());
    solver::FArray<double, 2> temp(nn, kLayers), chl(nn, kLayers);
    solver::FArray<double, 3> sus(nn, 3, kLayers);
    std::uniform_real_distribution<double> val(0.0, 30.0);
    for (int i = 1; i <= nn; ++i)
        for (int k = 1; k <= kLayers; ++k) {
            // The scalars start equal to the velocity in every layer, so the flow's own result
            // serves as the expected value, also for columns whose depth integral is not
            // conserved.
            m.U_VEL(i, k) = temp(i, k) = val(rng);
            chl(i, k) = 1.0;
            for (int g = 1; g <= 3; ++g) sus(i, g, k) = temp(i, k);
        }
    const auto sus0 = sus;
    REMAP_FLOW_LAYERS(m, rec.gc, rec.c);
    REMAP_DENSITY_LAYERS(m, temp, chl, rec.gc, rec.c);
    // Only 2 of the 3 classes are passed as active; the third shows where the remap must stop.
    REMAP_SEDIMENT_LAYERS(m, sus, 2, rec.gc, rec.c);
    for (int i = 1; i <= nn; ++i)
        for (int k = 1; k <= kLayers; ++k) {
            EXPECT_DOUBLE_EQ(temp(i, k), m.U_VEL(i, k)) << i << " " << k;
            for (int g = 1; g <= 2; ++g) EXPECT_DOUBLE_EQ(sus(i, g, k), m.U_VEL(i, k));
            EXPECT_EQ(sus(i, 3, k), sus0(i, 3, k)); // classes beyond NGRAIN are left alone
        }
}

} // namespace
