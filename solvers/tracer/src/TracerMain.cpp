// The main program: command line, the two calculation files, the run keys
// and the loop over the stored flow solutions.
#include "CalcIo.h"
#include "tracer/Engine.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>
#include <solver/Stop.h>
#include <solver/TextFile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tracer {

namespace {

// Handles of the two files; the exit hook closes the project file first,
// then the flow-result file.
struct OpenFiles {
    std::string projectPath;
    int project = 0;
    int flow = 0;
    bool projectOpen = false;
    bool flowOpen = false;
};

OpenFiles& openFiles()
{
    static OpenFiles files;
    return files;
}

void closeFiles()
{
    OpenFiles& f = openFiles();
    int ier = 0;
    int projectError = 0;
    if (f.projectOpen) {
        f.projectOpen = false;
        CG_UMBO_CLOSE_F2C(&f.project, &projectError);
    }
    if (f.flowOpen) {
        f.flowOpen = false;
        CG_UMBO_CLOSE_F2C(&f.flow, &ier);
    }
    // The close commits what the last output left: one that fails fails the run.
    if (projectError != 0) throw std::runtime_error("Close error of the project file \"" + f.projectPath + "\".");
}

} // namespace

const std::string& projectFilePath() { return openFiles().projectPath; }

namespace {

void printStored(const std::string& text) { solver::console().writeBytes(text + "\n"); }
void printFree(const std::string& text) { solver::console().writeFree({text}); }

// A string key of any length: the read is repeated with a longer field
// while it fails, since a field too short for the value fails too.
std::string readWholeString(int fid, const std::string& key)
{
    for (int size = 1024; size <= (1 << 22); size *= 4) {
        std::string buffer(static_cast<std::size_t>(size), ' ');
        int ier = 0;
        CG_UMBO_READ_STRING_F2C(&fid, key.data(), buffer.data(), &ier, len(key), size);
        if (ier == 0) {
            const auto end = buffer.find_last_not_of(' ');
            return end == std::string::npos ? std::string() : buffer.substr(0, end + 1);
        }
    }
    return std::string();
}

void open(const std::string& path, int mode, int& fid, int& ier) { umbolib::openProbed(path, mode, &fid, &ier); }

// "end_time" ends the run: a missing key, one of another kind (a text) or
// one that is not a number is refused naming it, never a run that ends at
// its second solution or one that never ends.
void readEndTime(int fid, double& value)
{
    double read = value;
    if (readReal(fid, "end_time", read) == 0) {
        if (std::isnan(read)) stopRun({"end_time is not a number (NaN): the run needs the time at which it ends"});
        value = read;
        return;
    }
    std::string text(1024, ' ');
    int ier = 0;
    CG_UMBO_READ_STRING_F2C(&fid, "end_time", text.data(), &ier, 8, len(text));
    if (ier != 0) stopRun({"end_time is missing: the run needs the time at which it ends"});
    text.erase(text.find_last_not_of(' ') + 1);
    stopRun({"end_time is not a real number: \"" + text + "\""});
}

// The results of an earlier run on the project file give way to this run's,
// so that its outputs never run back in time (the flow results stay where
// the project file is the flow file itself). They go with the commit of the
// run's first output: a run that writes none keeps them.
void takeOverProjectFile(int projectFile, const std::string& projectPath, const std::string& flowPath)
{
    int ier = 0;
    umbolib::removeEarlierResults(projectFile, -std::numeric_limits<double>::infinity(), flowPath, &ier);
    if (ier != 0)
        throw std::runtime_error("Write error on the project file \"" + projectPath +
                                 "\": the results of an earlier run could not be removed.");
}

[[noreturn]] void finish(Model& m)
{
    printStored("*********************************** Finish !! ***********************************");
    FREE_FLOW_ARRAYS(m);
    closeFiles();
    solver::normalEnd();
}

} // namespace

void stopRun(const solver::FormatValues& line)
{
    solver::console().writeFree(line);
    solver::fatalStop({});
}

int TRACER_MAIN(Model& m, int argc, char** argv)
{
    printStored("======================================Start======================================");
    printFree(">>Start Opening CGNS File");
    if (argc != 2) stopRun({"Input File not specified."});
    const std::string projectPath = argv[1];

    OpenFiles& files = openFiles();
    files.projectPath = projectPath;
    int ier = 0;
    open(projectPath, UMBO_MODE_MODIFY, files.project, ier);
    if (ier != 0) solver::fatalStop({}, "*** Open error of CGNS file for input ***");
    files.projectOpen = true;
    solver::addExitHook(closeFiles);
    const int projectFile = files.project;

    const int option = 1;
    UMBO_INITOPTION_F2C(&option, &ier);
    m.inputfile = readWholeString(projectFile, "inputfile");
    umbolib::openProbedForReading(m.inputfile, &files.flow, &ier);
    if (ier != 0) solver::fatalStop({}, "*** Open error of CGNS file for output ***");
    files.flowOpen = true;
    const int flowFile = files.flow;

    printStored("    Completed Opening CGNS File");
    printFree(">>Start loading calculation conditions");
    readInteger(projectFile, "j_surface", m.j_surface);
    readInteger(projectFile, "j_rep", m.j_rep);
    readReal(projectFile, "ddt", m.ddt);
    readReal(projectFile, "cr_depth", m.cr_depth);
    readInteger(projectFile, "j_treat", m.j_treat);
    readEndTime(projectFile, m.end_time);
    readInteger(projectFile, "moi", m.moi);
    readReal(projectFile, "spread_start", m.spread_start);
    readReal(projectFile, "spread_end", m.spread_end);
    readReal(projectFile, "spread_interval", m.spread_interval);
    readReal(projectFile, "spread_tj", m.spread_tj);
    readInteger(projectFile, "j_flow", m.j_flow);
    if (m.j_flow == 1) {
        readReal(projectFile, "Ini_Vel_Flow", m.Ini_Vel_Flow);
        readReal(projectFile, "Ini_Depth", m.Ini_Depth);
    }
    // Both divide the flow intervals into sub-steps and blocks.
    if (!(m.ddt > 0.0)) stopRun({"ddt must be greater than 0:", m.ddt});
    if (m.moi < 1) stopRun({"moi must be at least 1:", m.moi});

    READ_TRACER_CONDITIONS(m, projectFile, m.ddt);
    printFree("    >>Start loading Grid conditions");
    double iniVelXi = 0.0;
    READ_TRACER_GRID(m, flowFile, projectFile, iniVelXi, m.Ini_Vel_Flow);
    printStored("        Completed loading Grid conditions");
    INIT_CLONES_VEGE_GRAVEL(m, projectFile);
    printStored("    Completed loading calculation conditions");

    printFree(">>Start initialization for loading solution from input file");
    INIT_FLOW_INPUT(m, flowFile, m.j_surface);
    printStored("    Completed initialization");

    printFree(">>Start loading solution number of input file");
    int solutionCount = 0;
    CG_UMBO_READ_SOL_COUNT_F2C(&flowFile, &solutionCount, &ier);
    solver::console().write("(A35, I8)", {"Completed!! solution number is ", solutionCount});

    takeOverProjectFile(projectFile, projectPath, m.inputfile);

    double tFirst = 0.0, tRel = 0.0, tPrevRel = 0.0, dtFlow = 0.0;
    int outputCount = 0;
    double supplyClock = m.spread_interval;
    int fishStarted = 0, trjReleased = 0, cloneCountPrimary = 0, cloneCountSecondary = 0;
    printStored("*********************Start main roop of calculate and output*********************");

    for (int solutionIndex = 1; solutionIndex <= solutionCount; ++solutionIndex) {
        int answer = 0;
        UMBO_CHECK_CANCEL_F2C(&answer);
        if (answer == 1) {
            printFree("Solver is stopped because the STOP button was clicked.");
            closeFiles();
            solver::normalEnd();
        }
        CG_UMBO_CHECK_UPDATE_F2C(&projectFile, &ier);
        double t = 0.0;
        CG_UMBO_READ_SOL_TIME_F2C(&flowFile, &solutionIndex, &t, &ier);
        if (solutionIndex == 1) tFirst = t;
        tRel = t - tFirst;
        if (tRel > m.end_time) finish(m);

        solver::console().write("(A, I5, '/', I5)", {" >>Read flow calculation result CGNS           solID : ",
                                                     solutionIndex, solutionCount});
        READ_FLOW_STEP(m, solutionIndex, flowFile, m.j_flow, iniVelXi, m.Ini_Depth);
        if (solutionIndex == 1) continue;

        dtFlow = tRel - tPrevRel;
        // A count past 32 bits would be cut to the largest one.
        if (!(dtFlow / m.ddt + 0.5 < 2147483648.0) && dtFlow > 0.0)
            stopRun({"ddt gives more sub-steps than can be counted: flow interval and ddt", dtFlow, m.ddt});
        const int subStepCount = solver::truncInt32(dtFlow / m.ddt + 0.5);
        const int stepsPerBlock = subStepCount / m.moi;
        if (subStepCount == 0 || stepsPerBlock == 0) stopRun({"ddt > dt: Please use smaller ddt"});
        if (dtFlow > 0.0) {
            ADVANCE_TRACERS(m, projectFile, tRel, solutionIndex, outputCount, dtFlow, m.j_rep, m.cr_depth, m.j_treat,
                            m.ddt, m.spread_start, m.spread_end, m.spread_interval, supplyClock, fishStarted, m.moi,
                            stepsPerBlock, m.spread_tj, trjReleased, cloneCountPrimary, cloneCountSecondary);
        }
        tPrevRel = tRel;
    }
    finish(m);
}

} // namespace tracer
