// How the three layered programs start and take their calculation file, as
// a host or a user starts them: without a console, twice on one file, on a
// file of an earlier run, under valgrind, with times and counts that cannot
// run, and with a state that turns non-finite.
#include "ClosedConsole.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/ProgramRun.h"

#include <umbolib/CalcFile.h>

#include <cgnslib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <regex>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using namespace lftest;
using umbolib::CalcFile;
using umbolib::OpenMode;
using umbolib::Scope;

const std::string kBin = KELPA_BINARY_DIR "/bin/";
const std::string kChannel = KELPA_SOURCE_DIR "/examples/layerflow-channel/";
const char* const kPrograms[] = {"layerflow", "layerflow_zonewind", "layerflow_eddy4"};

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ProgramStart : public CaseTest {
protected:
    // The channel example (a straight channel of two layers, 2-s steps,
    // results every 600 s to 3600 s) with `extra` statements after its own
    // (a later statement of a key replaces the earlier one; a line "-KEY"
    // takes the key's statement out) built into `name`.
    std::string channel(const std::string& extra = std::string(), const std::string& name = "c.cgn")
    {
        std::string text = readText(kChannel + "case.txt");
        text = std::regex_replace(text, std::regex("mesh channel.node channel.ele"),
                                  "mesh " + kChannel + "channel.node " + kChannel + "channel.ele");
        std::string added;
        std::istringstream lines(extra);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] == '-')
                text = std::regex_replace(text, std::regex("\\n[a-z]+ " + line.substr(1) + " [^\\n]*"), "");
            else
                added += line + "\n";
        }
        writeText(dir_ / "case.txt", text + added);
        std::remove(path(name).c_str());
        const Outcome b = shell(kBin + "umbo_casebuilder case.txt " + name);
        EXPECT_EQ(b.status, 0) << b.err;
        return path(name);
    }

    // The key made NaN (or `value`), or the grid coordinates removed (what).
    static void damage(const std::string& file, const std::string& what, double value = std::nan(""))
    {
        if (what != "GridCoordinates") {
            umbolib::CalcFile f(file, umbolib::OpenMode::Modify);
            f.writeReal(umbolib::Scope::top(), what, value);
            return;
        }
        int fn = -1;
        ASSERT_EQ(cg_open(file.c_str(), CG_MODE_MODIFY, &fn), CG_OK) << cg_get_error();
        ASSERT_EQ(cg_goto(fn, 1, "Zone_t", 1, "end"), CG_OK) << cg_get_error();
        ASSERT_EQ(cg_delete_node("GridCoordinates"), CG_OK) << cg_get_error();
        cg_close(fn);
    }

    // A command line run in the test's folder: status, output and errors.
    Outcome shell(const std::string& command) const
    {
        Outcome o;
        const std::string out = path("out.txt"), err = path("err.txt");
        const int st = std::system(("cd '" + dir_.string() + "' && " + command + " > " + out + " 2> " + err).c_str());
        o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        o.out = readText(out);
        o.err = readText(err);
        return o;
    }

    // The two files hold the same data (h5diff), everywhere or, with
    // `outputsOnly`, in their zone and output history.
    bool sameResults(const std::string& a, const std::string& b, bool outputsOnly = false) const
    {
        const std::string files = "h5diff -q '" + a + "' '" + b + "'";
        if (!outputsOnly) return shell(files).status == 0;
        return shell(files + " /umboBase/umboZone").status == 0 &&
               shell(files + " /umboBase/BaseIterativeData").status == 0;
    }

    std::vector<double> outputTimes(const std::string& file) const
    {
        CalcFile f(file, OpenMode::Read);
        std::vector<double> times;
        for (int s = 1; s <= f.solutionCount(); ++s) {
            double t = 0;
            f.readSolutionTime(s, t);
            times.push_back(t);
        }
        return times;
    }
};

const std::vector<double> kChannelTimes = {600, 1200, 1800, 2400, 3000, 3600};

// The console's clock times masked.
std::string masked(const std::string& text)
{
    return std::regex_replace(text, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T");
}

TEST_F(ProgramStart, AClosedConsoleChangesNoFileAndNoStatus)
{
    const std::string listing = "integer ICON_01 0\nstring PRINT_FILE print.txt\nreal PS_TIME 0\nreal PDL_TIME 600\n";
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        std::string reference, referencePrint;
        int referenceStatus = -1;
        for (const closedconsole::Mode& mode : closedconsole::modes()) {
            SCOPED_TRACE(mode.name);
            const std::string file =
                channel(listing + "real END_TIME 1200\n", mode.name == "open" ? "open.cgn" : "c.cgn");
            const int status = closedconsole::run(dir_.string(), kBin + program + " '" + file + "'", mode);
            const std::string print = masked(readText(dir_ / "print.txt"));
            if (mode.name == "open") {
                reference = file;
                referencePrint = print;
                referenceStatus = status;
                EXPECT_EQ(status, 0);
                EXPECT_EQ(outputTimes(file), (std::vector<double>{600, 1200}));
                continue;
            }
            EXPECT_EQ(status, referenceStatus);
            EXPECT_TRUE(sameResults(file, reference));
            EXPECT_EQ(print, referencePrint);
        }
    }
}

// A run of `exe` on `file` started by posix_spawn with its output and errors
// in files, in the environment `env` (the test's own by default).
pid_t spawn(const std::string& exe, const std::string& file, const std::string& out, const std::string& err,
            char** env = environ)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST_F(ProgramStart, ASecondRunOnTheFileIsRefusedAtOnce)
{
    const std::string file = channel();
    const std::string exe = kBin + "layerflow";
    for (int attempt = 1; attempt <= 20; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const pid_t a = spawn(exe, file, path("a.out"), path("a.err"));
        const pid_t b = spawn(exe, file, path("b.out"), path("b.err"));
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        // The first to end is the refused one, while the other still runs.
        int status = 0;
        const pid_t first = ::wait(&status);
        const pid_t other = first == a ? b : a;
        int otherStatus = 0;
        const bool otherRuns = ::waitpid(other, &otherStatus, WNOHANG) == 0;
        EXPECT_TRUE(otherRuns);
        if (otherRuns) ::waitpid(other, &otherStatus, 0);
        const std::string refused = first == a ? "a" : "b", ran = first == a ? "b" : "a";
        EXPECT_EQ(exitStatus(status), 2);
        EXPECT_EQ(readText(path(refused + ".out")), "*** Open error of CGNS file ***\n");
        const std::string why = readText(path(refused + ".err"));
        EXPECT_NE(why.find(file + " is in use"), std::string::npos) << why;
        EXPECT_EQ(exitStatus(otherStatus), 0) << readText(path(ran + ".out"));
        EXPECT_EQ(outputTimes(file), kChannelTimes);
    }
}

TEST_F(ProgramStart, ARunKilledLeavesAFileThatRunsAgain)
{
    const std::string file = channel("real END_TIME 360000\n");
    const pid_t a = spawn(kBin + "layerflow", file, path("a.out"), path("a.err"));
    ASSERT_GT(a, 0);
    // Killed once it has written its first outputs.
    for (int wait = 0; wait < 200 && readText(path("a.out")).find("TIME STEP =        600") == std::string::npos;
         ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(a, SIGKILL);
    int status = 0;
    ::waitpid(a, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // A commit under way when the run was killed ends in a child of its own,
    // which holds the file until then: the file is in use for that moment.
    for (int wait = 0;; ++wait) {
        try {
            CalcFile f(file, OpenMode::Modify);
            f.writeReal(Scope::top(), "END_TIME", 3600.0);
            break;
        } catch (const umbolib::Error& e) {
            if (wait == 500 || std::string(e.what()).find(" is in use") == std::string::npos) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const Outcome again = shell(kBin + "layerflow c.cgn");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(outputTimes(file), kChannelTimes);
}

// A run from the beginning on a file that holds the outputs of an earlier
// run replaces them; a continuation from a restart file keeps those up to
// its start and replaces the rest: the history never goes back, and ends as
// the run in one piece wrote it.
TEST_F(ProgramStart, AFileOfAnEarlierRunTakesTheOutputsOfTheNewOne)
{
    const std::string whole = channel("", "whole.cgn");
    ASSERT_EQ(shell(kBin + "layerflow whole.cgn").status, 0);
    const std::string file = channel("", "again.cgn");
    for (int run = 1; run <= 2; ++run) ASSERT_EQ(shell(kBin + "layerflow again.cgn").status, 0);
    EXPECT_EQ(outputTimes(file), kChannelTimes);
    EXPECT_TRUE(sameResults(file, whole));

    const std::string first = channel("integer ICON_04 1\nstring OR_FILE half.rst\nreal END_TIME 1800\n", "first.cgn");
    ASSERT_EQ(shell(kBin + "layerflow first.cgn").status, 0);
    for (const std::string& name : {first, whole}) {
        SCOPED_TRACE(name);
        {
            CalcFile f(name, OpenMode::Modify);
            f.writeInteger(Scope::top(), "ICON_03", 1);
            f.writeInteger(Scope::top(), "ICON_04", 0);
            f.writeString(Scope::top(), "IR_FILE", "half.rst");
            f.writeReal(Scope::top(), "START_TIME", 1800.0);
            f.writeReal(Scope::top(), "END_TIME", 3600.0);
        }
        const Outcome continued = shell(kBin + "layerflow '" + name + "'");
        ASSERT_EQ(continued.status, 0) << continued.out;
        EXPECT_EQ(outputTimes(name), kChannelTimes);
        EXPECT_TRUE(sameResults(name, file, true));
    }
}

// A rerun on a finished file that writes no output keeps its results byte
// for byte: one refused at its checks, and one that runs its start-up alone
// (END_TIME = START_TIME). One killed before its first output keeps them
// too; one killed after it holds its own outputs alone (fewer, from 600 s).
TEST_F(ProgramStart, ARerunKeepsTheEarlierResultsUntilItsFirstOutput)
{
    const std::string file = channel();
    ASSERT_EQ(shell(kBin + "layerflow c.cgn").status, 0);
    struct Rerun {
        const char* name;
        double end;
        int status;
    };
    for (const Rerun& k : {Rerun{"end before the start", -5.0, 2}, Rerun{"start-up only", 0.0, 0}}) {
        SCOPED_TRACE(k.name);
        {
            CalcFile f(file, OpenMode::Modify);
            f.writeReal(Scope::top(), "END_TIME", k.end);
        }
        const std::string edited = readText(file);
        const Outcome r = shell(kBin + "layerflow c.cgn");
        EXPECT_EQ(r.status, k.status) << r.out;
        EXPECT_TRUE(readText(file) == edited);
        EXPECT_EQ(outputTimes(file), kChannelTimes);
    }
    // A first output far off (step 150,000), killed at step 600; then one
    // every 600 s (step 300 on), killed at step 900.
    for (bool afterFirst : {false, true}) {
        SCOPED_TRACE(afterFirst ? "killed after the first output" : "killed before the first output");
        {
            CalcFile f(file, OpenMode::Modify);
            f.writeReal(Scope::top(), "END_TIME", 360000.0);
            f.writeReal(Scope::top(), "UMBO_STR_TIME", afterFirst ? 600.0 : 300000.0);
        }
        const std::string out = path(afterFirst ? "after.out" : "before.out");
        const pid_t a = spawn(kBin + "layerflow", file, out, path("a.err"));
        ASSERT_GT(a, 0);
        const std::string mark = afterFirst ? "TIME STEP =        900" : "TIME STEP =        600";
        for (int wait = 0; wait < 1000 && readText(out).find(mark) == std::string::npos; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(a, SIGKILL);
        int status = 0;
        ::waitpid(a, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (int wait = 0; wait < 500; ++wait) {
            try {
                CalcFile f(file, OpenMode::Modify);
                break;
            } catch (const umbolib::Error&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (afterFirst) {
            const std::vector<double> times = outputTimes(file);
            ASSERT_FALSE(times.empty());
            EXPECT_LT(times.size(), kChannelTimes.size());
            EXPECT_TRUE(std::equal(times.begin(), times.end(), kChannelTimes.begin()));
        } else {
            EXPECT_EQ(outputTimes(file), kChannelTimes);
        }
    }
}

// The process keeps the name of the program file through the new start of
// the default thread set-up (a name of 15 characters at most).
TEST_F(ProgramStart, TheDefaultStartKeepsTheProgramsName)
{
    const std::string file = channel("real END_TIME 360000\n");
    std::vector<std::string> kept;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("OMP_NUM_THREADS=", 0) != 0 && v.rfind("OMP_WAIT_POLICY=", 0) != 0 &&
            v.rfind("GOMP_SPINCOUNT=", 0) != 0)
            env.push_back(*e);
    }
    env.push_back(nullptr);
    for (const std::string program : kPrograms) {
        SCOPED_TRACE(program);
        const pid_t pid = spawn(kBin + program, file, path("a.out"), path("a.err"), env.data());
        ASSERT_GT(pid, 0);
        const std::string proc = "/proc/" + std::to_string(pid);
        // The new start carries the mark of the default set-up.
        bool restarted = false;
        for (int wait = 0; wait < 250 && !restarted; ++wait) {
            restarted = readText(proc + "/environ").find("LAYERFLOW_THREAD_DEFAULT=1") != std::string::npos;
            if (!restarted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string comm = readText(proc + "/comm");
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        EXPECT_TRUE(restarted);
        EXPECT_EQ(comm, program.substr(0, 15) + "\n");
    }
}

// valgrind follows the whole run (no new start, commits it can follow),
// which gives the native run's results.
TEST_F(ProgramStart, ValgrindRunsTheChannelToItsEnd)
{
#if defined(KELPA_SANITIZED)
    GTEST_SKIP() << "a sanitized build does not run under valgrind";
#endif
    if (shell("valgrind --version").status != 0) GTEST_SKIP() << "valgrind is not installed";
    const std::string native = channel("", "native.cgn");
    ASSERT_EQ(shell(kBin + "layerflow native.cgn").status, 0);
    const std::string file = channel();
    const Outcome r = shell("valgrind --tool=none -q " + kBin + "layerflow c.cgn");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("JOB END TIME IS"), std::string::npos) << r.out;
    EXPECT_EQ(outputTimes(file), kChannelTimes);
    EXPECT_TRUE(sameResults(file, native));
}

// A thread count that the runtime cannot use is left out with its line, and
// the run takes the default set-up; one it can use stays. Every sweep runs
// on the threads (test driver), so that the count meets the runtime.
TEST_F(ProgramStart, ThreadCountsTheRuntimeCannotUseGiveALineNotACrash)
{
    const std::string reference = channel("real END_TIME 600\n", "reference.cgn");
    ASSERT_EQ(shell(kBin + "layerflow reference.cgn").status, 0);
    for (const std::string value : {"0", "-1", "abc", "", "100000", "3"}) {
        SCOPED_TRACE(value);
        const std::string file = channel("real END_TIME 600\n");
        const Outcome r = shell("OMP_NUM_THREADS='" + value + "' " + kBin + "layerflow_threads_driver c.cgn");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const std::string line = " Thread variable OMP_NUM_THREADS=\"" + value + "\": ";
        const std::size_t at = r.out.find(line);
        if (value == "3") {
            EXPECT_EQ(at, std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out.rfind(line), at) << r.out;
            EXPECT_EQ(at, 0u) << r.out;
        }
        EXPECT_TRUE(sameResults(file, reference));
    }
}

// A single-substance channel whose first layer starts with the COD `value`.
std::string singleSubstance(const std::string& value)
{
    return "integer ICON_07 1\ninteger IDHP_PARA 0\ninteger IDVP_PARA 1\nreal DIFF_RAT_V 0.001\n"
           "functional DIFF_CO_H LAY_DIF_H DIF_CNTCO_H\n 1 1.0\n 2 1.0\nend\n"
           "functional COD_INT1_FIX LAY_FIX11 COD1_FIX\n 1 " +
           value +
           "\n 2 2.0\nend\n"
           "functional DIF_IPC1_FIX LAY_FIX12 DCY1_FIX PRC1_FIX WSC1_FIX\n 1 0 0 0\n 2 0 0 0\nend\n";
}

// Times and counts that give no run, and initial values that give no finite
// state, are refused at start-up naming the key and the value: status 2,
// and the file takes no output.
TEST_F(ProgramStart, TimesCountsAndValuesThatCannotRunAreRefused)
{
    struct Case {
        std::string name, edits, line;
    };
    const std::string ends = " Key \"END_TIME\": ";
    const std::vector<Case> cases = {
        {"end past 32 bits of steps", "real END_TIME 4294967296\n",
         ends + "the time 4294967296 s lies more than 1073741823 time steps of DLETA_T = 2 s after START_TIME = 0 s."},
        {"end of 1e10 s in 1-s steps", "real DLETA_T 1\nreal END_TIME 1e10\n",
         ends + "the time 10000000000 s lies more than 1073741823 time steps of DLETA_T = 1 s after START_TIME = 0 s."},
        {"end of 2147483647 s in 1-s steps", "real DLETA_T 1\nreal END_TIME 2147483647\n",
         ends + "the time 2147483647 s lies more than 1073741823 time steps of DLETA_T = 1 s after START_TIME = 0 s."},
        {"end before the start", "real END_TIME -5\n", ends + "the end time -5 s is not after START_TIME = 0 s."},
        {"end missing", "-END_TIME\n", " Key \"END_TIME\" is missing; the run needs it (seconds)."},
        {"step missing", "-DLETA_T\n", " Key \"DLETA_T\" is missing; the run needs it (seconds)."},
        {"layers missing", "-LYER_NUMBER\n",
         " Key \"LYER_NUMBER\" is missing; the run needs the number of layers (1 to 100)."},
        {"start not a number", "!START_TIME\n", " Key \"START_TIME\": the start time is not a number."},
        {"end not a number", "!END_TIME\n", " Key \"END_TIME\": the end time is not a number."},
        {"grid coordinates removed", "!GridCoordinates\n",
         " The grid coordinates of the       105 nodes are missing from the calculation file (or do not match the "
         "node count)."},
        {"end a text", "-END_TIME\nstring END_TIME 300\n", ends + "the value \"300\" is not a number of seconds."},
        {"output interval past the counters", "real UMBO_DLT_TIME 1e30\n",
         " Key \"UMBO_DLT_TIME\": the interval 1e+30 s is more than 1073741823 time steps of DLETA_T = 2 s."},
        {"first output past the counters", "real UMBO_STR_TIME 1e30\n",
         " Key \"UMBO_STR_TIME\": the time 1e+30 s lies more than 1073741823 time steps of DLETA_T = 2 s after "
         "START_TIME = 0 s."},
        {"initial COD of -1e308", singleSubstance("-1e308"),
         " Key \"COD_INT1_FIX\", \"COD1_FIX\" of layer   1: the initial value -1e+308 lies beyond +-1e150; no "
         "finite state follows from it."},
        {"initial COD of 1e300", singleSubstance("1e300"),
         " Key \"COD_INT1_FIX\", \"COD1_FIX\" of layer   1: the initial value 1e+300 lies beyond +-1e150; no "
         "finite state follows from it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "!KEY": the key made NaN; "!GridCoordinates": the grid's
        // coordinates removed.
        const bool damaged = c.edits[0] == '!';
        const std::string file = channel(damaged ? std::string() : c.edits);
        if (damaged) damage(file, c.edits.substr(1, c.edits.size() - 2));
        const Outcome r = shell(kBin + "layerflow c.cgn");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find(c.line + "\n"), std::string::npos) << r.out;
        EXPECT_TRUE(outputTimes(file).empty());
    }
}

// A start time that is not finite is refused naming START_TIME, whatever
// the end, in the three programs: status 2, and the file takes no output.
TEST_F(ProgramStart, ANonFiniteStartTimeIsRefusedNamingIt)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, std::string> starts[] = {
        {inf, " Key \"START_TIME\": the start time inf s is not a finite time."},
        {-inf, " Key \"START_TIME\": the start time -inf s is not a finite time."}};
    for (const char* program : kPrograms)
        for (const auto& [start, line] : starts)
            for (const char* end : {"real END_TIME 3600\n", "real END_TIME -3600\n"}) {
                SCOPED_TRACE(std::string(program) + ", START_TIME " + std::to_string(start) + ", " + end);
                const std::string file = channel(end);
                damage(file, "START_TIME", start);
                const Outcome r = shell(kBin + program + " c.cgn");
                EXPECT_EQ(r.status, 2);
                EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << r.out;
                EXPECT_EQ(r.out.find("END_TIME"), std::string::npos) << r.out;
                EXPECT_TRUE(outputTimes(file).empty());
            }
}

// A run whose COD turns non-finite (the test driver puts a NaN in at step
// 350, after the first output) stops at the next output naming the array,
// the node and the time, and the file keeps the outputs before.
TEST_F(ProgramStart, ARunWhoseStateTurnsNonFiniteStopsAtTheNextOutput)
{
    const std::string file = channel(singleSubstance("5.0"));
    const Outcome r = shell(kBin + "layerflow_nonfinite_driver c.cgn");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex(" COD is not a finite number \\(-?nan\\) at node +[0-9]+, layer +1, "
                                            "TIME = +1200.00 s.\n CALCULATION STOP !! ")))
        << r.out;
    EXPECT_EQ(outputTimes(file), (std::vector<double>{600}));
}

} // namespace
