/*
 * Checks how the model's arrays are sized, allocated, reported, copied and released. Switches and
 * mesh counts go through applySwitchCounts into a Dimensions record, from which
 * allocateModelArrays sizes the arrays; modelArraysBytes and forEachArraySize compute the same
 * sizes without allocating. The tests compare extents with the switches, and byte totals with each
 * other and with hand-worked products. The fatal-stop tests check that impossible sizes and failed
 * allocations end the run with the array's name.
 */
#include "layerflow/core/ModelArrays.h"
#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/testsupport/FatalStop.h"

#include <solver/Stop.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace layerflow;

namespace {

// Three different counts, so an extent taken from the wrong one shows up in the comparison.
constexpr int kNodes = 10, kElems = 12, kLayers = 3;

Dimensions dimsFor(int icon6, int icon7, int mpn = 1, int zpn = 1)
{
    SizingInputs in;
    in.NNODE = kNodes;
    in.NELEM = kElems;
    in.NLAYER = kLayers;
    // The C++ array counts from 0, so index 5 holds ICON(6) and index 6 holds ICON(7).
    in.ICON[5] = icon6;
    in.ICON[6] = icon7;
    in.MPN_COUNT = mpn;
    in.ZPN_COUNT = zpn;
    Dimensions d;
    d.NBOUND = 2;
    d.NBND_NODE_MAX = 4;
    applySwitchCounts(d, in);
    return d;
}

// Collects the extents of the first rank dimensions, which are numbered from 1.
template <typename A>
std::vector<std::int64_t> extents(const A& a, int rank)
{
    std::vector<std::int64_t> e;
    for (int i = 1; i <= rank; ++i) e.push_back(a.extent(i));
    return e;
}

using Ext = std::vector<std::int64_t>;

} // namespace

TEST(ModelArrays, ExtentsFollowTheSwitches)
{
    struct Case {
        int icon6, icon7, mpn, zpn;
        Ext temperature, denGrad, cod, rin6, brgRin6, chl10, zpn10, outCod, susConc;
    } cases[] = {
        // density off and on, water quality off
        {0,
         0,
         1,
         1,
         {1, kLayers},
         {1, kLayers},
         {1, kLayers},
         {1, kLayers},
         {1},
         {1, kLayers, 1},
         {1, kLayers, 1},
         {kNodes, kLayers},
         {1, 1, kLayers}},
        {1,
         0,
         1,
         1,
         {kNodes, kLayers},
         {kElems, kLayers},
         {1, kLayers},
         {1, kLayers},
         {1},
         {1, kLayers, 1},
         {1, kLayers, 1},
         {kNodes, kLayers},
         {1, 1, kLayers}},
        // single substance
        {0,
         1,
         1,
         1,
         {1, kLayers},
         {1, kLayers},
         {kNodes, kLayers},
         {1, kLayers},
         {1},
         {1, kLayers, 1},
         {1, kLayers, 1},
         {kNodes, kLayers},
         {1, 1, kLayers}},
        // simple ecosystem
        {0,
         2,
         1,
         1,
         {1, kLayers},
         {1, kLayers},
         {kNodes, kLayers},
         {kNodes, kLayers},
         {kElems},
         {1, kLayers, 1},
         {1, kLayers, 1},
         {kNodes, kLayers},
         {1, 1, kLayers}},
        // detailed ecosystem: 9 phytoplankton groups capped to 6; COD stays full size
        {1,
         3,
         9,
         4,
         {kNodes, kLayers},
         {kElems, kLayers},
         {kNodes, kLayers},
         {1, kLayers},
         {1},
         {kNodes, kLayers, 6},
         {kNodes, kLayers, 4},
         {kNodes, kLayers},
         {1, 1, kLayers}},
    };
    // Each case gets a new record, so no extent can be left over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE("ICON_06=" + std::to_string(c.icon6) + " ICON_07=" + std::to_string(c.icon7));
        auto m = std::make_unique<ModelArrays>();
        allocateModelArrays(*m, dimsFor(c.icon6, c.icon7, c.mpn, c.zpn));
        EXPECT_EQ(extents(m->TEMPERATURE, 2), c.temperature);
        EXPECT_EQ(extents(m->DENSITY, 2), c.temperature);
        EXPECT_EQ(extents(m->DEN_GRAD_X, 2), c.denGrad);
        // The density terms form the corner-triple table and its row sums
        // where they read them.
        EXPECT_EQ(extents(m->ELEM_TENSOR4_H, 3), (Ext{1, 10, 1}));
        EXPECT_EQ(extents(m->DEN_PRESS_SUM, 3), (Ext{1, 3, 1}));
        EXPECT_EQ(extents(m->COD, 2), c.cod);
        EXPECT_EQ(extents(m->RIN6, 2), c.rin6);
        EXPECT_EQ(extents(m->BRG_RIN6, 1), c.brgRin6);
        EXPECT_EQ(extents(m->CHL10, 3), c.chl10);
        EXPECT_EQ(extents(m->ZPN10, 3), c.zpn10);
        // The boundary table has one row for each of the two boundaries and shares its third
        // extent with CHL10, so the cap of 6 groups must reach both.
        EXPECT_EQ(extents(m->BC_CHL10, 3), (Ext{2, kLayers, c.chl10[2]}));
        EXPECT_EQ(extents(m->OUT_COD, 2), c.outCod);
        EXPECT_EQ(extents(m->TTT_INT, 2), (Ext{kNodes, kLayers}));
        EXPECT_EQ(extents(m->SUS_CONC, 3), c.susConc);
        EXPECT_EQ(extents(m->USTAR, 1), Ext{kNodes});
        EXPECT_EQ(extents(m->ELEM_MATRIX_ROWSUM, 2), (Ext{kElems, 3}));
        EXPECT_EQ(extents(m->DISCH_INNER_NODES, 2), (Ext{2, 8}));
    }
}

TEST(ModelArrays, TheTensorSlotsAreTheTenCornerTriplesInEveryOrder)
{
    // The ten triples a <= b <= c take the slots 1..10 in turn; every order
    // of a triple's corners gives its slot.
    int next = 1;
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b)
            for (int c = b; c <= 3; ++c) {
                SCOPED_TRACE(std::to_string(a) + std::to_string(b) + std::to_string(c));
                // The loops run through 111, 112, 113, 122, 123, 133, 222, 223, 233, 333, so 112
                // must give slot 2 and 233 slot 9.
                EXPECT_EQ(tensor4Slot(a, b, c), next++);
                // The five other orders of the corners; some of them coincide when corners repeat.
                for (const auto& p :
                     {std::array<int, 3>{a, c, b}, std::array<int, 3>{b, a, c}, std::array<int, 3>{b, c, a},
                      std::array<int, 3>{c, a, b}, std::array<int, 3>{c, b, a}})
                    EXPECT_EQ(tensor4Slot(p[0], p[1], p[2]), tensor4Slot(a, b, c));
            }
    // next has moved one past the last slot, to 11.
    EXPECT_EQ(next - 1, kTensor4Slots);
}

TEST(ModelArrays, SedimentExtentsFollowTheSedimentSwitchAlone)
{
    // The sediment arrays are sized whenever ICON(13) = 1, whatever
    // water-quality model runs; otherwise every sediment count is 1.
    for (const int icon7 : {0, 1, 3}) {
        for (const int icon13 : {0, 1}) {
            SCOPED_TRACE("ICON_07 " + std::to_string(icon7) + ", ICON(13) " + std::to_string(icon13));
            SizingInputs in;
            in.NNODE = kNodes;
            in.NELEM = kElems;
            in.NLAYER = kLayers;
            in.ICON[5] = 1;
            in.ICON[6] = icon7;
            in.ICON[12] = icon13;
            // Set for both values of the switch, so a grain count of 1 comes from the switch and
            // not from the input.
            in.NGRAIN_MAX = 4;
            Dimensions d;
            applySwitchCounts(d, in);
            const bool on = icon13 == 1;
            EXPECT_EQ(d.NNODE_SED, on ? kNodes : 1);
            EXPECT_EQ(d.NELEM_SED, on ? kElems : 1);
            EXPECT_EQ(d.NGRAIN_SED, on ? 4 : 1);
            EXPECT_EQ(d.NBED_SED, on ? 15 : 1);
        }
    }
}

TEST(ModelArrays, ScalarTransportTablesHaveEveryPositionOnlyWithAScalarModel)
{
    // The table only the scalar transport reads: full with density, any
    // water-quality model or the sediment model, one position without; the
    // tables no routine reads (the advection and diffusion matrices the
    // transport forms where it reads them among them): one position whatever
    // runs.
    struct Case {
        int icon6, icon7, icon13;
        bool full;
    };
    // One case with every switch off, then each kind of scalar model in turn; any one of them must
    // be enough for the full table.
    for (const Case c :
         {Case{0, 0, 0, false}, Case{1, 0, 0, true}, Case{0, 1, 0, true}, Case{0, 3, 0, true}, Case{0, 0, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.icon6) + " " + std::to_string(c.icon7) + " " + std::to_string(c.icon13));
        SizingInputs in;
        in.NNODE = kNodes;
        in.NELEM = kElems;
        in.NLAYER = kLayers;
        in.ICON[5] = c.icon6;
        in.ICON[6] = c.icon7;
        in.ICON[12] = c.icon13;
        Dimensions d;
        applySwitchCounts(d, in);
        auto m = std::make_unique<ModelArrays>();
        allocateModelArrays(*m, d, false);
        // The full table has 12 rows and the reduced one 1; the other two extents stay the same.
        EXPECT_EQ(extents(m->ELEM_MASS_INVH, 3), (Ext{c.full ? kElems : 1, 6, kLayers}));
        for (const auto* a : {&m->ELEM_GRADH_XX, &m->ELEM_GRADH_YY, &m->ELEM_GRADH_XY, &m->ELEM_DIFF_MAT_X,
                              &m->ELEM_DIFF_MAT_Y, &m->ELEM_DIFF_MAT_XY, &m->ELEM_ADV_MAT})
            EXPECT_EQ(extents(*a, 4), (Ext{1, 3, 3, 1}));
        // A table that keeps its full size in all five cases, in contrast to ELEM_MASS_INVH.
        EXPECT_EQ(extents(m->LAYER_ELEM_MASS, 3), (Ext{kElems, 6, kLayers}));
    }
}

TEST(ModelArrays, ZeroAndNegativeCountsGiveEmptyDimensions)
{
    Dimensions d = dimsFor(0, 0);
    d.NBOUND = 0;
    // Changed after applySwitchCounts has run, so the counts derived there keep their values;
    // TEMPERATURE below still has its one row.
    d.NNODE = -5;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d);
    // An empty first dimension leaves the second at its own count, the 4 set in dimsFor.
    EXPECT_EQ(extents(m->BND_NODES, 2), (Ext{0, 4}));
    EXPECT_EQ(m->BND_NODES.size(), 0);
    EXPECT_EQ(extents(m->U_VEL, 2), (Ext{0, kLayers}));
    EXPECT_EQ(m->U_VEL.size(), 0);
    // The model counts keep their own value.
    EXPECT_EQ(extents(m->TEMPERATURE, 2), (Ext{1, kLayers}));
}

TEST(ModelArrays, SectionTablesHaveOneRowPerArea)
{
    // More areas than sections per area: the per-area count must still
    // hold every area.
    Dimensions d = dimsFor(0, 0);
    // Five areas with two sections each: a per-area table sized by the wrong count would have 2
    // rows instead of 5.
    d.NSECTION = 5;
    d.NSECTION_PT = 2;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false);
    EXPECT_EQ(extents(m->GROUP_NSECTION, 1), Ext{5});
    EXPECT_EQ(extents(m->SECTION_LEFT_NODE, 2), (Ext{5, 2}));
    EXPECT_EQ(extents(m->SECTION_NODES, 3), (Ext{5, 2, kNodes}));
}

TEST(ModelArrays, ReleaseFreesEverything)
{
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, dimsFor(1, 3, 2, 2));
    // Without this check the zero after the release would also hold for a record that had never
    // been allocated.
    EXPECT_GT(allocatedBytes(*m), 0);
    releaseModelArrays(*m);
    EXPECT_EQ(allocatedBytes(*m), 0);
}

namespace {

Dimensions largeCase(int nnode, int nelem)
{
    // Density and the simple model on, with realistic table widths.
    SizingInputs in;
    in.NNODE = nnode;
    in.NELEM = nelem;
    in.NLAYER = 10;
    in.ICON[5] = 1;
    in.ICON[6] = 2;
    Dimensions d;
    d.NBOUND = 4;
    d.NBND_NODE_MAX = 300;
    d.NSERIES = 50;
    d.NODE_ELEM_W = 12;
    d.NODE_ADJ_W2 = 40;
    d.NODE_ADJ_W3 = 10;
    d.ELEM_ADJ_W1 = 15;
    d.ELEM_ADJ_W2 = 40;
    d.ELEM_ADJ_W3 = 120;
    applySwitchCounts(d, in);
    return d;
}

std::string reportOf(const Dimensions& d, std::int64_t* total)
{
    // Text still in the stdio buffer would otherwise be written into the capture and come before
    // the report.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    *total = reportModelArraysSize(d);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(ModelArrays, ReportsTheTotalOfALargeCase)
{
    // 100k nodes, 199k triangles, 10 layers: the size pass only (the
    // arrays would take several GB).
    const Dimensions d = largeCase(100000, 199000);
    std::int64_t sum = 0;
    int count = 0;
    forEachArraySize(d, [&](const ArraySize& s) {
        // The byte count enters the sum, so an overflowed size must show up as a failure here.
        EXPECT_FALSE(s.overflow) << s.name;
        sum += s.bytes;
        ++count;
    });
    // Guards the sums below: a list that visited nothing would give 0 everywhere and still agree.
    EXPECT_GT(count, 400);
    std::int64_t total = 0;
    const std::string out = reportOf(d, &total);
    // Three routes to the total must agree: the sum over the visited sizes, the value the report
    // returns and modelArraysBytes.
    EXPECT_EQ(total, sum);
    EXPECT_EQ(modelArraysBytes(d), sum);
    // rfind with start 0 returns 0 only if the text begins with the pattern, so the report has to
    // open the output.
    EXPECT_EQ(out.rfind(" MODEL ARRAYS: " + std::to_string(sum) + " BYTES (", 0), 0u) << out;
    // One (NELEM, 6, NLAYER) table and the density table of corner triples
    // (formed where it is read: its ten slots alone) by hand.
    std::int64_t layerMass = 0, table58 = 0;
    forEachArraySize(d, [&](const ArraySize& s) {
        if (std::string(s.name) == "LAYER_ELEM_MASS") layerMass = s.bytes;
        if (std::string(s.name) == "ELEM_TENSOR4_H") table58 = s.bytes;
    });
    // 199000 * 6 * 10 entries of 8 bytes make 95,520,000 bytes. A name that was not found would
    // leave 0 and fail.
    EXPECT_EQ(layerMass, std::int64_t(199000) * 6 * 10 * 8);
    // Ten slots of 8 bytes, whatever the size of the mesh.
    EXPECT_EQ(table58, std::int64_t(10) * 8);
}

TEST(ModelArrays, AllocatedSizeEqualsTheReportedSum)
{
    // The same switches on a mesh small enough to allocate.
    const Dimensions d = largeCase(1000, 1990);
    std::int64_t total = 0;
    reportOf(d, &total);
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    auto m = std::make_unique<ModelArrays>();
    // Called without switching off the report, so the captured text must hold the total that the
    // size pass gave.
    allocateModelArrays(*m, d);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::to_string(total) + " BYTES"), std::string::npos);
    // Compares the storage held after allocation with the computed sum, so an array sized
    // differently in the two passes shows up.
    EXPECT_EQ(allocatedBytes(*m), total);
    // Density is on, so the table has a row for each element: 1990 * 10 * 8 = 159,200 bytes.
    EXPECT_EQ(static_cast<std::int64_t>(m->DEN_GRAD_X.bytes()), std::int64_t(1990) * 10 * 8);
}

TEST(ModelArraysDeathTest, SizeThatCannotBeHadStopsBeforeAllocating)
{
    Dimensions d = dimsFor(0, 0);
    // A section table of these three extents has 8e18 entries, which a signed 64-bit count still
    // holds; at 4 bytes each the size is 3.2e19 bytes, past the limit of about 9.2e18.
    d.NSECTION = 2000000;
    d.NSECTION_PT = 2000000;
    d.NNODE = 2000000;
    bool overflow = false;
    // On overflow the total is 0, not a partial sum, so the flag is what tells it from an empty
    // model.
    EXPECT_EQ(modelArraysBytes(d, &overflow), 0);
    EXPECT_TRUE(overflow);
    const std::string out = lftest::expectFatalStop([&] {
        ModelArrays m;
        allocateModelArrays(m, d);
    });
    // Several array names begin with SECTION_, so the pattern leaves open which of them is
    // reported.
    EXPECT_THAT(out, testing::ContainsRegex("SIZE OF SECTION_[A-Z_]* IS TOO LARGE"));
}

TEST(ModelArraysDeathTest, MemoryThatCannotBeHadStopsWithTheArrayName)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits do not mix with the address sanitizer";
#else
    // About 2 GB of arrays under a 1 GB address-space limit.
    Dimensions d = dimsFor(0, 0);
    // A single array of reals over nodes and layers takes 2000000 * 10 * 8 = 160 MB, so seven of
    // them already pass the limit. The sizes do not overflow, which leaves the failure to the
    // allocation itself.
    d.NNODE = 2000000;
    d.NLAYER = 10;
    const std::string out = lftest::expectFatalStop([&] {
        struct rlimit lim;
        lim.rlim_cur = lim.rlim_max = rlim_t(1) << 30;
        // Set before the record is built, so that its allocations fall under the limit.
        setrlimit(RLIMIT_AS, &lim);
        ModelArrays m;
        allocateModelArrays(m, d);
    });
    // The order matters: first the total, then the line with the array's name and the memory
    // error, then the stop message.
    EXPECT_THAT(out, testing::ContainsRegex(" MODEL ARRAYS: [0-9]+ BYTES(.|\n)* MODEL ARRAYS: [A-Z0-9_]+: .*memory.*\n "
                                            "MODEL ARRAYS CANNOT BE ALLOCATED"));
#endif
}

namespace {

// A program's own list of one array of NNODE^4 reals: too large for any
// real mesh.
struct HugeList : ArrayList {
    bool allocated = false;
    void forEachSize(const ArrayExtents& x, const ArraySizeVisitor& f) const override
    {
        f(arraySizeOf<double>("OWN_HUGE", x.NNODE, x.NNODE, x.NNODE, x.NNODE));
    }
    void allocate(const ArrayExtents&, const char*&) override { allocated = true; }
    void release() override {}
    std::int64_t allocatedBytes() const override { return 0; }
    void forEachArray(const ArrayVisitor&) override {}
};

} // namespace

TEST(ModelArraysDeathTest, OwnListIsCheckedBeforeAnythingIsAllocated)
{
    Dimensions d = dimsFor(0, 0);
    // The fourth power is 1e20, so even the number of entries exceeds 64 bits, before the 8 bytes
    // per entry are counted.
    d.NNODE = 100000;
    HugeList own;
    ArrayOptions o;
    // The options hold a plain pointer, so the list has to outlive the calls that use them.
    o.own = &own;
    bool overflow = false;
    EXPECT_EQ(modelArraysBytes(d, &overflow, o), 0);
    EXPECT_TRUE(overflow);
    const std::string out = lftest::expectFatalStop([&] {
        ModelArrays m;
        allocateModelArrays(m, d, false, o);
        // Not reached: nothing of the record may be allocated first.
        std::printf("allocated %lld\n", static_cast<long long>(allocatedBytes(m)));
    });
    // The whole output is compared, so the line printed after the allocation would make the test
    // fail if the run got that far.
    EXPECT_EQ(out,
              lftest::stopLines({" MODEL ARRAYS: SIZE OF OWN_HUGE IS TOO LARGE", " MODEL ARRAYS CANNOT BE ALLOCATED"}));
}

TEST(ModelArrays, FullFieldRowsWidenOnlyTheFourFields)
{
    // Density and water quality are off, so the four fields would have one row each; the ten rows
    // below come from the option alone.
    const Dimensions d = dimsFor(0, 0);
    ArrayOptions o;
    o.fieldRows = FieldRows::Full;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false, o);
    for (const auto* a : {&m->TEMPERATURE, &m->CHLORINITY, &m->DENSITY, &m->DO6}) EXPECT_EQ(a->extent(1), kNodes);
    // Neighbouring arrays outside the four fields keep their single row.
    EXPECT_EQ(m->TEMPERATURE_LOSS.extent(1), 1);
    EXPECT_EQ(m->RIN6.extent(1), 1);
    // Four fields gain 9 rows of 3 layers at 8 bytes each, 864 bytes in all, so nothing else may
    // have grown.
    EXPECT_EQ(modelArraysBytes(d, nullptr, o) - modelArraysBytes(d), 4 * 8 * (kNodes - 1) * kLayers);
}

TEST(ModelArrays, ElementMatricesOfACopyAreFormedFromItsOwnTriangles)
{
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, dimsFor(0, 0), false);
    // Zero until the element integrals are bound, as a cleared table.
    m->ELEM_AREA(2) = 4.0;
    EXPECT_EQ(m->ELEM_MATRIX(2, 1, 1), 0.0);
    const double m2[9] = {1.0 / 6, 1.0 / 12, 1.0 / 12, 1.0 / 12, 1.0 / 6, 1.0 / 12, 1.0 / 12, 1.0 / 12, 1.0 / 6};
    // From here on entries are formed on reading, as the element's area times the matching entry
    // of m2.
    m->ELEM_MATRIX.bind(m->ELEM_AREA, m2);
    // The third of the area is stored by itself and does not follow later changes of ELEM_AREA.
    m->ELEM_AREA3(2) = 4.0 / 3.0;
    m->ELEM_DNDX(2, 1) = 0.3;
    m->ELEM_DNDX(2, 3) = -0.7;
    ModelArrays copy = *m;
    // Changed in the copy alone, so a table still tied to the original's area would give half the
    // expected values.
    copy.ELEM_AREA(2) = 8.0;
    copy.ELEM_DNDX(2, 1) = 0.6;
    m.reset(); // the copy must not look at the original's storage
    // 8 / 12, about 0.667; the original's area of 4 would give about 0.333.
    EXPECT_EQ(copy.ELEM_MATRIX(2, 1, 2), 8.0 * (1.0 / 12));
    EXPECT_EQ(copy.ELEM_MATRIX(2, 3, 3), 8.0 * (1.0 / 6));
    // Uses the copied third 4/3 and the copy's new 0.6, about -0.56. The comparison is exact, so a
    // different order of the factors could round differently.
    EXPECT_EQ(copy.ELEM_KXX(2, 1, 3), 4.0 / 3.0 * 0.6 * -0.7);
    // Nothing was bound for this table, so it reads as 0 in the copy too.
    EXPECT_EQ(copy.ELEM_MASS3(2, 1, 2, 3), 0.0);
}
