// tracer_solver on project and flow-file pairs made with umbo_casebuilder:
// console transcript and exit status of each start-up path, and a project
// file that cgnscheck still accepts after every stopped run.
#include "TracerFiles.h"

#include <filesystem>
#include <iterator>
#include <random>

namespace {

using namespace tracertest;

// ProjectGridOfOtherSize spells these counts out in its message (4 x 3, and 7 x 3 for kNi + 3), so
// a change here has to be made there too.
constexpr int kNi = 4, kNj = 3;

// Each string gets its own line end, the last one included, so blocks made here can be joined with
// + and still start on a fresh line.
std::string lines(const std::vector<std::string>& ls)
{
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
}

// The expected transcripts are joined from these blocks in the order the solver prints them. A run
// that stops has the blocks it got through, followed by its own message.
const std::string kStart = lines({"======================================Start======================================",
                                  " >>Start Opening CGNS File"});
const std::string kOpened = lines({"    Completed Opening CGNS File", " >>Start loading calculation conditions"});
// This block reaches up to the start of the search for result names. A case that stops while the
// grid is loading cannot use it and has to spell out the lines printed so far.
const std::string kGrid = lines({"     >>Start loading Grid conditions", "        Completed loading Grid conditions",
                                 "    Completed loading calculation conditions",
                                 " >>Start initialization for loading solution from input file"});
// These three results may be absent: the solver reports each one and carries on. The lines fall
// between the depth label and the elevation label.
const std::string kOptionalMissing = lines({"    Calculation result Vorticity is not found in input file",
                                            "    Calculation result dye concentration is not found in input file",
                                            "    Calculation result Elevation change is not found"});
// Built from kOptionalMissing, which must stay above it: namespace-scope strings in one source
// file are initialized in the order of their definitions.
const std::string kLabels =
    lines({"    Depth label in input file : Depth"}) + kOptionalMissing +
    lines({"    Elevation label in input file : Elevation", "    velocity label in input file : VelocityX,VelocityY"});

// The count is right-aligned in eight columns: for n = 2 the padding is 7 spaces, then "2". A
// count of more than eight digits would wrap the unsigned subtraction.
std::string counted(int n)
{
    std::string count = std::to_string(n);
    return lines({"    Completed initialization", " >>Start loading solution number of input file",
                  "    Completed!! solution number is " + std::string(8 - count.size(), ' ') + count,
                  "*********************Start main roop of calculate and output*********************"});
}

// Both numbers take five columns, so reading(1, 2) ends in "    1/    2". One such line is
// expected for each flow solution the run loads.
std::string reading(int i, int n)
{
    char buf[100];
    std::snprintf(buf, sizeof buf, " >>Read flow calculation result CGNS           solID : %5d/%5d", i, n);
    return lines({buf});
}

const std::string kFinish =
    lines({"*********************************** Finish !! ***********************************"});

// These lines stand before a case's projectExtra in the project text. A key repeated there has to
// override the one here, as MoiZero and DdtZero rely on.
const std::string kRunKeys = "real ddt 1\ninteger moi 1\nreal end_time 1000\n";

// An aggregate filled by position, so reordering or inserting members shifts the values of the
// cases below. Members left out at the end keep their defaults.
struct Case {
    const char* name;
    std::string projectExtra; // condition lines added to the base project
    // Left empty, the file holds a grid and no solution.
    std::string flow;         // the flow-result file's case text (after its grid)
    // Sizes both the grid and the Obstacle attribute of the project file, while the flow file
    // keeps kNi.
    int projectNi = kNi;
    std::vector<std::string> args = {"project.cgn"};
    std::string expected;
    int status = 0;
    // The flow file is built first and then deleted, so the project still names it but the solver
    // finds nothing there.
    bool removeFlow = false;
    // Replaced as a whole by cases that need a key to be absent or of another type, since lines
    // appended through projectExtra cannot take a key away.
    std::string runKeys = kRunKeys; // ddt, moi and end_time
};

// Times are written in the order given and repeats are kept, which SameTimes needs. The flow is
// uniform, and the last two numbers are its velocity components.
std::string solutions(std::initializer_list<double> times)
{
    std::string s;
    for (double t : times) s += flowSolution(t, kNi, kNj, 1.0, 0.5, 0.0);
    return s;
}

std::vector<Case> cases()
{
    std::vector<Case> c;
    // The explicit {} for the arguments replaces the default {"project.cgn"}, so the solver is
    // started with none.
    c.push_back({"NoArgument", "", solutions({0}), kNi, {}, kStart + lines({" Input File not specified."}), 2});
    // The first argument is a good project file, yet the second one alone is enough for the same
    // refusal: exactly one argument is accepted.
    c.push_back({"TwoArguments",
                 "",
                 solutions({0}),
                 kNi,
                 {"project.cgn", "x"},
                 kStart + lines({" Input File not specified."}),
                 2});
    // project.cgn is built here as well, though the solver is given another name, so the closing
    // cgnscheck has a file to look at.
    c.push_back({"ProjectMissing",
                 "",
                 solutions({0}),
                 kNi,
                 {"absent.cgn"},
                 kStart + lines({"*** Open error of CGNS file for input ***"}),
                 2});
    {
        // The project opens and the stop comes at the flow file. The message ends in "for output",
        // which tells it apart from ProjectMissing, where it ends in "for input".
        Case k{"FlowMissing",
               "",
               solutions({0}),
               kNi,
               {"project.cgn"},
               kStart + lines({"*** Open error of CGNS file for output ***"}),
               2};
        k.removeFlow = true;
        c.push_back(k);
    }
    // Without a solution no result name is found: depth, searched first, stops the run.
    c.push_back(
        {"NoSolution",
         "",
         "",
         kNi,
         {"project.cgn"},
         kStart + kOpened + kGrid + lines({"    *** Error: Calculation result depth is not found in input file***"}),
         2});
    // The run finishes with status 0 when the solutions run out, although end_time is 1000 and the
    // one solution is at time 0.
    c.push_back({"OneSolution",
                 "",
                 solutions({0}),
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + kGrid + kLabels + counted(1) + reading(1, 1) + kFinish,
                 0});
    // The first solution, at time 0, is already past the end of -1. Both solutions are counted but
    // neither is read, and this is a normal finish rather than an error.
    c.push_back({"EndTimeBelowZero",
                 "real end_time -1\n",
                 solutions({0, 10}),
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + kGrid + kLabels + counted(2) + kFinish,
                 0});
    // The interval is known only once two solutions are loaded, so both reading lines come before
    // the stop. It is 0 here, and a ddt of 1 is larger than that.
    c.push_back({"SameTimes",
                 "",
                 solutions({0, 0}),
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + kGrid + kLabels + counted(2) + reading(1, 2) + reading(2, 2) +
                     lines({" ddt > dt: Please use smaller ddt"}),
                 2});
    // The conditions are checked before the grid is loaded, so kGrid is not part of the
    // transcript.
    c.push_back({"MoiZero",
                 "integer moi 0\n",
                 solutions({0, 10}),
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + lines({" moi must be at least 1:           0"}),
                 2});
    // Zero itself is refused, not just negative values, and the value is printed back in the
    // message.
    c.push_back({"DdtZero",
                 "real ddt 0\n",
                 solutions({0, 10}),
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + lines({" ddt must be greater than 0:        0.0000000000000000"}),
                 2});
    // A run without its end, or with a sub-step count past 32 bits, is
    // refused: never a run that ends at its second solution, or one cut to
    // the largest count.
    c.push_back({"EndTimeMissing",
                 "",
                 solutions({0, 10}),
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + lines({" end_time is missing: the run needs the time at which it ends"}),
                 2,
                 false,
                 "real ddt 1\ninteger moi 1\n"});
    // The key is there and its text looks like a number, but it is stored as a string. It is
    // refused by type, not converted, and the message quotes the text.
    c.push_back({"EndTimeText",
                 "",
                 solutions({0, 10}),
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + lines({" end_time is not a real number: \"300\""}),
                 2,
                 false,
                 "real ddt 1\ninteger moi 1\nstring end_time 300\n"});
    // An interval of 10 divided by 1e-9 gives 1e10 sub-steps, beyond 2147483647. Both solutions
    // must be read before the interval is known. The last digits printed are those of the double
    // nearest to 1e-9.
    c.push_back(
        {"SubStepsPastTheCounters",
         "real ddt 1e-9\n",
         solutions({0, 10}),
         kNi,
         {"project.cgn"},
         kStart + kOpened + kGrid + kLabels + counted(2) + reading(1, 2) + reading(2, 2) +
             lines({" ddt gives more sub-steps than can be counted: flow interval and ddt        10.000000000000000   "
                    "1.0000000000000001E-009"}),
         2});
    // Depth is present under two names and Depth(m) is the one reported. The bracketed velocity
    // names are accepted as a pair too.
    c.push_back({"DepthSpellings",
                 "",
                 "solution 0\n" + constNode("Depth(m)", kNi, kNj, 1) + constNode("Depth", kNi, kNj, 1) +
                     constNode("Elevation", kNi, kNj, 0) + constNode("Velocity(ms-1)X", kNi, kNj, 1) +
                     constNode("Velocity(ms-1)Y", kNi, kNj, 0) + "end\n",
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + kGrid + lines({"    Depth label in input file : Depth(m)"}) + kOptionalMissing +
                     lines({"    Elevation label in input file : Elevation",
                            "    velocity label in input file : Velocity(ms-1)X,Velocity(ms-1)Y"}) +
                     counted(1) + reading(1, 1) + kFinish,
                 0});
    // With j_surface 2 the bottom velocity pair is taken, even though the solution also has a
    // Velocity_X.
    c.push_back({"BottomVelocity",
                 "integer j_surface 2\n",
                 "solution 0\n" + constNode("Depth", kNi, kNj, 1) + constNode("Elevation", kNi, kNj, 0) +
                     constNode("Velocity_X", kNi, kNj, 1) + constNode("BottomVelocity_X", kNi, kNj, 1) +
                     constNode("BottomVelocity_Y", kNi, kNj, 0) + "end\n",
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + kGrid + lines({"    Depth label in input file : Depth"}) + kOptionalMissing +
                     lines({"    Elevation label in input file : Elevation",
                            "    velocity label in input file : BottomVelocity_X,BottomVelocity_Y"}) +
                     counted(1) + reading(1, 1) + kFinish,
                 0});
    // The velocity is in the file, but elevation is searched before it, so the run stops with no
    // velocity line.
    c.push_back({"ElevationMissing",
                 "",
                 "solution 0\n" + constNode("Depth", kNi, kNj, 1) + constNode("VelocityX", kNi, kNj, 1) +
                     constNode("VelocityY", kNi, kNj, 0) + "end\n",
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + kGrid + lines({"    Depth label in input file : Depth"}) + kOptionalMissing +
                     lines({"    *** Error: Calculation result elevation is not found ***"}),
                 2});
    // Velocity is the last name searched, so everything up to the elevation label is printed, but
    // not the solution count.
    c.push_back({"VelocityMissing",
                 "",
                 "solution 0\n" + constNode("Depth", kNi, kNj, 1) + constNode("Elevation", kNi, kNj, 0) + "end\n",
                 kNi,
                 {"project.cgn"},
                 kStart + kOpened + kGrid + lines({"    Depth label in input file : Depth"}) + kOptionalMissing +
                     lines({"    Elevation label in input file : Elevation",
                            "    *** Error: Calculation result velocity not found ***"}),
                 2});
    // The sizes are compared during grid loading, so only the first line of kGrid has been printed
    // when the run stops.
    c.push_back({"ProjectGridOfOtherSize",
                 "",
                 solutions({0}),
                 kNi + 3,
                 {"project.cgn"},
                 kStart + kOpened +
                     lines({"     >>Start loading Grid conditions",
                            " Grid of the project file (7 x 3) differs from the grid of the flow-result file (4 x 3)"}),
                 2});
    return c;
}

// Google Test finds this overload through the namespace of Case and prints the name in failure
// messages instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProgramStart : public TracerFilesTest, public ::testing::WithParamInterface<Case> {};

// The whole output is compared, not a part of it, so any added, dropped or reworded console line
// in the solver fails the cases that pass through it.
TEST_P(ProgramStart, TranscriptAndExitStatus)
{
    const Case& k = GetParam();
    build("flow.cgn", gridText(kNi, kNj, 10, 5) + k.flow);
    build("project.cgn", gridText(k.projectNi, kNj, 10, 5) +
                             cellAttribute("Obstacle", k.projectNi, kNj, [](int, int) { return 0; }) +
                             "string inputfile flow.cgn\n" + k.runKeys + k.projectExtra);
    if (k.removeFlow) std::filesystem::remove(file("flow.cgn"));
    const RunResult r = runSolver(k.args);
    EXPECT_EQ(r.output, k.expected);
    EXPECT_EQ(r.status, k.status);
    // Checked in every case, including those in which the solver stops before it opens the
    // project.
    expectCgnsCheckClean("project.cgn");
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramStart, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The stop is noticed before the first solution is read: the count is printed, no reading line
// follows, and the status is 0 as for a finished run.
TEST_F(TracerFilesTest, StopButtonEndsTheRunWithStatusZero)
{
    build("flow.cgn", gridText(kNi, kNj, 10, 5) + solutions({0, 10}));
    build("project.cgn",
          gridText(kNi, kNj, 10, 5) + "string inputfile flow.cgn\nreal ddt 1\ninteger moi 1\nreal end_time 1000\n");
    // The temporary stream creates the empty file and closes it at the end of the statement, so it
    // exists before the solver starts.
    std::ofstream(file("cancel")) << "";
    const RunResult r = runSolver({"project.cgn"});
    EXPECT_EQ(r.output, kStart + kOpened + kGrid + kLabels + counted(2) +
                            lines({" Solver is stopped because the STOP button was clicked."}));
    EXPECT_EQ(r.status, 0);
}

TEST_F(TracerFilesTest, FlowPathLongerThanAThousandCharacters)
{
    // Each turn adds 201 characters, so six turns take the length from 1 to 1207. The path is
    // split into folders of 200 characters because file systems commonly limit a single name to
    // 255.
    std::string folder = "d";
    while (folder.size() < 1100) folder += "/" + std::string(200, 'x');
    std::filesystem::create_directories(dir_ / folder);
    build(folder + "/flow.cgn", gridText(kNi, kNj, 10, 5) + solutions({0}));
    build("project.cgn", gridText(kNi, kNj, 10, 5) + "string inputfile \"" + folder +
                             "/flow.cgn\"\nreal ddt 1\ninteger moi 1\nreal end_time 1000\n");
    const RunResult r = runSolver({"project.cgn"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Finish"), std::string::npos) << r.output;
}

} // namespace

// Damaged flow-result files (cut short, or a bit flipped at a seeded place
// in the file's header or in one of its object headers) are refused before
// the run: the reason, naming the file, on standard error, the open-error
// stop on standard output, status 2 and no crash.
TEST_F(TracerFilesTest, DamagedFlowFilesEndWithTheOpenError)
{
    // The sound file is kept apart from flow.cgn, the name the project reads, which is overwritten
    // for each damaged variant.
    build("good.cgn", gridText(kNi, kNj, 10, 5) + solutions({0, 10}));
    build("project.cgn",
          gridText(kNi, kNj, 10, 5) + "string inputfile flow.cgn\nreal ddt 1\ninteger moi 1\nreal end_time 1000\n");
    // Binary mode keeps the bytes unchanged. The extra parentheses around the first iterator stop
    // the next statement from being parsed as a function declaration.
    std::ifstream in(file("good.cgn"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, std::string>> damaged; // name, bytes
    // From an empty file up to one that lacks just its last byte.
    for (std::size_t size : {std::size_t(0), std::size_t(8), std::size_t(100), good.size() / 2, good.size() - 1})
        damaged.push_back({"cut to " + std::to_string(size), good.substr(0, size)});
    std::vector<std::size_t> headers; // the file's header and its object headers
    headers.push_back(0);
    // OHDR is the signature with which HDF5 marks version 2 object headers. The search resumes one
    // byte after each hit and ends when none is left.
    for (std::size_t at = good.find("OHDR"); at != std::string::npos; at = good.find("OHDR", at + 1))
        headers.push_back(at);
    std::mt19937 random(7);
    for (int k = 0; k < 6; ++k) {
        // The flip lands on one of the first 40 bytes, offsets 0 to 39, of the chosen header.
        std::size_t at = headers[random() % headers.size()] + random() % 40;
        std::string bytes = good;
        // XOR with a single set bit changes exactly that bit, so the byte is sure to differ. Each
        // variant starts from a fresh copy of the good bytes, so damage does not add up.
        bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
        damaged.push_back({"bit flipped at " + std::to_string(at), bytes});
    }
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        // Truncation matters because the variants differ in length: a short one must not keep the
        // tail of the one before.
        std::ofstream(file("flow.cgn"), std::ios::binary | std::ios::trunc) << bytes;
        // Standard error goes to err.txt, which the shell empties for each run, so the reason read
        // below belongs to this variant and r.output can be matched against the console transcript
        // alone.
        const RunResult r = runIn(dir_.string(), "{ " + shq(kTracerSolver) + " project.cgn 2> err.txt; }");
        std::ifstream err(file("err.txt"));
        const std::string reason((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, kStart + lines({"*** Open error of CGNS file for output ***"}));
        EXPECT_NE(reason.find("flow.cgn"), std::string::npos) << reason;
    }
}
