#include "timeavg3d/TimeAverage.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "solver/Stop.h"
#include "solver/TextFile.h"
#include "umbolib/umbolib.h"

namespace timeavg3d {

namespace {

constexpr double kWindowTolerance = 1e-6;

int length(const char* text) { return static_cast<int>(std::strlen(text)); }

// Reads a string condition of any length: the field grows until the value
// fits. Trailing blanks are dropped. An unreadable key gives "".
std::string readWholeString(int fid, const char* key)
{
    for (int size : {300, 4096, 65536, 1 << 20}) {
        std::vector<char> buffer(static_cast<std::size_t>(size), ' ');
        int ier = 0;
        CG_UMBO_READ_STRING_F2C(&fid, key, buffer.data(), &ier, length(key), size);
        if (ier == 0) {
            std::string value(buffer.begin(), buffer.end());
            const auto end = value.find_last_not_of(' ');
            return end == std::string::npos ? std::string() : value.substr(0, end + 1);
        }
    }
    return std::string();
}

// Reads a real condition; a failed read prints `message` and leaves `value`.
void readReal(int fid, const char* key, double& value, const char* message)
{
    int ier = 0;
    CG_UMBO_READ_REAL_F2C(&fid, key, &value, &ier, length(key));
    if (ier != 0) solver::console().writeFree({message});
}

// Reads an integer switch; a failed read prints `message` and leaves `value`.
void readSwitch(int fid, const char* key, int& value, const char* message)
{
    int ier = 0;
    CG_UMBO_READ_INTEGER_F2C(&fid, key, &value, &ier, length(key));
    if (ier != 0) solver::console().writeFree({message});
}

bool closeFile(int fid)
{
    int ier = 0;
    CG_UMBO_CLOSE_F2C(&fid, &ier);
    return ier == 0;
}

// The results of an earlier run on the project file give way to the mean
// of this one (the results stay where the project file is the result file).
bool takeOverProjectFile(int projectFile, const std::string& resultPath)
{
    int ier = 0;
    umbolib::removeEarlierResults(projectFile, -std::numeric_limits<double>::infinity(), resultPath, &ier);
    return ier == 0;
}

[[noreturn]] void writeFailed(const std::string& projectPath)
{
    solver::fatalStop({" Write error on the project file \"" + projectPath +
                       "\": the averaged solution was not written (standard error gives the cause)."});
}

} // namespace

int runTimeAverage(int argc, char** argv)
{
    solver::TextFile& out = solver::console();
    if (argc != 2) solver::fatalStop({" Input File not specified."});

    const std::string projectPath = argv[1];
    int projectFile = 0;
    int ier = 0;
    const int modify = UMBO_MODE_MODIFY;
    umbolib::openProbed(projectPath, modify, &projectFile, &ier);
    if (ier != 0) solver::fatalStopText("*** Open error of CGNS file ***");
    const int projectHook = solver::addExitHook([projectFile]() { closeFile(projectFile); });

    // An end of the window that cannot be read stays open.
    const std::string resultPath = readWholeString(projectFile, "inputfile");
    double stime = -std::numeric_limits<double>::infinity();
    double etime = std::numeric_limits<double>::infinity();
    readReal(projectFile, "stime", stime, "stime   could not be read !");
    readReal(projectFile, "etime", etime, "etime   could not be read !");

    int resultFile = 0;
    umbolib::openProbedForReading(resultPath, &resultFile, &ier);
    if (ier != 0) solver::fatalStopText("*** Open error of CGNS file 2 ***");
    const int resultHook = solver::addExitHook([resultFile]() { closeFile(resultFile); });

    AverageState state;
    readSwitch(resultFile, "m_bed", state.sw.m_bed, "m_bed   could not be read !");
    readSwitch(resultFile, "i_SED", state.sw.i_SED, "i_SED   could not be read !");
    readSwitch(resultFile, "i_DRIFT", state.sw.i_DRIFT, "i_DRIFT could not be read !");
    out.writeFree({"m_bed   =", state.sw.m_bed});
    out.writeFree({"i_DRIFT =", state.sw.i_DRIFT});
    out.writeFree({"m_iSED  =", state.sw.i_SED});

    int iSOLcount = 0;
    CG_UMBO_READ_SOL_COUNT_F2C(&resultFile, &iSOLcount, &ier);
    out.writeFree({"iSOLcount= ", iSOLcount});
    int nx = 0, ny = 0, nz = 0;
    CG_UMBO_READ_GRID3D_STR_SIZE_F2C(&resultFile, &nx, &ny, &nz, &ier);
    if (ier != 0) nx = ny = nz = 0;
    out.writeFree({"nx, ny, nz = ", nx, ny, nz});

    state.allocate(nx, ny, nz);

    for (int i = 1; i <= iSOLcount; ++i) {
        state.time = std::numeric_limits<double>::quiet_NaN();
        CG_UMBO_READ_SOL_TIME_F2C(&resultFile, &i, &state.time, &ier);
        // A time that is not a number fails both comparisons.
        if (!(state.time >= stime - kWindowTolerance && state.time <= etime + kWindowTolerance)) continue;
        ++state.itime;
        out.writeFree({"time = ", state.time, " itime = ", state.itime});
        readAndAdd(state, resultFile, i);
    }

    // With no solution in the window there is nothing to divide by: the
    // project file is left as it was.
    if (state.itime == 0) solver::fatalStop({" No stored solution lies in the time window: nothing was written."});

    if (!takeOverProjectFile(projectFile, resultPath) || !averageAndWrite(state, projectFile)) writeFailed(projectPath);

    solver::removeExitHook(resultHook);
    solver::removeExitHook(projectHook);
    const bool closed = closeFile(projectFile);
    closeFile(resultFile);
    if (!closed) writeFailed(projectPath);
    out.flush();
    return 0;
}

} // namespace timeavg3d
