/*
 * Tests the in-process route and the record functions of MeshWorker without starting a helper.
 * Records are filled with a non-zero byte pattern beforehand, so a field that a function forgets
 * to set is noticed. The remaining tests check the mesh of a small square, the engine codes in
 * error messages, and the state that copies of a MeshWorker share.
 */
#include <meshworker/MeshWorker.h>
#include <meshworker/TriangleProcess.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using meshworker::MeshWorker;
using meshworker::TriangleProcess;
using meshworker::TriangleProcessError;

namespace {

// A square with one inner point at index 4. Joining that point to the corners gives 4 triangles
// and 8 edges: 4 sides and 4 spokes.
const std::vector<double> kSquare = {0, 0, 10, 0, 10, 10, 0, 10, 5, 4};
const std::vector<int> kRing = {0, 1, 1, 2, 2, 3, 3, 0};

// Compares the raw bytes of the whole record, so fields that are not named in a test are covered
// too.
bool allCleared(const triangleio_t& io)
{
    triangleio_t zero;
    std::memset(&zero, 0, sizeof(zero));
    return std::memcmp(&zero, &io, sizeof(io)) == 0;
}

void poison(triangleio_t* io) { std::memset(io, 0x5a, sizeof(*io)); }

// Counts come from integer division: 7 coordinates give 3 points, 5 triangle indices give 1
// triangle and 3 segment indices give 1 segment. The record points into the vectors without
// copying, so they must outlive it.
TEST(Record, LinkCountsWholeItemsAndLinksEmptyAsNull)
{
    std::vector<double> points = {0, 0, 1, 0, 0, 1, 9}; // odd: last value ignored
    std::vector<int> triangles = {0, 1, 2, 0, 1};       // 3k + 2
    std::vector<int> segments = {0, 1, 1};              // odd
    std::vector<int> markers = {4};
    std::vector<int> edges, edgeMarkers;
    triangleio_t io;
    poison(&io);
    MeshWorker::linkToTriangulateio(&points, &triangles, &segments, &markers, &edges, &edgeMarkers, &io);
    EXPECT_EQ(io.pointlist, points.data());
    EXPECT_EQ(io.numberofpoints, 3);
    EXPECT_EQ(io.trianglelist, triangles.data());
    EXPECT_EQ(io.numberoftriangles, 1);
    EXPECT_EQ(io.segmentlist, segments.data());
    EXPECT_EQ(io.numberofsegments, 1);
    EXPECT_EQ(io.segmentmarkerlist, markers.data());
    EXPECT_EQ(io.edgelist, nullptr);
    EXPECT_EQ(io.edgemarkerlist, nullptr);
    EXPECT_EQ(io.numberofedges, 0);
    EXPECT_EQ(io.pointattributelist, nullptr);
    EXPECT_EQ(io.neighborlist, nullptr);
    EXPECT_EQ(io.holelist, nullptr);
    EXPECT_EQ(io.numberofcorners, 0);
    EXPECT_EQ(io.numberofregions, 0);
}

TEST(Record, ClearAndFreeOfClearedRecord)
{
    triangleio_t io;
    poison(&io);
    MeshWorker::clearTriangleIo(&io);
    EXPECT_TRUE(allCleared(io));
    // A cleared record holds only null pointers, so freeing it is allowed and leaves it cleared.
    MeshWorker::freeTriangleIo(&io); // releases nothing
    EXPECT_TRUE(allCleared(io));
}

TEST(InProcess, TriangulatesAndLeavesInputsUnchanged)
{
    const std::vector<double> points = kSquare;
    const std::vector<int> segments = kRing;
    const std::vector<int> markers = {3, 0, 0, 0};
    const std::vector<int> none;
    triangleio_t out;
    // The output record needs no preparation by the caller on this route, because
    // execute_sameProcess clears it before the run.
    poison(&out);
    TriangleProcess::execute("epjzQ", points, none, segments, markers, none, none, &out, true);
    EXPECT_EQ(points, kSquare);
    EXPECT_EQ(segments, kRing);
    EXPECT_EQ(out.numberofpoints, 5);
    EXPECT_EQ(out.numberoftriangles, 4);
    EXPECT_EQ(out.numberofsegments, 4);
    EXPECT_EQ(out.numberofedges, 8);
    EXPECT_NE(out.neighborlist, nullptr);

    std::vector<double> p;
    std::vector<int> t, s, sm, e, em;
    MeshWorker::copyToVectors(&out, &p, &t, &s, &sm, &e, &em);
    EXPECT_EQ(p, kSquare);
    // Flat sizes follow from the counts: 4 triangles of 3 indices, 4 segment markers, 8 edges of 2
    // indices and 8 edge markers.
    EXPECT_EQ(t.size(), 12u);
    EXPECT_EQ(sm.size(), 4u);
    EXPECT_EQ(e.size(), 16u);
    EXPECT_EQ(em.size(), 8u);
    // Only the first segment was given marker 3. The three sides given 0 come back as 1, so
    // exactly one 3 is expected and no 0 remains.
    int threes = 0;
    for (int m : sm) {
        threes += (m == 3);
        EXPECT_TRUE(m == 3 || m == 1);
    }
    EXPECT_EQ(threes, 1);
    MeshWorker::freeTriangleIo(&out);
}

TEST(InProcess, FailuresCarryTheEngineCode)
{
    struct Case {
        const char* switches;
        std::vector<double> points;
        std::vector<int> segments;
        const char* message;
    };
    // The third case names point 9 where only 0 to 4 exist. Its marker array is empty and so
    // passes checkSegmentMarkers, which means the refusal comes from the engine itself.
    const std::vector<Case> cases = {
        {"pjzQx", kSquare, kRing, "triangle_mesh_create failed: 3"},
        {"pjzQ", {0, 0, 1, 1}, {}, "triangle_mesh_create failed: 4"},
        {"pjzQ", kSquare, {0, 9}, "triangle_mesh_create failed: 4"},
        {"pjzQq60", kSquare, kRing, "triangle_mesh_create failed: 1"},
    };
    for (const Case& c : cases) {
        const std::vector<double> before = c.points;
        triangleio_t out;
        poison(&out);
        try {
            TriangleProcess::execute(c.switches, c.points, {}, c.segments, {}, {}, {}, &out, true);
            FAIL() << c.switches << ": no exception";
        } catch (const TriangleProcessError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The pattern is gone although the run failed: the record was cleared first, and the copy
        // step is not reached when mesh creation fails.
        EXPECT_TRUE(allCleared(out)) << c.switches;
        EXPECT_EQ(c.points, before);
    }
}

TEST(InProcess, ErrorIsARuntimeError)
{
    TriangleProcessError e("x");
    TriangleProcessError copy(e);
    copy = e;
    const std::runtime_error& base = copy;
    EXPECT_STREQ(base.what(), "x");
}

TEST(MeshWorkerState, ExecTriangulateAndCopiesShareState)
{
    MeshWorker worker;
    worker.setVectors(kSquare, {}, kRing, {}, {}, {});
    MeshWorker copy;
    // Assignment shares the state instead of duplicating it, so a run started through one object
    // shows its result through the other.
    copy = worker;
    copy.execTriangulate("pjzQ");
    EXPECT_EQ(worker.out(), copy.out());
    EXPECT_EQ(worker.out()->numberoftriangles, 4);
    // A second run replaces the first result.
    worker.execTriangulate("pjzQa10");
    // The run was started on worker but is read through copy, and the count above 4 shows that the
    // new result took the old one's place.
    EXPECT_GT(copy.out()->numberoftriangles, 4);
    EXPECT_THROW(worker.execTriangulate("pjzQ?"), TriangleProcessError);

    // The input arrays outlast both the successful runs and the failed one, so the record still
    // counts 5 points and 4 segments.
    triangleio_t in;
    worker.setupInput(&in);
    EXPECT_EQ(in.numberofpoints, 5);
    EXPECT_EQ(in.numberofsegments, 4);
}

} // namespace
