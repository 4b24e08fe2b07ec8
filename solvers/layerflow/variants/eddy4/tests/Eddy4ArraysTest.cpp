// The arrays of layerflow_eddy4 beside the model record, and the element
// spans and squares its record selects.
#include "layerflow/core/Constants.h"
#include "layerflow/eddy4/RunSolver.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

namespace lf = layerflow;

// Sizes a model from its three main counts; the other sizing inputs keep their default values.
lf::Dimensions dimensions(std::int32_t nnode, std::int32_t nelem, std::int32_t nlayer)
{
    lf::SizingInputs in;
    in.NNODE = nnode;
    in.NELEM = nelem;
    in.NLAYER = nlayer;
    lf::Dimensions d;
    lf::applySwitchCounts(d, in);
    return d;
}

TEST(Eddy4Arrays, SizeReportExceedsLayerflowsByTheOwnArrays)
{
    // With 30 nodes, 50 triangles and 3 layers the own arrays take (100 + 90) * 8 + 50 * 4 = 1720
    // bytes, the excess expected below.
    const lf::Dimensions d = dimensions(30, 50, 3);
    lf::eddy4::Eddy4Arrays e;
    const lf::Variant v = lf::eddy4::variant(e);

    // Text still buffered from before is written out first, so it cannot end up in the captured
    // report.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    const std::int64_t total = lf::reportModelArraysSize(d, v.arrays);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" MODEL ARRAYS: " + std::to_string(total) + " BYTES"), std::string::npos) << out;
    // The squared spans, the pressure steps and the triangle of each list
    // position that the two methods' viscosities belong to.
    EXPECT_EQ(total - lf::modelArraysBytes(d), (2 * 50 + 30 * 3) * 8 + 50 * 4);

    auto m = std::make_unique<lf::ModelArrays>();
    // The same options as in the size report are passed, so the bytes really allocated in both
    // records can be compared with the reported total.
    lf::allocateModelArrays(*m, d, false, v.arrays);
    EXPECT_EQ(e.ELEM_XSPAN_SQ.extent(1), 50);
    EXPECT_EQ(e.ELEM_YSPAN_SQ.extent(1), 50);
    EXPECT_EQ(e.PRESSURE_STEP.extent(1), 30);
    EXPECT_EQ(e.PRESSURE_STEP.extent(2), 3);
    EXPECT_EQ(lf::allocatedBytes(*m) + e.allocatedBytes(), total);
    // The release gets the options too, as it has to reach the arrays of e, which lie outside the
    // model record.
    lf::releaseModelArrays(*m, v.arrays);
    EXPECT_EQ(e.allocatedBytes(), 0);
}

TEST(Eddy4Arrays, SquaresAreTheSpansSquaredOnALargeMesh)
{
    // About 50k triangles of the triangulation engine on an L-shaped region.
    const lftest::Mesh mesh =
        lftest::meshPolygon({{0, 0}, {900, 0}, {900, 400}, {400, 400}, {400, 700}, {0, 700}}, 15.0);
    const std::int32_t nnode = mesh.nnode(), nelem = std::int32_t(mesh.triangles.size() / 3);
    // These bounds stop the test if the mesh generator gives a mesh far from the intended size,
    // before any array is allocated.
    ASSERT_GT(nelem, 40000);
    ASSERT_LT(nelem, 80000);
    const lf::Dimensions d = dimensions(nnode, nelem, 1);
    lf::eddy4::Eddy4Arrays e;
    const lf::Variant v = lf::eddy4::variant(e);
    auto m = std::make_unique<lf::ModelArrays>();
    lf::allocateModelArrays(*m, d, false, v.arrays);
    lf::Grid grid;
    grid.ELEM_N1.allocate(nelem), grid.ELEM_N2.allocate(nelem), grid.ELEM_N3.allocate(nelem);
    grid.NODE_X.allocate(nnode), grid.NODE_Y.allocate(nnode);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        grid.NODE_X(n) = mesh.x[std::size_t(n - 1)];
        grid.NODE_Y(n) = mesh.y[std::size_t(n - 1)];
    }
    for (std::int32_t t = 1; t <= nelem; ++t) {
        // The mesh lists three node numbers per triangle from index 0: t = 1 reads entries 0 to 2,
        // t = 2 reads entries 3 to 5. The numbers are copied unchanged.
        grid.ELEM_N1(t) = mesh.triangles[std::size_t(3 * t - 3)];
        grid.ELEM_N2(t) = mesh.triangles[std::size_t(3 * t - 2)];
        grid.ELEM_N3(t) = mesh.triangles[std::size_t(3 * t - 1)];
    }
    lf::GlobalConditions gc;
    gc.GRADIENT_CODE = 1;
    lf::Constants c;
    lf::setConstantsBlock(c);
    // The squares go into e through the pointers in v.extentSquares, while the plain spans go into
    // the model record.
    lf::ELEMENT_AREAS_GRADIENTS(grid, *m, gc, c, v.extentOutput, v.extentSquares);
    std::int32_t wrong = 0;
    for (std::int32_t t = 1; t <= nelem; ++t) {
        const double sx = m->ELEM_SPAN_X(t), sy = m->ELEM_SPAN_Y(t);
        // The negated test also counts a NaN span as wrong, since NaN > 0 is false. The
        // comparisons are exact because a square must be the very product of the stored span with
        // itself.
        if (!(sx > 0.0 && sy > 0.0) || m->ELEM_SPAN2_X(t) != sx || m->ELEM_SPAN2_Y(t) != sy ||
            e.ELEM_XSPAN_SQ(t) != sx * sx || e.ELEM_YSPAN_SQ(t) != sy * sy)
            ++wrong;
    }
    // Counting first gives one result for the whole mesh instead of a message for each of the many
    // triangles.
    EXPECT_EQ(wrong, 0);
    lf::releaseModelArrays(*m, v.arrays);
}

} // namespace
