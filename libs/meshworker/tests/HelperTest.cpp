/*
 * Compares triangulation through the real helper with the same work done in-process. The array
 * tests go through run, which turns an engine record into plain vectors that can be compared and
 * releases the record. Other tests cover a large reply, the stream variant against a MeshWorker
 * run, and the messages for refused input. Point sets come from a seeded generator whose first
 * four points are the corners that the shared segment list relies on.
 */
#include <meshworker/MeshWorker.h>
#include <meshworker/TriangleProcess.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

using meshworker::MeshWorker;
using meshworker::TriangleProcess;

namespace {

// Comparison is exact, coordinates included, so a value that changed on its way through the
// request or reply would show up.
struct Arrays {
    std::vector<double> p;
    std::vector<int> t, s, sm, e, em;
    bool operator==(const Arrays& o) const
    {
        return p == o.p && t == o.t && s == o.s && sm == o.sm && e == o.e && em == o.em;
    }
};

Arrays run(const std::string& switches, const std::vector<double>& points, const std::vector<int>& segments,
           const std::vector<int>& markers, bool sameProcess)
{
    triangleio_t out;
    std::memset(&out, 0, sizeof(out));
    TriangleProcess::execute(switches, points, {}, segments, markers, {}, {}, &out, sameProcess);
    Arrays a;
    MeshWorker::copyToVectors(&out, &a.p, &a.t, &a.s, &a.sm, &a.e, &a.em);
    // The record may be released only after its contents are in the vectors; the returned Arrays
    // no longer depends on it.
    MeshWorker::freeTriangleIo(&out);
    return a;
}

// Returns n + 4 points as x, y pairs, so n = 400 gives 808 values. The corners take indices 0 to
// 3, and the random points keep at least 0.5 away from the sides, so none falls on the boundary.
std::vector<double> randomSquare(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(0.5, 99.5);
    std::vector<double> pts = {0, 0, 100, 0, 100, 100, 0, 100};
    for (int i = 0; i < n; ++i) {
        pts.push_back(d(gen));
        pts.push_back(d(gen));
    }
    return pts;
}

// Four sides of the square plus two inner segments, 4-5 and 6-7. The highest index is 7, so
// randomSquare needs n of at least 4 to go with this list.
const std::vector<int> kRing = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 6, 7};
// One marker per segment, six in all; the last two belong to the inner segments.
const std::vector<int> kMarkers = {2, 2, 2, 2, 9, 0};

TEST(Helper, SameArraysAsInProcess)
{
    const std::vector<double> pts = randomSquare(400, 3);
    for (const char* sw : {"pjzQ", "epjzQ", "pjzQq20", "epjzQYa10"}) {
        const Arrays here = run(sw, pts, kRing, kMarkers, true);
        const Arrays there = run(sw, pts, kRing, kMarkers, false);
        EXPECT_FALSE(here.t.empty()) << sw;
        EXPECT_TRUE(here == there) << sw;
    }
}

TEST(Helper, ReplyOfSeveralMegabytes)
{
    const std::vector<double> pts = randomSquare(200000, 8);
    const Arrays there = run("epjzQ", pts, kRing, kMarkers, false);
    // 200k points give about 16 MB of reply.
    EXPECT_EQ(there.p.size(), pts.size());
    // With 200004 points, 4 of them on the hull, a full triangulation has 2 * 200004 - 4 - 2 =
    // 400002 triangles of three indices each, so the bound leaves some room.
    EXPECT_GT(there.t.size(), 3u * 390000u);
}

TEST(Helper, StreamVariantCopiesTheReplyBytes)
{
    const std::vector<double> pts = randomSquare(50, 4);
    std::ostringstream request;
    MeshWorker::writeFromVectors(pts, {}, kRing, kMarkers, {}, {}, &request);
    std::istringstream in(request.str());
    std::ostringstream reply;
    TriangleProcess::execute("epjzQ", &in, &reply);

    MeshWorker worker;
    // The first stream has been read to its end, so the same request bytes are opened again for
    // the in-process run.
    std::istringstream again(request.str());
    worker.read(&again);
    worker.execTriangulate("epjzQ");
    std::ostringstream expected;
    worker.write(&expected);
    EXPECT_EQ(reply.str(), expected.str());
}

// Two points cannot form a triangle. The engine's code stays in the helper, and the caller gets
// only the general message because runHelper looks at nothing but the exit status.
TEST(Helper, EngineFailureInHelperIsTriangulationFailed)
{
    triangleio_t out;
    std::memset(&out, 0, sizeof(out));
    try {
        TriangleProcess::execute("pjzQ", {0, 0, 1, 1}, {}, {}, {}, {}, {}, &out, false);
        FAIL() << "no exception";
    } catch (const meshworker::TriangleProcessError& e) {
        EXPECT_STREQ(e.what(), "Triangulation failed.");
    }
    EXPECT_EQ(out.pointlist, nullptr);
}

TEST(Helper, MarkerArrayShorterThanSegmentsIsRefused)
{
    // Six segments, two markers: neither run may read markers that are not there.
    struct Case {
        bool sameProcess;
        const char* message;
    };
    // In-process, checkSegmentMarkers throws before the engine starts and its code shows in the
    // message; through the helper the same refusal arrives as a non-zero status.
    const Case cases[] = {{true, "triangle_mesh_create failed: 4"}, {false, "Triangulation failed."}};
    const std::vector<double> points = randomSquare(4, 3);
    const std::vector<int> markers = {2, 2};
    for (const Case& c : cases) {
        triangleio_t out;
        std::memset(&out, 0, sizeof(out));
        try {
            TriangleProcess::execute("pjzQ", points, {}, kRing, markers, {}, {}, &out, c.sameProcess);
            FAIL() << "no exception, same process " << c.sameProcess;
        } catch (const meshworker::TriangleProcessError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(out.pointlist, nullptr);
        EXPECT_EQ(markers.size(), 2u);
    }
    // A full marker array still runs.
    EXPECT_FALSE(run("pjzQ", points, kRing, kMarkers, true).t.empty());
}

} // namespace
