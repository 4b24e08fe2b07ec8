/*
 * Checks how a solver program ends, and the floating-point helpers. A stop ends the whole process,
 * so those tests run a helper program as a child and look at its exit status, its standard output
 * and the files it leaves in a fresh folder. The helper writes its print file and a progress line
 * before it ends, so the tests can tell whether buffered output got out. The exit hook and
 * floating-point tests run inside the test process itself.
 */
#include "GfortranRunner.h"

#include "solver/Cp932.h"
#include "solver/FloatingPoint.h"
#include "solver/RecordFile.h"
#include "solver/Stop.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// The status stays -1 when the helper cannot be started, and is also -1 when a signal ends it.
struct HelperRun {
    int status = -1;
    std::string out;
};

HelperRun runHelper(const std::string& args)
{
    HelperRun r;
    // The shell splits args, so callers put each path in quotes. popen captures standard output
    // only.
    const std::string cmd = std::string("'") + SOLVERCORE_STOP_HELPER + "' " + args;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Called after the output has been read to its end, so the helper is never left waiting on a
    // full pipe.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// What the helper's format gives for the value 10: two slashes make two line ends, 10X ten blanks,
// then the text in CP932 and the number in five columns.
const std::string kPrintRecord = "\n\n" + std::string(10, ' ') + solver::toCp932("層数　　　　　     = ") + "   10\n";

// Gives each test its own folder. If the folder cannot be made, the test body is skipped, but
// TearDown still runs; removeDir ignores the empty name.
class StopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testutil::makeScratchDir("stop");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { testutil::removeDir(dir_); }
    std::string print() const { return dir_ + "/print.txt"; }
    std::string marker() const { return dir_ + "/closed.txt"; }
    std::string dir_;
};

} // namespace

TEST_F(StopTest, FatalStopExitsNonZeroAfterFlushingAndClosing)
{
    const HelperRun r = runHelper("fatal '" + print() + "' '" + marker() + "'");
    EXPECT_EQ(r.status, solver::kFatalExitStatus);
    // The progress line comes first, then the message lines, with each empty string printed as an
    // empty line.
    EXPECT_EQ(r.out, "\n progress  1\n\n\n\n SURVEY FILE 10 DOSE NOT FIND \n\n     GOOD LUCK  !!\n");
    EXPECT_EQ(testutil::readFile(print()), kPrintRecord);
    EXPECT_EQ(testutil::readFile(marker()), "closed\n");
}

TEST_F(StopTest, StopTextAndJapaneseMessages)
{
    HelperRun r = runHelper("stoptext '" + print() + "'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("*** Open error of CGNS file ***\n"), std::string::npos) << r.out;
    r = runHelper("japanese '" + print() + "'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(solver::toCp932("層数が  101設定されています。 層数は最大 100層までです\n")),
              std::string::npos);
}

TEST_F(StopTest, FatalStopLeavesNoHalfWrittenRecordFile)
{
    // The helper takes the restart file as its fourth argument, so the marker must be passed as
    // well.
    const std::string restart = dir_ + "/restart.bin";
    const HelperRun r = runHelper("restart '" + print() + "' '" + marker() + "' '" + restart + "'");
    EXPECT_EQ(r.status, solver::kFatalExitStatus);
    // The earlier file is untouched and no partial file remains.
    solver::RecordFile f;
    f.open(restart, solver::RecordFile::Mode::Read);
    double t = 0;
    f.read(t);
    EXPECT_EQ(t, 1.0);
    // The file holds the one record of the first version and nothing after it.
    EXPECT_THROW(f.skipRecord(), solver::RecordEndOfFile);
    f.close();
    EXPECT_TRUE(testutil::readFile(restart + ".partial").empty());
    EXPECT_EQ(testutil::readFile(marker()), "closed\n");
}

TEST_F(StopTest, NormalEndExitsZeroWithEverythingWritten)
{
    HelperRun r = runHelper("normal '" + print() + "' '" + marker() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(testutil::readFile(print()), kPrintRecord);
    EXPECT_EQ(testutil::readFile(marker()), "closed\n");
    // Returning 0 from runSolverMain must end with the same status as normalEnd.
    r = runHelper("return '" + print() + "' '" + marker() + "'");
    EXPECT_EQ(r.status, 0);
}

TEST_F(StopTest, EscapingErrorBecomesFatalStop)
{
    const HelperRun r = runHelper("throw '" + print() + "' '" + marker() + "'");
    // An error that leaves the solver's main function must give the same status, flushed print
    // file and closing hook as a direct fatalStop.
    EXPECT_EQ(r.status, solver::kFatalExitStatus);
    EXPECT_NE(r.out.find("end of file while reading 'survey.txt'"), std::string::npos) << r.out;
    EXPECT_EQ(testutil::readFile(print()), kPrintRecord);
    EXPECT_EQ(testutil::readFile(marker()), "closed\n");
}

TEST(ExitHookTest, HooksRunNewestFirstAndOnce)
{
    std::string order;
    solver::addExitHook([&]() { order += "a"; });
    const int b = solver::addExitHook([&]() { order += "b"; });
    solver::addExitHook([&]() { throw std::runtime_error("fails"); });
    solver::addExitHook([&]() { order += "c"; });
    solver::removeExitHook(b);
    solver::runExitHooks();
    // The newest hook adds "c", the next one throws without stopping the rest, b has been removed,
    // and a comes last.
    EXPECT_EQ(order, "ca");
    // The first run used up the hooks. They refer to the local string order, so none may stay
    // registered after this test.
    solver::runExitHooks();
    EXPECT_EQ(order, "ca");
}

TEST(FloatingPointTest, FlushToZeroAndRestore)
{
    // volatile makes the processor do the arithmetic at run time, under the mode then set, where
    // the compiler could otherwise work it out beforehand.
    volatile double smallest = DBL_MIN;
    volatile double subnormal = DBL_MIN / 4;
    ASSERT_NE(subnormal, 0.0);
    const solver::FloatingPointState before = solver::enableFlushToZero();
    EXPECT_TRUE(solver::flushToZeroEnabled());
    volatile double result = smallest / 4;          // subnormal result
    // The subnormal operand counts as zero, so the sum is exactly DBL_MIN, where ordinary
    // arithmetic would give 1.25 times that.
    volatile double operand = subnormal + smallest; // subnormal operand
    // The mode is put back before the checks, so a failing one cannot leave it on for later tests.
    solver::restoreFloatingPoint(before);
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(operand, DBL_MIN);
    EXPECT_FALSE(solver::flushToZeroEnabled());
    result = smallest / 4;
    EXPECT_NE(result, 0.0);
}

TEST(FloatingPointTest, SolverConstantsAndTruncation)
{
    // Widening a float keeps its rounding error, so the result differs from the double 0.05.
    EXPECT_EQ(solver::single(0.05f), 0.05000000074505806);
    EXPECT_EQ(solver::single(9.8f), 9.800000190734863);
    EXPECT_EQ(solver::truncInt32(2.9), 2);
    EXPECT_EQ(solver::truncInt32(-0.5), 0);
    EXPECT_EQ(solver::truncInt32(-2.9), -2);
    // Values beyond the 32-bit range stop at its ends, and NaN gives 0; a plain cast would be
    // undefined for these.
    EXPECT_EQ(solver::truncInt32(1e12), 2147483647);
    EXPECT_EQ(solver::truncInt32(-1e12), -2147483647 - 1);
    EXPECT_EQ(solver::truncInt32(std::nan("")), 0);
}
