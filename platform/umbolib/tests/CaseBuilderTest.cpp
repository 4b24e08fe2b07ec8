// The case builder program: valid CGNS that VTK loads, and clear failures.
#include "ClosedConsole.h"
#include "ToolCheck.h"

#include "umbolib/CalcFile.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace umbolib;

namespace {

class CaseBuilderTest : public ToolCheckTest {
protected:
    // Runs the builder; returns its exit code, stderr in err_.
    // A prefix runs shell commands first, such as a limit.
    int build(const std::string& args, const std::string& prefix = std::string())
    {
        std::string errFile = file("stderr.txt");
        int rc = std::system((prefix + shq(UMBO_CASEBUILDER) + " " + args + " 2> " + shq(errFile)).c_str());
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        err_ = ss.str();
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // Each case text, as the case file, makes the builder fail with exit 1
    // and a message holding the case's text, and leaves no file behind.
    void expectFailures(const std::vector<std::pair<std::string, std::string>>& cases,
                        const std::string& prefix = std::string())
    {
        for (const auto& [text, message] : cases) {
            std::ofstream(file("bad.txt")) << text;
            std::string out = file("bad.cgn");
            EXPECT_EQ(build(shq(file("bad.txt")) + " " + shq(out), prefix), 1) << text;
            EXPECT_NE(err_.find(message), std::string::npos) << text << " gave: " << err_;
            EXPECT_FALSE(std::filesystem::exists(out)) << text;
            EXPECT_EQ(leftBeside(out), "") << text;
        }
    }

    // The names of files beside `out` that begin with its name and ".part"
    // (the builder's temporary files), blank-separated.
    std::string leftBeside(const std::string& out) const
    {
        std::string left;
        const std::string prefix = std::filesystem::path(out).filename().string() + ".part";
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename().string().rfind(prefix, 0) == 0) left += e.path().filename().string() + " ";
        return left;
    }

    // Waits for the temporary of a builder of out that then reads its case
    // (the CGNS library makes the file anew first: it is gone for an
    // instant); returns leftBeside(out).
    std::string waitForTemporary(const std::string& out) const
    {
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < 1000 && leftBeside(out).empty(); ++k) ::usleep(10000);
            ::usleep(200000); // into the read of the case
        }
        for (int k = 0; k < 1000 && leftBeside(out).empty(); ++k) ::usleep(10000);
        return leftBeside(out);
    }

    std::string err_;
};

TEST_F(CaseBuilderTest, CaseAndResultsPassCgnsCheckAndLoadInVtk)
{
    std::string out = file("Case1.cgn");
    ASSERT_EQ(build(shq(kData + "/case.txt") + " " + shq(out)), 0) << err_;
    expectCgnsCheckClean(out);
    expectVtkLoads(out, 0, "");
    ASSERT_EQ(build("--append " + shq(kData + "/results.txt") + " " + shq(out)), 0) << err_;
    expectCgnsCheckClean(out);
    // VTK shows a name longer than a node name by its first 32 characters.
    expectVtkLoads(out, 2, "'Water surface elevation (m)' 'Dissolved Oxygen(1st_lay) (g_m**'");

    CalcFile f(out, OpenMode::Read);
    std::string survey;
    EXPECT_TRUE(f.readString(Scope::top(), "SURVEY_FILE", survey));
    EXPECT_EQ(survey, "survey files/cross.txt");
    std::vector<double> dir;
    EXPECT_TRUE(f.readFunctionalColumn(Scope::top(), "T_WIND", "direction", dir));
    EXPECT_EQ(dir, (std::vector<double>{90, 180}));
    std::vector<int> groups, nodes;
    EXPECT_TRUE(f.readGridAttribute("DIFF_CO", Location::Cell, groups));
    EXPECT_EQ(groups, (std::vector<int>{1, 2}));
    EXPECT_TRUE(f.readBcNodes("IPON_PARM", 1, nodes));
    EXPECT_EQ(nodes, (std::vector<int>{1, 2}));
    std::vector<double> v;
    EXPECT_TRUE(f.readSolutionValues(2, "Dissolved Oxygen(1st_lay) (g_m**3)", Location::Node, v));
    EXPECT_EQ(v, (std::vector<double>{5.5, 6.5, 7.5, 8.5}));
}

TEST_F(CaseBuilderTest, OutsideSolverResultsOnStructuredGrids)
{
    std::string f2 = file("flow2d.cgn"), f3 = file("flow3d.cgn");
    ASSERT_EQ(build(shq(kData + "/flow2d.txt") + " " + shq(f2)), 0) << err_;
    ASSERT_EQ(build(shq(kData + "/flow3d.txt") + " " + shq(f3)), 0) << err_;
    expectCgnsCheckClean(f2);
    expectCgnsCheckClean(f3);
    expectVtkLoads(f2, 2, "Depth cell:Vorticity");
    expectVtkLoads(f3, 2, "VelocityX");

    CalcFile flow(f3, OpenMode::Read);
    EXPECT_EQ(flow.grid().type, GridType::Structured3D);
    std::vector<double> x, y, z;
    ASSERT_TRUE(flow.readSolutionCoordinates(2, x, y, z));
    EXPECT_EQ(z.back(), 2.0);
    double q = 0;
    EXPECT_TRUE(flow.readBaseIterative(1, "Q", q));
    EXPECT_EQ(q, 12.5);
}

TEST_F(CaseBuilderTest, MeshFromTheCommandLineNumberedFromZero)
{
    std::ofstream(file("m.node")) << "3 2 0 1\n0 0 0 1\n1 2 0 1\n2 0 2 0\n";
    std::ofstream(file("m.ele")) << "1 3 1\n0 0 1 2 7\n";
    std::ofstream(file("c.txt")) << "integer N 1\nnode-attribute real Elevation file elev.txt\n";
    std::ofstream(file("elev.txt")) << "1.5\n2.5\n3.5\n";
    std::string out = file("m.cgn");
    ASSERT_EQ(build(shq(file("c.txt")) + " " + shq(out) + " " + shq(file("m.node")) + " " + shq(file("m.ele"))), 0)
        << err_;
    CalcFile f(out, OpenMode::Read);
    std::vector<int> tri;
    ASSERT_TRUE(f.readTriangles(tri));
    EXPECT_EQ(tri, (std::vector<int>{1, 2, 3}));
    std::vector<double> elev;
    ASSERT_TRUE(f.readGridAttribute("Elevation", Location::Node, elev));
    EXPECT_EQ(elev, (std::vector<double>{1.5, 2.5, 3.5}));
}

TEST_F(CaseBuilderTest, BadCaseLinesFailWithTheirPlaceAndLeaveNoFile)
{
    std::ofstream(file("tri.node")) << "3 2 0 0\n1 0 0\n2 1 0\n3 0 1\n";
    std::ofstream(file("tri.ele")) << "1 3 0\n1 1 2 4\n";
    std::ofstream(file("ok.ele")) << "1 3 0\n1 1 2 3\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"integer A x\n", ":1: not an integer"},
        {"real A 1e999\n", ":1: not a finite number"},
        {"\nfunctional T a b\n1 2\n", "without \"end\""},
        {"functional T a b\n1 2 3\nend\n", ":2: a row needs 2 values"},
        {"node-attribute real E\n1 2\n", ":1: the grid must come first"},
        {"mesh tri.node ok.ele\nnode-attribute real E 1 2 3\n", "values go on the lines after"},
        {"mesh none.node none.ele\n", "cannot open"},
        {"\nmesh none.node none.ele\n", "bad.txt:2: cannot open"},
        {"mesh tri.node ok.ele\nnode-attribute real E file none.txt\n", "bad.txt:2: cannot open"},
        {"mesh tri.node tri.ele\n", "tri.ele:2: triangle node outside"},
        {"bogus 1\n", ":1: unknown statement bogus"},
        {"string S \"unclosed\n", ":1: unclosed quote"},
        {"grid2d 2 2\n0 0 1 0 0 1\n", "file ends after 6 of 8 values"},
        {"grid2d 2 2\n0 0 1 0 0 1 1 1 5\n", "more values than"},
        {"bc IPON_PARM 1 nodes 1\n", "boundary conditions need a grid"},
        {"complex G 2 integer A 1\n", "written before group 1"},
        // Count lines that disagree with the lines that follow, and counts
        // and node numbers at the end of 32 bits.
        {"mesh sq.node two.ele\n", "two.ele:3: more lines than the 1 triangles of the count line (line 1)"},
        {"mesh sq.node noted.ele\n", "noted.ele:4: more lines than the 1 triangles of the count line (line 2)"},
        {"mesh sq3.node ok.ele\n", "sq3.node:5: more lines than the 3 nodes of the count line (line 1)"},
        {"mesh wide.node ok.ele\n", "wide.node:2: a node line needs id, x, y and its attributes and marker"},
        {"mesh tri.node wide.ele\n", "wide.ele:2: a triangle line needs id, its nodes and its attributes"},
        {"mesh tri0.node last.ele\n", "last.ele:2: triangle node outside the node list: 2147483647"},
    };
    std::ofstream(file("sq.node")) << "4 2 0 0\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n";
    std::ofstream(file("sq3.node")) << "3 2 0 0\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n";
    std::ofstream(file("two.ele")) << "1 3 0\n1 1 2 3\n2 1 3 4\n# Triangle's own comment\n";
    std::ofstream(file("noted.ele")) << "# one triangle\n1 3 0\n1 1 2 3\n2 1 3 4\n";
    std::ofstream(file("wide.node")) << "3 2 2147483647 1\n1 0 0\n2 1 0\n3 0 1\n";
    std::ofstream(file("wide.ele")) << "1 3 2147483647\n1 1 2 3\n";
    std::ofstream(file("tri0.node")) << "3 2 0 0\n0 0 0\n1 1 0\n2 0 1\n";
    std::ofstream(file("last.ele")) << "1 3 0\n1 0 1 2147483647\n";
    expectFailures(cases);
}

TEST_F(CaseBuilderTest, HugeCountsFailAtTheirLineWithoutReservingThem)
{
    // Counts far beyond what the files hold: the builder must give the
    // documented error, and must not reserve room for them first (the
    // builder runs with 1 GB of address space).
#ifdef KELPA_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves far more than 1 GB of address space, so the builder cannot start "
                    "under the limit";
#endif
    std::ofstream(file("huge.node")) << "2147483647 2 0 0\n1 0 0\n2 1 0\n3 0 1\n";
    std::ofstream(file("tri.node")) << "3 2 0 0\n1 0 0\n2 1 0\n3 0 1\n";
    std::ofstream(file("huge.ele")) << "2147483647 3 0\n1 1 2 3\n";
    std::ofstream(file("ok.ele")) << "1 3 0\n1 1 2 3\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mesh huge.node ok.ele\n", "huge.node:4: file ends before node 4"},
        {"mesh tri.node huge.ele\n", "huge.ele:2: file ends before triangle 2"},
        {"grid2d 40000 40000\n0 0\n", "bad.txt:2: file ends after 2 of 3200000000 values"},
    };
    expectFailures(cases, "ulimit -v 1000000; ");
}

TEST_F(CaseBuilderTest, ExistingFilesAreKeptUnlessAskedOtherwise)
{
    std::ofstream(file("c.txt")) << "integer N 1\n";
    std::ofstream(file("d.txt")) << "integer N 2\n";
    std::string out = file("c.cgn");
    ASSERT_EQ(build(shq(file("c.txt")) + " " + shq(out)), 0) << err_;
    EXPECT_EQ(build(shq(file("d.txt")) + " " + shq(out)), 1);
    EXPECT_NE(err_.find("exists"), std::string::npos);
    {
        CalcFile f(out, OpenMode::Read);
        int n = 0;
        EXPECT_TRUE(f.readInteger(Scope::top(), "N", n));
        EXPECT_EQ(n, 1);
    }
    EXPECT_EQ(build("--force " + shq(file("d.txt")) + " " + shq(out)), 0) << err_;
    EXPECT_EQ(build("--append " + shq(file("d.txt")) + " " + shq(file("none.cgn"))), 1);
    EXPECT_EQ(build(shq(file("d.txt"))), 2);
    EXPECT_EQ(build("--bogus " + shq(file("d.txt")) + " " + shq(out)), 2);
}

// A journal beside the file that a build replaces (one a killed run left)
// is not the new file's: it is set aside by name, and never written into it.
TEST_F(CaseBuilderTest, ARebuildSetsAsideAJournalLeftBesideTheFile)
{
    std::ofstream(file("c.txt")) << "integer N 1\n";
    std::ofstream(file("d.txt")) << "integer N 2\n";
    const std::string out = file("c.cgn"), journal = out + ".journal";
    ASSERT_EQ(build(shq(file("c.txt")) + " " + shq(out)), 0) << err_;
    std::filesystem::copy_file(kData + "/earlier-build.cgn.journal", journal);
    ASSERT_EQ(build("--force " + shq(file("d.txt")) + " " + shq(out)), 0) << err_;
    EXPECT_NE(err_.find(journal + " does not belong to " + out + " (written for another file of that name): kept as " +
                        journal + ".stale; " + out + " is left as it is"),
              std::string::npos)
        << err_;
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_TRUE(std::filesystem::exists(journal + ".stale"));
    CalcFile f(out, OpenMode::Modify);
    int n = 0;
    EXPECT_TRUE(f.readInteger(Scope::top(), "N", n));
    EXPECT_EQ(n, 2);
}

// Two builders of one output started together, 20 times: each ends 0 with
// its own case in the file, or non-zero. Without --force exactly one of
// them makes the file; with it, the file holds the whole case of one that
// ended 0. No temporary file stays.
TEST_F(CaseBuilderTest, TwoBuildersOfOneOutputEachEndWithItsOwnCaseOrNonZero)
{
    std::string grid = "grid2d 250 250\n";
    for (int j = 0; j < 250; ++j)
        for (int i = 0; i < 250; ++i) grid += std::to_string(i) + " " + std::to_string(j) + "\n";
    for (int who = 1; who <= 2; ++who)
        std::ofstream(file("case" + std::to_string(who) + ".txt")) << grid << "integer WHO " << who << "\n";
    const std::string out = file("out.cgn");
    for (const std::string force : {"", "--force "}) {
        for (int attempt = 1; attempt <= 20; ++attempt) {
            SCOPED_TRACE(force + "attempt " + std::to_string(attempt));
            if (force.empty()) std::filesystem::remove(out);
            std::string both;
            for (int who = 1; who <= 2; ++who) {
                const std::string w = std::to_string(who);
                both += "(" + shq(UMBO_CASEBUILDER) + " " + force + shq(file("case" + w + ".txt")) + " " + shq(out) +
                        " 2> " + shq(file("err" + w)) + "; echo $? > " + shq(file("rc" + w)) + ") & ";
            }
            ASSERT_EQ(std::system((both + "wait").c_str()), 0);
            int status[3] = {}, zero = 0;
            for (int who = 1; who <= 2; ++who) {
                std::ifstream(file("rc" + std::to_string(who))) >> status[who];
                zero += status[who] == 0 ? 1 : 0;
            }
            int holds = 0;
            CalcFile f(out, OpenMode::Read);
            ASSERT_TRUE(f.readInteger(Scope::top(), "WHO", holds));
            EXPECT_EQ(status[holds], 0);
            if (force.empty()) {
                EXPECT_EQ(zero, 1);
                const int other = 3 - holds;
                EXPECT_EQ(status[other], 1);
                std::ifstream err(file("err" + std::to_string(other)));
                const std::string why((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
                EXPECT_NE(why.find("exists"), std::string::npos) << why;
            }
            EXPECT_EQ(leftBeside(out), "");
        }
    }
}

// A closed console (each standard descriptor alone, and all three) changes
// neither the file built nor the status.
TEST_F(CaseBuilderTest, AClosedConsoleChangesNoFileAndNoStatus)
{
    const std::string command = shq(UMBO_CASEBUILDER) + " --force " + shq(kData + "/case.txt") + " built.cgn";
    for (const closedconsole::Mode& mode : closedconsole::modes()) {
        SCOPED_TRACE(mode.name);
        EXPECT_EQ(closedconsole::run(dir_.string(), command, mode), 0);
        if (mode.name == "open")
            std::filesystem::copy_file(file("built.cgn"), file("open.cgn"));
        else
            EXPECT_EQ(run("h5diff -q " + shq(file("built.cgn")) + " " + shq(file("open.cgn"))), 0);
    }
}

// A file that another program writes (held here, as a run holds it) is
// neither replaced nor appended to, and stays as it was.
TEST_F(CaseBuilderTest, AFileThatARunWritesIsNotReplaced)
{
    std::ofstream(file("c.txt")) << "integer N 1\n";
    std::ofstream(file("d.txt")) << "integer N 2\n";
    const std::string out = file("c.cgn");
    ASSERT_EQ(build(shq(file("c.txt")) + " " + shq(out)), 0) << err_;
    {
        const std::shared_ptr<WriteHold> held = holdForWriting(out);
        for (const std::string mode : {"--force ", "--append "}) {
            EXPECT_EQ(build(mode + shq(file("d.txt")) + " " + shq(out)), 1) << mode;
            EXPECT_NE(err_.find(out + " is in use"), std::string::npos) << err_;
        }
        CalcFile f(out, OpenMode::Read);
        int n = 0;
        EXPECT_TRUE(f.readInteger(Scope::top(), "N", n));
        EXPECT_EQ(n, 1);
        EXPECT_EQ(leftBeside(out), "");
    }
    EXPECT_EQ(build("--force " + shq(file("d.txt")) + " " + shq(out)), 0) << err_;
}

} // namespace

// An existing file that the CGNS library cannot open whole (four bytes of an
// HDF5 group table changed: the library crashes in it) is refused by
// --append with a message naming it, and left as it was.
TEST_F(CaseBuilderTest, AppendRefusesADamagedFile)
{
    const std::string damaged = file("damaged.cgn");
    std::filesystem::copy_file(KELPA_SOURCE_DIR "/platform/umbolib/tests/data/damaged-group-table.cgn", damaged);
    std::ofstream(file("d.txt")) << "integer N 1\n";
    const auto before = std::filesystem::file_size(damaged);
    EXPECT_EQ(build("--append " + shq(file("d.txt")) + " " + shq(damaged)), 1);
    EXPECT_NE(err_.find(damaged), std::string::npos) << err_;
    EXPECT_EQ(std::filesystem::file_size(damaged), before);
}

namespace {

// A builder stopped by a signal while it reads its case (a FIFO that no one
// writes holds it there, after its temporary file is made) leaves no
// temporary and no output, and ends by that signal.
struct StopCase {
    const char* name;
    int signal;
};

class CaseBuilderStopped : public CaseBuilderTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CaseBuilderStopped, LeavesNoTemporary)
{
    const std::string fifo = file("case.fifo"), out = file("out.cgn");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(UMBO_CASEBUILDER, UMBO_CASEBUILDER, fifo.c_str(), out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    EXPECT_NE(waitForTemporary(out), "");
    ::kill(pid, GetParam().signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
    EXPECT_EQ(leftBeside(out), "");
    EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Signals, CaseBuilderStopped,
                         ::testing::Values(StopCase{"Terminate", SIGTERM}, StopCase{"Interrupt", SIGINT},
                                           StopCase{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

} // namespace

namespace {

// Starts a builder of out that waits in the read of its case (a FIFO that no
// one writes), once its temporary file is there; returns its process.
pid_t startWaitingBuilder(const std::string& fifo, const std::string& out)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(UMBO_CASEBUILDER, UMBO_CASEBUILDER, fifo.c_str(), out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

} // namespace

// A builder killed by SIGKILL leaves its temporary file; the next build of
// the same output removes it, but never the temporary of a builder still at
// work.
TEST_F(CaseBuilderTest, AKilledBuildersTemporaryGoesWithTheNextBuild)
{
    const std::string fifo = file("case.fifo"), out = file("out.cgn"), good = file("good.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(good) << "integer N 1\n";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(out);
        const pid_t waiting = startWaitingBuilder(fifo, out);
        ASSERT_GT(waiting, 0);
        const std::string theirs = waitForTemporary(out);
        ASSERT_NE(theirs, "");
        // A build beside a builder at work keeps that builder's file.
        EXPECT_EQ(build(shq(good) + " " + shq(out)), 0) << err_;
        EXPECT_EQ(leftBeside(out), theirs);
        ::kill(waiting, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(waiting, &status, 0), waiting);
        EXPECT_EQ(leftBeside(out), theirs);
        EXPECT_EQ(build("--force " + shq(good) + " " + shq(out)), 0) << err_;
        EXPECT_EQ(leftBeside(out), "");
    }
    // A journal whose temporary is gone goes too.
    std::ofstream(out + ".part-AbCdEf.journal") << "left";
    EXPECT_EQ(build("--force " + shq(good) + " " + shq(out)), 0) << err_;
    EXPECT_EQ(leftBeside(out), "");
}
