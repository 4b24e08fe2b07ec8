#include "layerflow/driver/SolverMain.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/Conditions.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/driver/RunFiles.h"

#include <solver/Cp932.h>
#include <solver/FloatingPoint.h>
#include <solver/Stop.h>

#include <umbolib/umbolib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <ctime>
#include <string>
#include <vector>

namespace layerflow {

namespace {

constexpr std::size_t kPathField = 256;
constexpr std::int32_t kLayersMax = 100;
constexpr std::int32_t kPlanktonMax = 6;

void consoleLine(const std::string& utf8)
{
    const std::string s = solver::toCp932(utf8);
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

std::string clockTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::FILE* g_print = nullptr;
int g_printHook = 0;
// Closes the calculation file when a fatal stop ends the run.
int g_calcHook = 0;

// Closes the print file; errno of a write that failed there (an earlier one
// or the last flush), else 0.
int closePrint()
{
    if (g_printHook) {
        solver::removeExitHook(g_printHook);
        g_printHook = 0;
    }
    int error = 0;
    if (g_print) {
        const bool earlier = std::ferror(g_print) != 0;
        if (std::fclose(g_print) != 0) error = errno;
        if (earlier && error == 0) error = EIO;
        g_print = nullptr;
    }
    return error;
}

// Opens the print file; a fatal stop closes it, and a failure of that close
// is reported.
void openPrintFile(const GlobalConditions& gc)
{
    closePrint();
    setPrintFile(nullptr);
    g_print = gc.PRINT_FILE.empty() ? nullptr : std::fopen(gc.PRINT_FILE.c_str(), "wb");
    if (!g_print) stopWith({"", " EXTERNAL TEXT FILE ERROR . CHECK OUTPUT FILE . "});
    setPrintFile(g_print, gc.PRINT_FILE);
    g_printHook = solver::addExitHook([name = gc.PRINT_FILE] {
        setPrintFile(nullptr);
        const int error = closePrint();
        if (error != 0 && !printWriteReported()) {
            throw std::runtime_error("Write error on the print file \"" + name + "\": " + std::strerror(error));
        }
    });
}

// The largest step number or count of steps a run takes: the step loop
// and the output schedules add a count to a step number in 32 bits.
constexpr std::int32_t kStepsMax = 1073741823;

std::string keyText(const char* key) { return std::string(" Key \"") + key + "\""; }

// A time in seconds as given, with up to 15 digits.
std::string seconds(double t)
{
    char text[40];
    std::snprintf(text, sizeof text, " %.15g s", t);
    return text;
}

// A time key (seconds): a value of another kind is refused naming the key
// and the value; a missing key leaves `value` as it is, unless `required`.
void readTime(CalcAccess& calc, const char* key, double& value, bool required)
{
    calc.ier() = 0;
    calc.real(key, value);
    if (calc.ier() == 0) return;
    calc.ier() = 0;
    std::string text;
    calc.text(key, text);
    if (calc.ier() == 0) stopWith({keyText(key) + ": the value \"" + text + "\" is not a number of seconds."});
    calc.ier() = 0;
    if (required) stopWith({keyText(key) + " is missing; the run needs it (seconds)."});
}

// The step number of time t for the key that gave it, refused when it does
// not fit the step counters.
std::int32_t stepOfKey(double t, const char* key, const GlobalConditions& gc)
{
    const std::optional<std::int32_t> n = stepOfTime(t, gc);
    if (n && *n <= kStepsMax) return *n;
    stopWith({keyText(key) + ": the time" + seconds(t) + " lies more than" + iw(kStepsMax, 11) +
              " time steps of DLETA_T =" + seconds(gc.DT) + " after START_TIME =" + seconds(gc.START_TIME) + "."});
}

// The run's steps from START_TIME to END_TIME: none when the end is the
// start or comes before the end of the first step (the run does its
// start-up only), and no more than the counters hold.
std::int32_t runSteps(const GlobalConditions& gc)
{
    if (std::isnan(gc.START_TIME)) stopWith({" Key \"START_TIME\": the start time is not a number."});
    if (!std::isfinite(gc.START_TIME))
        stopWith({" Key \"START_TIME\": the start time" + seconds(gc.START_TIME) + " is not a finite time."});
    if (std::isnan(gc.END_TIME)) stopWith({" Key \"END_TIME\": the end time is not a number."});
    if (gc.END_TIME == gc.START_TIME) {
        consoleLine(" END_TIME = START_TIME =" + seconds(gc.START_TIME) +
                    ": no time step was asked for; the run ends after its start-up.");
        return 0;
    }
    if (!(gc.END_TIME > gc.START_TIME)) {
        stopWith({" Key \"END_TIME\": the end time" + seconds(gc.END_TIME) +
                  " is not after START_TIME =" + seconds(gc.START_TIME) + "."});
    }
    const std::int32_t n = stepOfKey(gc.END_TIME, "END_TIME", gc);
    if (n == 0) {
        consoleLine(
            " END_TIME =" + seconds(gc.END_TIME) + " lies within the first time step of DLETA_T =" + seconds(gc.DT) +
            " after START_TIME =" + seconds(gc.START_TIME) + ": no time step; the run ends after its start-up.");
    }
    return n;
}

// An interval's count of steps: at least one (an interval of no steps would
// never advance its schedule) and no more than the counters hold.
std::int32_t intervalSteps(double d, const char* key, const GlobalConditions& gc)
{
    const std::optional<std::int32_t> n = stepsOfInterval(d, gc);
    if (!n || *n > kStepsMax) {
        stopWith({keyText(key) + ": the interval" + seconds(d) + " is more than" + iw(kStepsMax, 11) +
                  " time steps of DLETA_T =" + seconds(gc.DT) + "."});
    }
    if (*n <= 0) {
        stopWith({keyText(key) + ": the interval gives" + iw(*n, 12) +
                  " time steps; it must be at least one step (DLETA_T)."});
    }
    return *n;
}

void readMesh(CalcAccess& calc, RunInput& in, const GlobalConditions& gc)
{
    const std::int32_t nn = std::max(gc.NNODE, 0), ne = std::max(gc.NELEM, 0);
    in.NODE_X.allocate(nn);
    in.NODE_Y.allocate(nn);
    solver::FArray<std::int32_t, 1> ELEM_NODES(3 * static_cast<std::int64_t>(ne));
    in.ELEM_N1.allocate(ne);
    in.ELEM_N2.allocate(ne);
    in.ELEM_N3.allocate(ne);
    calc.ier() = 0;
    calc.coordinates(in.NODE_X.data(), in.NODE_Y.data(), nn);
    // Without them every node would lie at the origin.
    if (calc.ier() != 0) {
        stopWith({" The grid coordinates of the" + iw(nn, 10) +
                  " nodes are missing from the calculation file (or do not match the node count)."});
    }
    calc.triangles(ELEM_NODES.data(), ne);
    for (std::int32_t i = 1; i <= ne; ++i) {
        in.ELEM_N1(i) = ELEM_NODES(3 * i - 2);
        in.ELEM_N2(i) = ELEM_NODES(3 * i - 1);
        in.ELEM_N3(i) = ELEM_NODES(3 * i);
    }
    ELEM_NODES.deallocate();
    // Node numbers index every per-node array from here on.
    for (std::int32_t i = 1; i <= ne; ++i) {
        for (std::int32_t n : {in.ELEM_N1(i), in.ELEM_N2(i), in.ELEM_N3(i)}) {
            if (n < 1 || n > nn) {
                stopWith({" Triangle" + iw(i, 10) + " of the grid has node" + iw(n, 12) + " outside 1 .." + iw(nn, 10) +
                          "."});
            }
        }
    }
}

// The switches of the restart input, the restart output and the plot file
// hold their file's channel when the key is exactly 1, else 0; the others
// hold the key as read.
std::int32_t storedSwitch(int i, std::int32_t key)
{
    switch (i) {
    case 3: return key == 1 ? 20 : 0;
    case 4: return key == 1 ? 21 : 0;
    case 5: return key == 1 ? 22 : 0;
    default: return key;
    }
}

void readSwitches(CalcAccess& calc, GlobalConditions& gc)
{
    std::fill(std::begin(gc.ICON), std::end(gc.ICON), 0);
    static const int keys[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 14, 15};
    for (int i : keys) {
        char key[8];
        std::snprintf(key, sizeof key, "ICON_%02d", i);
        std::int32_t v = 0;
        calc.integer(key, v);
        gc.icon(i) = storedSwitch(i, v);
    }
    gc.icon(8) = 1;
    gc.icon(11) = gc.icon(12) = gc.icon(13) = gc.icon(16) = 0;
}

} // namespace

void openCalculationFile(RunInput& in, const std::string& path)
{
    in.CALC_FILE = path;
    const int mode = UMBO_MODE_MODIFY;
    umbolib::openProbed(path, mode, &in.fid, &in.ier);
    if (in.ier != 0) stopText("*** Open error of CGNS file ***");
    if (g_calcHook) solver::removeExitHook(g_calcHook);
    g_calcHook = solver::addExitHook([fid = in.fid] {
        int ier = 0;
        CG_UMBO_CLOSE_F2C(&fid, &ier);
    });
    std::string field = path;
    if (field.size() < kPathField) field.resize(kPathField, ' ');
    consoleLine(" " + field);
    const int option = 1;
    UMBO_INITOPTION_F2C(&option, &in.ier);
}

void checkWindSwitch(const GlobalConditions& gc)
{
    if (!gc.noWind() && !gc.constantWind() && !gc.windSeries()) {
        stopWith({" Key \"ICON_14\": the wind switch is" + iw(gc.icon(14), 12) + "; it must be 0, 1 or 2."});
    }
}

void prepareRun(RunInput& in, GlobalConditions& gc, const MainOptions& options)
{
    CalcAccess calc(in.fid, in.ier);

    // Job start time.
    in.jobStart = clockTime();
    consoleLine("");
    consoleLine("");
    consoleLine("");
    consoleLine("      JOB START TIME IS        : " + in.jobStart);

    // Title and mesh counts.
    gc.PRINT_UNIT = 8;
    calc.text("TITLE", gc.TITLE);
    calc.nodeCount(gc.NNODE);
    calc.cellCount(gc.NELEM);
    if (in.ier != 0) stopText("*** Open ereror of zone_read ***");

    // Number of layers.
    in.ier = 0;
    calc.integer("LYER_NUMBER", gc.NLAYER);
    if (in.ier != 0) {
        in.ier = 0;
        std::string text;
        calc.text("LYER_NUMBER", text);
        if (in.ier == 0) stopWith({" Key \"LYER_NUMBER\": the value \"" + text + "\" is not a number of layers."});
        stopWith({" Key \"LYER_NUMBER\" is missing; the run needs the number of layers (1 to 100)."});
    }
    if (gc.NLAYER > kLayersMax) {
        stopWith({"層数が" + iw(gc.NLAYER, 5) + "設定されています。" + " 層数は最大 100層までです"});
    }
    if (gc.NLAYER <= 0) {
        stopWith({" Key \"LYER_NUMBER\": the number of layers is" + iw(gc.NLAYER, 5) + "; it must be 1 to 100."});
    }

    // Mesh.
    readMesh(calc, in, gc);

    // Switches and the combinations they forbid.
    readSwitches(calc, gc);
    if (gc.densityModel() && gc.noWind()) {
        stopWith({" 密度の拡散係数計算を行う場合は、水面せん断力（風向・風速）を設定してください"});
    }
    if (gc.densityModelOff() && gc.detailedEcosystemModel()) {
        stopWith({" 生態系（詳細）モデル拡散計算を行う場合は、密度の拡散係数計算も行ってください"});
    }
    if (options.simpleModelNeedsDensity && gc.densityModelOff() && gc.simpleEcosystemModel()) {
        stopWith({" 生態系（簡易）モデル拡散計算を行う場合は、密度の拡散係数計算も行ってください"});
    }
    checkWindSwitch(gc);

    // Counts of the switched models.
    SizingInputs si;
    si.NNODE = gc.NNODE;
    si.NELEM = gc.NELEM;
    si.NLAYER = gc.NLAYER;
    std::copy(std::begin(gc.ICON), std::end(gc.ICON), si.ICON);
    if (gc.detailedEcosystemModel()) {
        calc.integer("MPN_COUNT", si.MPN_COUNT);
        calc.integer("ZPN_COUNT", si.ZPN_COUNT);
        for (auto [count, key] : {std::pair{si.MPN_COUNT, "MPN_COUNT"}, std::pair{si.ZPN_COUNT, "ZPN_COUNT"}}) {
            if (count < 0) {
                stopWith({std::string(" Key \"") + key + "\": the number of plankton groups is" + iw(count, 12) +
                          "; it must not be negative."});
            }
        }
        si.MPN_COUNT = std::min(si.MPN_COUNT, kPlanktonMax);
        si.ZPN_COUNT = std::min(si.ZPN_COUNT, kPlanktonMax);
    }
    if (options.meteoSeries && gc.windSeries()) {
        calc.integer("T_WIND_NUMBER", si.T_WIND_NUMBER);
        if (si.T_WIND_NUMBER < 1) {
            stopWith({" Key \"T_WIND_NUMBER\": the wind series has" + iw(si.T_WIND_NUMBER, 12) +
                      " rows; it needs at least one."});
        }
    }
    gc.HEAT_SERIES_MODE = 0;
    if (options.meteoSeries && gc.densityModel()) {
        calc.integer("QS_PARA", gc.HEAT_SERIES_MODE);
        si.HEAT_SERIES_MODE = gc.HEAT_SERIES_MODE;
        if (gc.heatSeries()) {
            calc.integer("T_Q_SURF_NUMBER", si.T_Q_SURF_NUMBER);
            if (si.T_Q_SURF_NUMBER < 1) {
                stopWith({" Key \"T_Q_SURF_NUMBER\": the heat series has" + iw(si.T_Q_SURF_NUMBER, 12) +
                          " rows; it needs at least one."});
            }
        }
    }

    // Sizes pass and array extents.
    const std::int32_t nphyto = gc.detailedEcosystemModel() ? si.MPN_COUNT : 1;
    const std::int32_t nzoo = gc.detailedEcosystemModel() ? si.ZPN_COUNT : 1;
    in.sizes = READ_CONDITION_SIZES(in.ELEM_N1.data(), in.ELEM_N2.data(), in.ELEM_N3.data(), gc.NELEM, gc.NNODE, nphyto,
                                    nzoo, in.fid, in.ier, gc);
    si.NINFLOW = in.sizes.NINFLOW_MAX;
    Dimensions& d = in.dims;
    applySwitchCounts(d, si);
    d.NBOUND = gc.NBOUND;
    d.NBND_NODE_MAX = in.sizes.BND_NODE_MAX;
    d.NSECTION = in.sizes.NAREA;
    d.NSECTION_PT = in.sizes.MAXROW;
    d.NSERIES = in.sizes.SERIES_LONGEST + 1;
    d.NTIDE_CONST = in.sizes.TIDE_LONGEST;
    d.NODE_ELEM_W = in.sizes.RING_WIDTH;
    d.NODE_ADJ_W2 = in.sizes.NBR2_WIDTH;
    d.NODE_ADJ_W3 = in.sizes.NODE_ELEMS_WIDTH;
    d.ELEM_ADJ_W1 = in.sizes.STENCIL1_WIDTH;
    d.ELEM_ADJ_W2 = in.sizes.STENCIL2_WIDTH;
    d.ELEM_ADJ_W3 = in.sizes.RING4_WIDTH;

    // Times and the result schedule.
    readTime(calc, "START_TIME", gc.START_TIME, false);
    readTime(calc, "DLETA_T", gc.DT, true);
    readTime(calc, "END_TIME", gc.END_TIME, true);
    if (!(gc.DT > 0.0)) {
        stopWith({" Key \"DLETA_T\": the time step is" + f12(gc.DT) + "; it must be greater than 0."});
    }
    gc.GRADIENT_CODE = 1;
    gc.NSTEP = runSteps(gc);
    auto schedule = [&](const char* firstKey, const char* intervalKey, std::int32_t& first, std::int32_t& interval,
                        std::int32_t& last) {
        double t1 = 0.0, dt = 0.0;
        readTime(calc, firstKey, t1, false);
        readTime(calc, intervalKey, dt, false);
        last = gc.NSTEP;
        interval = intervalSteps(dt, intervalKey, gc);
        // A first time at or before the start (however far) gives the interval.
        const std::int32_t n1 = t1 > gc.START_TIME ? stepOfKey(t1, firstKey, gc) : 0;
        first = n1 > 0 ? n1 : interval;
    };
    schedule("UMBO_STR_TIME", "UMBO_DLT_TIME", gc.RES_STEP1, gc.RES_DSTEP, gc.RES_STEPN);

    // Restart and plot files.
    if (gc.restartInputOn()) calc.text("IR_FILE", gc.IR_FILE);
    if (gc.restartOutputOn()) calc.text("OR_FILE", gc.OR_FILE);
    if (gc.plotFileOn()) {
        calc.text("PLOT_FILE", gc.PLOT_FILE);
        schedule("FS_TIME", "DL_TIME", gc.PLT_STEP1, gc.PLT_DSTEP, gc.PLT_STEPN);
    }

    // Print file and its schedule.
    if (gc.printFileOn()) {
        calc.text("PRINT_FILE", gc.PRINT_FILE);
        schedule("PS_TIME", "PDL_TIME", gc.PRN_STEP1, gc.PRN_DSTEP, gc.PRN_STEPN);
    }
    // No file the run writes may be the calculation file or the restart input.
    checkRunFileNames(gc, in.CALC_FILE);
    if (gc.printFileOn()) openPrintFile(gc);
}

void finishRun(RunInput& in)
{
    in.ELEM_N1.deallocate();
    in.ELEM_N2.deallocate();
    in.ELEM_N3.deallocate();
    in.NODE_X.deallocate();
    in.NODE_Y.deallocate();
    const std::string jobEnd = clockTime();
    const std::vector<std::string> record = {"", "", "", "      JOB START TIME IS        : " + in.jobStart,
                                             "      JOB END TIME IS          : " + jobEnd};
    if (g_print) {
        for (const std::string& line : record) printLine(line);
    }
    for (const std::string& line : record) consoleLine(line);
    // The print file is named as long as it is open.
    if (const int error = closePrint()) printWriteFailed(error);
    setPrintFile(nullptr);
    if (g_calcHook) {
        solver::removeExitHook(g_calcHook);
        g_calcHook = 0;
    }
    CG_UMBO_CLOSE_F2C(&in.fid, &in.ier);
    std::fflush(stdout);
}

int SOLVER_MAIN(int argc, char** argv, const RunSolverFn& run, const MainOptions& options)
{
    solver::enableFlushToZero();
    if (argc != 2) stopWith({" Input File not specified."});
    RunInput in;
    openCalculationFile(in, argv[1]);
    // The process's conditions: filled here, then read by the run.
    prepareRun(in, conditions(), options);
    if (run) run(in);
    finishRun(in);
    return 0;
}

} // namespace layerflow
