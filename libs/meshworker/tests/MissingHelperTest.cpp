/*
 * Checks that the configured helper path is used as given and that a helper that cannot be started
 * surfaces as a Poco exception, not as a TriangleProcessError, with the output record still
 * zeroed.
 */
#include <meshworker/TriangleProcess.h>

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

const bool helperConfigured = setenv("TAFO_MESHWORKER_HELPER", TEST_HELPER_PATH, 1) == 0;

TEST(MissingHelper, LaunchFailurePassesToCallerAndOutputStaysEmpty)
{
    triangleio_t out;
    std::memset(&out, 0, sizeof(out));
    EXPECT_THROW(meshworker::TriangleProcess::execute("pzQ", {0, 0, 1, 0, 0, 1}, {}, {}, {}, {}, {}, &out, false),
                 Poco::Exception);
    EXPECT_EQ(out.pointlist, nullptr);
    EXPECT_EQ(out.numberofpoints, 0);
}

TEST(MissingHelper, ConfiguredPathIsTaken)
{
    ASSERT_TRUE(helperConfigured);
    EXPECT_EQ(meshworker::TriangleProcess::helperPath(), TEST_HELPER_PATH);
}

} // namespace
