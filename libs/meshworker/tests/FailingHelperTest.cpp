#include <meshworker/MeshWorker.h>
#include <meshworker/TriangleProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

using meshworker::TriangleProcess;
using meshworker::TriangleProcessError;

namespace {

// Set during static initialization, before a test can call helperPath, which keeps the first path
// it finds for the rest of the process.
const bool helperConfigured = setenv("TAFO_MESHWORKER_HELPER", TEST_HELPER_PATH, 1) == 0;

TEST(FailingHelper, NonZeroStatusIsTriangulationFailedAndLeavesOutputAlone)
{
    ASSERT_TRUE(helperConfigured);
    ASSERT_EQ(TriangleProcess::helperPath(), TEST_HELPER_PATH);
    // The first request is several MB, so the helper that exits at once
    // makes the writer hit a closed pipe.
    std::vector<double> big(3000000, 1.0);
    std::vector<double> small = {0, 0, 1, 0, 0, 1};
    struct Case {
        const char* mode;
        const std::vector<double>* points;
    };
    for (const Case& c : {Case{"exit-at-once", &big}, Case{"abort", &small}, Case{"reply-then-fail", &small},
                          Case{"plain-failure", &small}}) {
        triangleio_t out;
        std::memset(&out, 0, sizeof(out));
        int marker = 42;
        // The address serves only as a recognisable value that is compared later and never read
        // through; together with the count 7 it shows whether the record was written to.
        out.pointlist = reinterpret_cast<double*>(&marker);
        out.numberofpoints = 7;
        try {
            TriangleProcess::execute(c.mode, *c.points, {}, {}, {}, {}, {}, &out, false);
            FAIL() << c.mode << ": no exception";
        } catch (const TriangleProcessError& e) {
            EXPECT_STREQ(e.what(), "Triangulation failed.") << c.mode;
        }
        EXPECT_EQ(out.pointlist, reinterpret_cast<double*>(&marker)) << c.mode;
        EXPECT_EQ(out.numberofpoints, 7) << c.mode;
    }
}

TEST(FailingHelper, StreamVariantWritesNothingOnFailure)
{
    std::istringstream request(std::string(72, '\0'));
    std::ostringstream reply;
    // This mode prints some output before it exits with status 3, so the empty reply below proves
    // that partial output is held back.
    EXPECT_THROW(TriangleProcess::execute("reply-then-fail", &request, &reply), TriangleProcessError);
    EXPECT_TRUE(reply.str().empty());
}

} // namespace
