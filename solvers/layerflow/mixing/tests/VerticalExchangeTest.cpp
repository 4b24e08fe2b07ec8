// The vertical exchange of momentum adds, into every node layer, what the
// layer-matrix kernel adds on the same terms, bit for bit, on one thread and
// on three, with the triangles listed in mesh order and shuffled.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/Threads.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/testsupport/ThreadCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace layerflow;

// Values of both signs and many magnitudes, so that a change in the order
// of the additions shows in the last bits.
void scramble(std::mt19937& rng, double* a, std::size_t n)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (std::size_t i = 0; i < n; ++i) a[i] = u(rng) * std::pow(10.0, 3.0 * u(rng));
}

// Shuffles the list positions within [first, last), every table by position
// along.
void shuffleList(ModelArrays& m, std::int32_t first, std::int32_t last, std::mt19937& rng)
{
    std::vector<std::int32_t> order(static_cast<std::size_t>(last - first));
    std::iota(order.begin(), order.end(), first);
    std::shuffle(order.begin(), order.end(), rng);
    const ModelArrays before = m;
    for (std::int32_t i = first; i < last; ++i) {
        const std::int32_t from = order[static_cast<std::size_t>(i - first)];
        m.ELEM_LIST(i) = before.ELEM_LIST(from);
        m.ACTIVE_ELEM_NLAYER(i) = before.ACTIVE_ELEM_NLAYER(from);
        for (int r = 1; r <= 3; ++r) m.ELEM_LIST_NODES(i, r) = before.ELEM_LIST_NODES(from, r);
    }
}

// The three-index mass table the record forms from its areas, stored.
solver::FArray<double, 4> storedMass3(const ModelArrays& m)
{
    const std::int64_t n = m.ELEM_MASS3.extent(1);
    solver::FArray<double, 4> t(n, 3, 3, 3);
    for (int q = 1; q <= 3; ++q)
        for (int l = 1; l <= 3; ++l)
            for (int k = 1; k <= 3; ++k)
                for (std::int64_t e = 1; e <= n; ++e) t(e, k, l, q) = m.ELEM_MASS3(e, k, l, q);
    return t;
}

struct Case {
    int threads;
    bool shuffled;
};

std::string caseName(const Case& c)
{
    return "Threads" + std::to_string(c.threads) + (c.shuffled ? "Shuffled" : "InOrder");
}
void PrintTo(const Case& c, std::ostream* os) { *os << caseName(c); }

class VerticalExchange : public ::testing::TestWithParam<Case> {};

TEST_P(VerticalExchange, AddsWhatTheLayerMatrixKernelAddsBitForBit)
{
    lftest::LayeredModel lm;
    // Three layers left of x = 400, two right of it.
    lftest::buildLayeredModel(lm, 1000.0, 500.0, 150.0, 400.0, 2);
    ModelArrays& m = *lm.m;
    std::mt19937 rng(20261218);
    if (GetParam().shuffled) {
        shuffleList(m, 1, m.LAYER_NELEM(3) + 1, rng);
        shuffleList(m, m.LAYER_NELEM(3) + 1, m.LAYER_NELEM(2) + 1, rng);
    }
    for (auto* f : {&m.W_VEL, &m.DU_IFACE, &m.DV_IFACE, &m.MOM_RHS_U, &m.MOM_RHS_V})
        scramble(rng, f->data(), static_cast<std::size_t>(f->size()));
    scramble(rng, m.ELEM_AREA.data(), static_cast<std::size_t>(m.ELEM_AREA.size()));
    const ModelArrays start = m;

    BUILD_LAYER_ELEMENT_MATRICES(
        m.LAYER_NELEM, m.ACTIVE_ELEM_NLAYER, m.ELEM_LIST, m.ELEM_LIST_NODES,
        {InterfaceTerms{&m.MOM_RHS_U, &m.W_VEL, &m.DU_IFACE}, InterfaceTerms{&m.MOM_RHS_V, &m.W_VEL, &m.DV_IFACE}},
        storedMass3(m));
    const ModelArrays kernel = m;

    m = start;
    int used = 0;
    {
        const lftest::OnThreads on(GetParam().threads);
        verticalExchange(m);
        used = cornerOwners(m).threads();
    }

    ASSERT_EQ(used, GetParam().threads);
    for (const auto table : {&ModelArrays::MOM_RHS_U, &ModelArrays::MOM_RHS_V}) {
        const auto& got = m.*table;
        const auto& want = kernel.*table;
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * static_cast<std::size_t>(got.size())), 0);
        EXPECT_NE(std::memcmp(got.data(), (start.*table).data(), sizeof(double) * static_cast<std::size_t>(got.size())),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndOrder, VerticalExchange,
                         ::testing::Values(Case{1, false}, Case{3, false}, Case{1, true}, Case{3, true}),
                         [](const ::testing::TestParamInfo<Case>& p) { return caseName(p.param); });

} // namespace
