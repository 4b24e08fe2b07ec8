// The programs on whole calculation files: console output (decoded from
// CP932) and exit code for each case of a table.
#include "BaseCase.h"
#include "layerflow/testsupport/ProgramRun.h"

#include <solver/Cp932.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <regex>
#include <sys/wait.h>

namespace {

using namespace lftest;

// Rows of the table go through this driver unless they ask for the program itself. Its normal end
// prints no line for the step limits, so a row such as "ValidReaders" expects the header and the
// end lines with nothing between, while "Valid" on the real program expects kCourantLine as well.
const std::string kDriver = KELPA_BINARY_DIR "/bin/layerflow_setup_driver";

// What the console shows up to the job start time.
std::string header(const std::string& file)
{
    // The field is exactly 256 columns: resize pads a shorter name with blanks but would cut a
    // longer one. A test whose path is longer cannot compare with header(); LongPathsAreKeptWhole
    // therefore builds its expected first line itself.
    std::string field = file;
    field.resize(256, ' ');
    // One blank stands before the name field, then come three empty lines and the start time.
    // Tests compare this directly with RunResult::output, so the clock time there has to be masked
    // as HH:MM:SS in the same way.
    return lines({" " + field, "", "", "", "      JOB START TIME IS        : HH:MM:SS"});
}

// Expected only after a normal end: a run that stops with status 2 prints its message and nothing
// of this. The same lines also close the print file, which PrintFileGetsTheJobTimes checks.
const std::string& kTail = runEndLines();

// The start-up line of the step limits of the base case.
const std::string kCourantLine =
    " Courant number sqrt(g h) DT / (smallest triangle height): largest 0.990 at node       "
    "1 (DT = 1.000 s); time steps up to 1.717 s keep it at or below 1.70.";

// One row of the table: an edit of the calculation file and what the run must then print and
// return. The rows are filled by position, so the order of the fields matters; `driver` stands
// last with a default so that rows meant for the reader driver can leave it out.
struct Case {
    // Also becomes the name of the generated test, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest asks of parameter names.
    const char* name;
    Build build;
    std::vector<std::string> message; // lines after the header (UTF-8), before the end lines of a normal end
    int status;
    bool driver = true; // run the reader driver, else the program itself
};

// GoogleTest finds this function through the namespace of Case and uses it when it reports a
// parameter. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Makes boundary group `g`: its node list and its type. No series is written, so a type that needs
// one stops the run unless the caller adds it; types 2, 3 and 5 are used that way below, while
// type 4 passes without a series.
void bc(CalcFile& f, int g, std::vector<int> nodes, int type)
{
    f.writeBcNodes("IPON_PARM", g, nodes);
    f.writeInteger(Scope::bc("IPON_PARM", g), "IPON_IN", type);
}

// Makes boundary group `g` a tide line on nodes 1 to 3. `count` is the number of constituents the
// file declares and `rows` the number it really holds; they are separate so that a test can make
// them disagree. With count 5 and rows 4 the run must report that only 4 constituents are set.
void tide(CalcFile& f, int g, int count, int rows)
{
    bc(f, g, {1, 2, 3}, 1);
    f.writeInteger(Scope::bc("IPON_PARM", g), "TIDE_COUNT", count);
    std::vector<double> no, period, amp, ps, pn, mean;
    for (int k = 1; k <= rows; ++k) {
        no.push_back(k);
        // Gives every row different values, so rows cannot be mistaken for each other: row 1 has
        // period 12.42 and amplitude 0.1, row 2 has 6.21 and 0.2. k starts at 1, so the division
        // is never by zero.
        period.push_back(12.42 / k);
        amp.push_back(0.1 * k);
        ps.push_back(10.0 * k);
        pn.push_back(20.0 * k);
        mean.push_back(0.5);
    }
    f.writeFunctional(Scope::bc("IPON_PARM", g), "TIDAL_C",
                      {{"TIDE_NO", no},
                       {"T_PERIOD", period},
                       {"AMPLITUDE", amp},
                       {"PHASE_S", ps},
                       {"PHASE_N", pn},
                       {"AVRG_WELE", mean}});
}

// Writes the load switch of inflow point `g` alone. Discharge and loads stay out, and the tests
// for missing data rely on that; a caller that wants to get past the discharge check has to write
// "ETCBQQ_00" itself.
void inflow(CalcFile& f, int g, int prt) { f.writeInteger(Scope::complex("IN_OUT_FLOW_CB", g), "ICB_PRT", prt); }

void zones(CalcFile& f, const char* key, std::vector<int> cellGroups)
{
    // A cell attribute takes one group number per triangle, so the vector needs as many entries as
    // the base mesh has triangles; the rows below pass eight.
    f.writeGridAttribute(key, Location::Cell, cellGroups);
}

// Inflow group 1 with a discharge series and the load form `incod`, for the
// water-quality model `model` (the ecosystem models with density and wind).
void inflowLoad(CalcFile& f, int model, int incod)
{
    integer(f, "ICON_10", 1);
    integer(f, "ICON_07", model);
    // Models 2 and 3 are refused without the density model, and the density model is refused
    // without wind. Both switches are needed here, or the run would stop at one of those checks
    // before it came to the inflow loads.
    if (model >= 2) {
        integer(f, "ICON_06", 1);
        integer(f, "ICON_14", 1);
    }
    const auto s = Scope::complex("IN_OUT_FLOW_CB", 1);
    f.writeInteger(s, "ICB_PRT", 2);
    f.writeInteger(s, "INCOD_PRT", incod);
    // A single time is enough to pass the discharge check, so the run goes on to the load checks
    // that the callers aim at. The load itself is left out; a caller adds the parts it wants to be
    // found.
    f.writeFunctional(s, "ETCBQQ_00", {{"t", {0.0}}});
}

// Eddy-viscosity zones: group 1 of form `first`, group 2 of form `second`
// with a table of the given layer numbers.
void eddyZones(CalcFile& f, int method, int first, int second, std::vector<double> layers)
{
    // Only group 2 gets a table, and which one depends on its form: 1 writes the parameter table,
    // 2 the direct values. A form of 3 writes neither, which is how "EddyZoneUnset" gets its group
    // without data. The cells are not assigned here; a test that needs them calls zones().
    integer(f, "ICON_09", method);
    integer(f, "EDDY_PAR", 1);
    f.writeInteger(Scope::complex("EDY_CO", 1), "EDY_CO_PARA", first);
    const auto s = Scope::complex("EDY_CO", 2);
    f.writeInteger(s, "EDY_CO_PARA", second);
    const std::vector<double> values(layers.size(), 0.5);
    if (second == 1) f.writeFunctional(s, "EDY_CO_PAA", {{"LAY_CPA1", layers}, {"EDY_CO_CPA1", values}});
    if (second == 2) f.writeFunctional(s, "EDY_CO_DIN", {{"LAY_CDIN1", layers}, {"EDY_CO_DIN1", values}});
}

// Interface-shear zones on four layers: group 2 with `para` and a table of
// the given interface numbers.
void shearZones(CalcFile& f, int groups, int para, std::vector<double> interfaces)
{
    // Four layers have three interfaces, so a complete table for group 2 has the rows 1, 2, 3. The
    // thickness table is written anew with three rows because "LayerTableShort" shows that four
    // layers on the base table already stop at layer 3, before the shear zones are looked at.
    integer(f, "LYER_NUMBER", 4);
    f.writeFunctional(Scope::top(), "LAY_DEP", {{"LAY_NM2", {1, 2, 3}}, {"DEP_INT", {1.0, 1.0, 1.0}}});
    integer(f, "LAY_FRC_PARA", 2);
    f.writeInteger(Scope::complex("INTER_STRESS", 1), "INTER_STRESS_PARA", 0);
    // Group 1 alone counts as no zone at all: "InterfaceShearUnset" expects the message that the
    // shear is to be set. The same holds for roughness and eddy zones in the table below.
    if (groups < 2) return;
    const auto s = Scope::complex("INTER_STRESS", 2);
    f.writeInteger(s, "INTER_STRESS_PARA", para);
    f.writeFunctional(s, "INTER_STRESS_SET",
                      {{"LAY_STR", interfaces}, {"INTER_STR", std::vector<double>(interfaces.size(), 0.1)}});
}

// First half of the messages that send the user to the object browser. Where the program puts the
// name of the quantity on the same line the rows append it; for roughness this text is a line of
// its own.
const std::string kBrowser = "「オブジェクトブラウザー：地理情報」の";

// The table is a local static, built at the first call from kCourantLine and kBrowser, which must
// be initialized by then. Since the whole output is compared, a row lists each line between the
// header and the stop. Where a check is reached only after others have passed, the row first sets
// what those others need.
const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"Valid", [](CalcFile& f) { real(f, "END_TIME", 60.0); }, {kCourantLine}, 0, false},
        // The start-up alone: its lines, no step and a normal end.
        {"NoSteps",
         [](CalcFile& f) { real(f, "END_TIME", 0.0); },
         {" END_TIME = START_TIME = 0 s: no time step was asked for; the run ends after its start-up.", kCourantLine},
         0,
         false},
        {"StartTimeWithoutRestart",
         [](CalcFile& f) {
             // START_TIME moves to 3600 s with no restart file, so the state is still that of 0 s,
             // and the warning names both times. END_TIME moves along to stay after the start;
             // otherwise the run could be refused for an end before its start instead.
             real(f, "START_TIME", 3600.0);
             real(f, "END_TIME", 3660.0);
         },
         {"", "", "",
          "      WARNNING  ---  START TIME AT        3600.000  SEC ,    BUT RESTART FILE TIME AT           0.000 SEC"},
         2,
         false},
        {"RestartInputMissing",
         [](CalcFile& f) {
             // "absent.rst" is not created by the test, so opening it fails and the message ends
             // with the system's own reason.
             integer(f, "ICON_03", 1);
             f.writeString(Scope::top(), "IR_FILE", "absent.rst");
         },
         {"", " RESTART FILE READING ERROR . CHECK RESTART FILE .",
          " cannot open 'absent.rst': No such file or directory."},
         2,
         false},
        {"RestartOutputIsTheCalculationFile",
         [](CalcFile& f) {
             // The name is spelled "./case.cgn" while the program is started with the path that
             // makeCase returned. The check therefore has to recognize one file under two
             // spellings; comparing the two texts would let the restart output overwrite the
             // calculation file.
             integer(f, "ICON_04", 1);
             f.writeString(Scope::top(), "OR_FILE", "./case.cgn");
         },
         {" Key \"OR_FILE\": the restart output \"./case.cgn\" is the calculation file."},
         2,
         false},
        {"PlotFileIsTheRestartInput",
         [](CalcFile& f) {
             // "in.rst" does not exist either, yet the expected message is about PLOT_FILE and not
             // about a failed open. This pins the order: clashes between file names are found
             // before the restart file is read.
             integer(f, "ICON_03", 1);
             f.writeString(Scope::top(), "IR_FILE", "in.rst");
             integer(f, "ICON_05", 1);
             f.writeString(Scope::top(), "PLOT_FILE", "in.rst");
             real(f, "DL_TIME", 600.0);
         },
         {" Key \"PLOT_FILE\": the plot file \"in.rst\" is the restart input (\"IR_FILE\")."},
         2,
         false},
        {"LayerModeOutOfRange",
         [](CalcFile& f) { integer(f, "LAY_FRX", 3); },
         {" Key \"LAY_FRX\": the layer-interface mode is           3; it must be 0, 1 or 2."},
         2,
         false},
        {"ValidReaders",
         [](CalcFile& f) {
             // The parameter table has one row per layer, numbered 1 and 2 in order, which is the
             // form the reader accepts. "EddyParameterRow" breaks the numbering of the same table.
             integer(f, "ICON_09", 1);
             f.writeFunctional(Scope::top(), "EDY_PAR_H", {{"LAY_PA", {1, 2}}, {"EDY_PAR_A", {0.8, 1.2}}});
         },
         {},
         0},
        {"TideOnlyLongerThanOtherSeries",
         [](CalcFile& f) {
             // Seven constituents are declared and given, while group 2 has no series, so the tide
             // table is the longest one in the file. The run must still end normally, which fails
             // if the room for the tide is taken from the length of the other series.
             tide(f, 1, 7, 7);
             bc(f, 2, {7, 8, 9}, 4);
         },
         {},
         0},
        {"LayersAbove100",
         [](CalcFile& f) { integer(f, "LYER_NUMBER", 101); },
         {"層数が  101設定されています。 層数は最大 100層までです"},
         2,
         false},
        {"NoLayers",
         [](CalcFile& f) { integer(f, "LYER_NUMBER", 0); },
         {" Key \"LYER_NUMBER\": the number of layers is    0; it must be 1 to 100."},
         2,
         false},
        {"DensityWithoutWind",
         [](CalcFile& f) { integer(f, "ICON_06", 1); },
         {" 密度の拡散係数計算を行う場合は、水面せん断力（風向・風速）を設定してください"},
         2,
         false},
        {"WindSwitchOutOfRange",
         [](CalcFile& f) { integer(f, "ICON_14", 3); },
         {" Key \"ICON_14\": the wind switch is           3; it must be 0, 1 or 2."},
         2,
         false},
        {"LayerDensityZero",
         [](CalcFile& f) {
             // Layer 1 has a usable density and layer 2 has zero, so the message must name layer
             // 2; this shows that the check goes through the layers and does not stop at the
             // first.
             f.writeFunctional(Scope::top(), "LAY_ROU", {{"LAY_NM1", {1, 2}}, {"DEN_INT", {1000.0, 0.0}}});
         },
         {" 第  2 層の密度の初期条件が正しく設定されていません"},
         2,
         false},
        {"DetailedModelWithoutDensity",
         [](CalcFile& f) { integer(f, "ICON_07", 3); },
         {" 生態系（詳細）モデル拡散計算を行う場合は、密度の拡散係数計算も行ってください"},
         2,
         false},
        {"SimpleModelWithoutDensity",
         [](CalcFile& f) { integer(f, "ICON_07", 2); },
         {" 生態系（簡易）モデル拡散計算を行う場合は、密度の拡散係数計算も行ってください"},
         2,
         false},
        {"NegativePlankton",
         [](CalcFile& f) {
             // Density, wind and model 3 are set first because the model is refused without them.
             // Only then is the negative number of plankton groups reached.
             integer(f, "ICON_06", 1);
             integer(f, "ICON_14", 1);
             integer(f, "ICON_07", 3);
             integer(f, "MPN_COUNT", -1);
         },
         {" Key \"MPN_COUNT\": the number of plankton groups is          -1; it must not be negative."},
         2,
         false},
        {"ZeroTimeStep",
         [](CalcFile& f) { real(f, "DLETA_T", 0.0); },
         {" Key \"DLETA_T\": the time step is       0.000; it must be greater than 0."},
         2,
         false},
        {"OutputIntervalBelowStep",
         [](CalcFile& f) { real(f, "UMBO_DLT_TIME", 0.5); },
         {" Key \"UMBO_DLT_TIME\": the interval gives           0 time steps; it must be at least one step (DLETA_T)."},
         2,
         false},
        {"LevelSeriesMissing",
         [](CalcFile& f) {
             bc(f, 1, {1, 2}, 2);
         },
         {"第  1 境界線の時系列水位条件が正しく設定されていません"},
         2,
         false},
        {"DischargeSeriesMissing",
         [](CalcFile& f) {
             bc(f, 1, {1, 2}, 4);
             bc(f, 2, {3, 6}, 3);
         },
         {"第  2 境界線の流量ハイドロ条件が正しく設定されていません"},
         2,
         false},
        {"LevelDischargeTooLong",
         [](CalcFile& f) {
             // The series is present but has 100001 rows, more than the reader takes. An overlong
             // series gets the message for a condition that is not set correctly and stops the
             // run, rather than being cut.
             bc(f, 1, {1, 2}, 5);
             f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_Q_E",
                               {{"TIME_Q_E", std::vector<double>(100001, 1.0)}});
         },
         {"第  1 境界線の時系列水位と流量ハイドロ条件が正しく設定されていません"},
         2,
         false},
        {"InflowDensityLoadMissing",
         [](CalcFile& f) {
             // With the density model on, an inflow point must bring a density load. The point has
             // switch 1 and no such load, and the message about density comes although the
             // discharge is missing too.
             integer(f, "ICON_06", 1);
             integer(f, "ICON_14", 1);
             integer(f, "ICON_10", 1);
             inflow(f, 1, 1);
         },
         {"    1  番目の流入出点に密度の負荷量が設定されていません"},
         2,
         false},
        {"InflowDischargeMissing",
         [](CalcFile& f) {
             // Point 1 has switch 0 and is passed over; point 2 has switch 1 but no discharge
             // series. The stop must therefore name point 2.
             integer(f, "ICON_10", 1);
             inflow(f, 1, 0);
             inflow(f, 2, 1);
         },
         {"    2  番目の流入出点に流入出量が正しく設定されていません"},
         2,
         false},
        {"InflowLoadUnset",
         [](CalcFile& f) {
             // The discharge is given, so that check passes, but "INCOD_PRT" is not written: the
             // point does not say which load form it has, and that alone stops the run.
             integer(f, "ICON_10", 1);
             integer(f, "ICON_07", 1);
             inflow(f, 1, 1);
             f.writeFunctional(Scope::complex("IN_OUT_FLOW_CB", 1), "ETCBQQ_00", {{"t", {0.0}}});
         },
         {"    1  番目の流入出点に拡散計算の負荷量が設定されていません"},
         2,
         false},
        {"InflowLoadOfOtherModel",
         [](CalcFile& f) { inflowLoad(f, 2, 1); },
         {"生態系（簡易）モデルの拡散計算が選択されています",
          "    1  番目の流入出点に生態系（簡易）モデルの負荷量を設定してください"},
         2,
         false},
        {"InflowPhytoplanktonShort",
         [](CalcFile& f) {
             // Nine plankton groups are declared and the concentration table has five rows. The
             // table is there but too short, and a short table must stop the run just as a missing
             // one would.
             integer(f, "ICON_06", 1);
             integer(f, "ICON_14", 1);
             integer(f, "ICON_07", 3);
             integer(f, "MPN_COUNT", 9);
             integer(f, "ICON_10", 1);
             inflow(f, 1, 2);
             const auto s = Scope::complex("IN_OUT_FLOW_CB", 1);
             f.writeInteger(s, "INCOD_PRT", 3);
             f.writeFunctional(s, "ETCBQQ_00", {{"t", {0.0}}});
             f.writeFunctional(s, "MPN_CB_IN10", {{"c", std::vector<double>(5, 1.0)}});
         },
         {"    1  番目の流入出点に生態系（詳細）モデル、植物プランクトンの濃度が正しく設定されていません"},
         2,
         false},
        {"InflowSingleLoadOfOtherModel",
         [](CalcFile& f) { inflowLoad(f, 1, 2); },
         {"単一物質の拡散計算が選択されています", "    1  番目の流入出点に単一物質の負荷量を設定してください"},
         2,
         false},
        {"InflowDetailedLoadOfOtherModel",
         [](CalcFile& f) { inflowLoad(f, 3, 1); },
         {"生態系（詳細）モデルの拡散計算が選択されています",
          "    1  番目の流入出点に生態系（詳細）モデルの負荷量を設定してください"},
         2,
         false},
        {"InflowSingleLoadMissing",
         [](CalcFile& f) { inflowLoad(f, 1, 1); },
         {"    1  番目の流入出点に単一物質の負荷量が正しく設定されていません"},
         2,
         false},
        {"InflowSimpleLoadMissing",
         [](CalcFile& f) { inflowLoad(f, 2, 2); },
         {"    1  番目の流入出点に生態系（簡易）モデルの負荷量が正しく設定されていません"},
         2,
         false},
        {"InflowZooplanktonShort",
         [](CalcFile& f) {
             // One phytoplankton group with one row is complete, so the reader goes on to
             // zooplankton, where two groups are declared and one row is given.
             // "InflowDetailedLoadMissing" completes this table as well and so reaches the
             // phosphorus and nitrogen loads, the last of the three checks.
             inflowLoad(f, 3, 3);
             integer(f, "MPN_COUNT", 1);
             integer(f, "ZPN_COUNT", 2);
             const auto s = Scope::complex("IN_OUT_FLOW_CB", 1);
             f.writeFunctional(s, "MPN_CB_IN10", {{"c", {1.0}}});
             f.writeFunctional(s, "ZPN_CB_IN10", {{"c", {1.0}}});
         },
         {"    1  番目の流入出点に生態系（詳細）モデル、動物プランクトンの濃度が正しく設定されていません"},
         2,
         false},
        {"InflowDetailedLoadMissing",
         [](CalcFile& f) {
             inflowLoad(f, 3, 3);
             integer(f, "MPN_COUNT", 1);
             integer(f, "ZPN_COUNT", 1);
             const auto s = Scope::complex("IN_OUT_FLOW_CB", 1);
             f.writeFunctional(s, "MPN_CB_IN10", {{"c", {1.0}}});
             f.writeFunctional(s, "ZPN_CB_IN10", {{"c", {1.0}}});
         },
         {"    1  番目の流入出点に生態系（詳細）モデル、リン・窒素負荷量の負荷量が正しく設定されていません"},
         2,
         false},
        {"RoughnessDirectMismatch",
         [](CalcFile& f) {
             // ICON_02 = 4 selects bed shear set directly, but all triangles lie in group 2, whose
             // form is 1. "RoughnessManningMismatch" is the mirror image: ICON_02 = 2 selects
             // Manning and the triangles' group has form 2.
             integer(f, "ICON_02", 4);
             f.writeInteger(Scope::complex("ROUGH_MN", 1), "ROUGH_CO_PARA", 1);
             f.writeInteger(Scope::complex("ROUGH_MN", 2), "ROUGH_CO_PARA", 1);
             zones(f, "ROUGH_MN", {2, 2, 2, 2, 2, 2, 2, 2});
         },
         {"計算条件で底面せん断力は直接設定が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも底面せん断力を選択してください"},
         2},
        {"SurveyFileMissing",
         [](CalcFile& f) {
             integer(f, "IBH_00", 1);
             const auto s = Scope::complex("AREA_CORD", 1);
             f.writeInteger(s, "IAREA", 1);
             f.writeString(s, "SURVEY_FILE", "no such survey.txt");
         },
         {"", "", "", " SURVEY FILE 10 DOSE NOT FIND ", "", "     GOOD LUCK  !!"},
         2,
         false},
        {"LayerNumberTruncatesToZero",
         [](CalcFile& f) {
             // The layer number is stored as a real and cut to an integer: 0.9 becomes 0, so the
             // first row does not match layer 1 and its thickness counts as not set. Rounding
             // would turn it into 1 and accept the table.
             f.writeFunctional(Scope::top(), "LAY_DEP", {{"LAY_NM2", {0.9, 2}}, {"DEP_INT", {2.0, 3.0}}});
         },
         {" 第  1 層の層厚が設定されていません"},
         2},
        {"LayerTableShort",
         [](CalcFile& f) { integer(f, "LYER_NUMBER", 4); },
         {" 第  3 層の層厚が設定されていません"},
         2},
        {"LayerTableOverBuffer",
         [](CalcFile& f) {
             // All 101 rows name layer 1, but the message is about row 101: the number of rows
             // stops the run before any row is compared with a layer number.
             f.writeFunctional(
                 Scope::top(), "LAY_DEP",
                 {{"LAY_NM2", std::vector<double>(101, 1.0)}, {"DEP_INT", std::vector<double>(101, 1.0)}});
         },
         {" 第101 層の層厚が設定されていません"},
         2},
        {"EddyTableRow",
         [](CalcFile& f) {
             // Row k has to carry layer number k. Here the second row says 3, so the message names
             // layer 2, the place where the number was expected. The other tables with a pair such
             // as {1, 3} test the same rule for their own reader.
             integer(f, "ICON_09", 3);
             f.writeFunctional(Scope::top(), "EDY_CO_H", {{"LAY_CH", {1, 3}}, {"EDY_CO_DI", {0.1, 0.1}}});
         },
         {" 第  2 層の渦動粘性係数が正しく設定されていません"},
         2},
        {"RoughnessZonesUnset",
         [](CalcFile& f) {
             integer(f, "ICON_02", 2);
             f.writeInteger(Scope::complex("ROUGH_MN", 1), "ROUGH_CO_PARA", 1);
         },
         {"底面せん断力を設定してください"},
         2},
        {"RoughnessZoneMode",
         [](CalcFile& f) {
             // Group 1 has an accepted form, and group 2 has form 3, which is not one. The forms
             // of the groups are checked before the cells, so no cell attribute is needed here.
             integer(f, "ICON_02", 2);
             f.writeInteger(Scope::complex("ROUGH_MN", 1), "ROUGH_CO_PARA", 1);
             f.writeInteger(Scope::complex("ROUGH_MN", 2), "ROUGH_CO_PARA", 3);
         },
         {kBrowser, "底面せん断力第  2 グループが正しく設定されていません"},
         2},
        {"RoughnessManningMismatch",
         [](CalcFile& f) {
             integer(f, "ICON_02", 2);
             f.writeInteger(Scope::complex("ROUGH_MN", 1), "ROUGH_CO_PARA", 1);
             f.writeInteger(Scope::complex("ROUGH_MN", 2), "ROUGH_CO_PARA", 2);
             zones(f, "ROUGH_MN", {2, 2, 2, 2, 2, 2, 2, 2});
         },
         {"計算条件で底面せん断力はマニング粗度係数が選択されています。",
          "「オブジェクトブラウザー：地理情報」でもマニング粗度係数を選択してください"},
         2},
        {"RoughnessZoneNumberOutOfRange",
         [](CalcFile& f) {
             // Both groups are in order and the fault is in a single cell: triangle 4 points to
             // group 5 while only 1 and 2 exist. Used as an index, that number would reach past
             // the groups.
             integer(f, "ICON_02", 2);
             f.writeInteger(Scope::complex("ROUGH_MN", 1), "ROUGH_CO_PARA", 1);
             f.writeInteger(Scope::complex("ROUGH_MN", 2), "ROUGH_CO_PARA", 1);
             zones(f, "ROUGH_MN", {2, 2, 2, 5, 2, 2, 2, 2});
         },
         {" Cell attribute \"ROUGH_MN\": triangle         4 has group           5, outside 1 ..     2."},
         2},
        {"InterfaceLayerRow",
         [](CalcFile& f) {
             // Three layers have two interfaces, so the thickness and friction tables both have
             // two rows. The thickness rows are right, which lets the run come to the friction
             // table, whose second row says 3 instead of 2.
             integer(f, "LYER_NUMBER", 3);
             f.writeFunctional(Scope::top(), "LAY_DEP", {{"LAY_NM2", {1, 2}}, {"DEP_INT", {1.0, 1.0}}});
             f.writeFunctional(Scope::top(), "LAY_MNG", {{"LAY_NM4", {1, 3}}, {"FRIC_MNG", {0.01, 0.01}}});
         },
         {" 第  2 層の内部せん断力が正しく設定されていません"},
         2},
        {"InterfaceShearUnset", [](CalcFile& f) { shearZones(f, 1, 1, {}); }, {"内部せん断力を設定してください"}, 2},
        {"InterfaceShearZoneUnset",
         [](CalcFile& f) {
             // The table of group 2 is complete; only its form is 0. The form decides whether the
             // group counts as set, not the presence of a table.
             shearZones(f, 2, 0, {1, 2, 3});
         },
         {kBrowser + "内部せん断力", "第  2 グループの内部せん断力が設定されていません"},
         2},
        {"InterfaceShearZoneSize",
         [](CalcFile& f) {
             // Two rows for the three interfaces of four layers: the size is wrong, so the message
             // names the group alone. "InterfaceShearZoneRow" has the right size and a wrong
             // number in row 2, and its message names the group and the row.
             shearZones(f, 2, 1, {1, 2});
         },
         {kBrowser + "内部せん断力", "第  2 グループが正しく設定されていません"},
         2},
        {"InterfaceShearZoneRow",
         [](CalcFile& f) {
             shearZones(f, 2, 1, {1, 4, 3});
         },
         {kBrowser + "内部せん断力", "第  2 グループの第  2 層が正しく設定されていません"},
         2},
        {"EddyParameterRow",
         [](CalcFile& f) {
             integer(f, "ICON_09", 2);
             f.writeFunctional(Scope::top(), "EDY_PAR_H", {{"LAY_PA", {0, 2}}, {"EDY_PAR_A", {0.8, 1.2}}});
         },
         {" 第  1 層のParameter A が正しく設定されていません"},
         2},
        {"EddyZonesUnset",
         [](CalcFile& f) {
             integer(f, "ICON_09", 1);
             integer(f, "EDDY_PAR", 1);
             f.writeInteger(Scope::complex("EDY_CO", 1), "EDY_CO_PARA", 1);
         },
         {"渦動粘性係数（オブジェクトブラウザー：地理情報が設定されていません"},
         2},
        {"EddyZoneUnset",
         [](CalcFile& f) {
             eddyZones(f, 1, 1, 3, {1, 2});
         },
         {kBrowser + "渦動粘性係数", "第  2 グループの渦動粘性係数が、設定されていません"},
         2},
        {"EddyZoneParameterSize",
         [](CalcFile& f) { eddyZones(f, 1, 1, 1, {1}); },
         {kBrowser + "渦動粘性係数", "第  2 グループの Parameter A が正しく設定されていません"},
         2},
        {"EddyZoneParameterRow",
         [](CalcFile& f) {
             eddyZones(f, 1, 1, 1, {1, 3});
         },
         {kBrowser + "渦動粘性係数", "第  2 グループの Parameter A の、第  2 層が正しく設定されていません"},
         2},
        {"EddyZoneDirectSize",
         [](CalcFile& f) { eddyZones(f, 3, 2, 2, std::vector<double>(101, 1.0)); },
         {kBrowser + "渦動粘性係数", "第  2 グループの直接設定の渦動粘性係数が正しく設定されていません"},
         2},
        {"EddyZoneDirectRow",
         [](CalcFile& f) {
             // 0.5 is cut to 0 like the 0.9 of the thickness table, so row 1 does not match layer
             // 1, and the message names group 2 and layer 1.
             eddyZones(f, 3, 2, 2, {0.5, 2});
         },
         {kBrowser + "渦動粘性係数", "第  2 グループの直接設定の渦動粘性係数の第  1 層が正しく設定されていません"},
         2},
        {"EddyZoneModelMismatch",
         [](CalcFile& f) {
             // Method 1 takes its parameter from groups of form 1. Group 1 has form 2, and just
             // one triangle, the first, lies in it; a single such cell is enough to stop the run.
             eddyZones(f, 1, 2, 1, {1, 2});
             zones(f, "EDY_CO", {1, 2, 2, 2, 2, 2, 2, 2});
         },
         {"計算条件で渦動粘性係数は「簡易型κ−εモデル」あるいは「ゼロ方程式モデル」が選択されています。",
          "「オブジェクトブラウザー：地理情報」では渦動粘性係数（係数Ａ）を選択してください"},
         2},
        {"EddyZoneDirectMismatch",
         [](CalcFile& f) {
             // The opposite case: method 3 wants direct values, so triangle 1 in group 1 of form 2
             // is accepted, and the second triangle, in group 2 of form 1, is the first that does
             // not fit.
             eddyZones(f, 3, 2, 1, {1, 2});
             zones(f, "EDY_CO", {1, 2, 2, 2, 2, 2, 2, 2});
         },
         {"計算条件で渦動粘性係数は直接設定が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも直接設定を選択してください"},
         2},
        {"EddyZoneNumberMissing",
         [](CalcFile& f) {
             // The groups are complete but zones() is not called, so the triangles have group 0.
             // Since groups count from 1, triangle 1 is already outside the range and is the one
             // named.
             eddyZones(f, 1, 1, 1, {1, 2});
         },
         {" Cell attribute \"EDY_CO\": triangle         1 has group           0, outside 1 ..     2."},
         2},
        {"VegetationUnset",
         [](CalcFile& f) { integer(f, "ICON_15", 1); },
         {"植生抵抗（オブジェクトブラウザー：地理情報）が設定されていません"},
         2},
        {"VegetationForm",
         [](CalcFile& f) {
             // Group 1 has form 0 and is let through; the stop must come from form 3 of group 2.
             integer(f, "ICON_15", 1);
             f.writeInteger(Scope::complex("TR_EFCT", 1), "TR_COD", 0);
             f.writeInteger(Scope::complex("TR_EFCT", 2), "TR_COD", 3);
         },
         {kBrowser + "植生抵抗", "第  2 グループの植生抵抗を設定してください"},
         2},
        {"WindSeriesStartsLate",
         [](CalcFile& f) {
             // The series begins at 0 s and the run at -1 s, so there is no wind for the first
             // second. The series has to cover the whole run; "WindSeriesEndsEarly" tests the
             // other end, with a run that lasts 0.5 s longer than the data.
             integer(f, "ICON_14", 2);
             integer(f, "T_WIND_NUMBER", 3);
             real(f, "START_TIME", -1.0);
             f.writeFunctional(
                 Scope::top(), "TIME_WIND",
                 {{"LAY_NM02", {0, 3600, 7200}}, {"TIME_WIND_MAG", {1, 2, 3}}, {"TIME_WIND_DIR", {0, 90, 180}}});
         },
         {"「時系列の水面剪断力（風）データの開始時間       0.000  が、計算開始時間      -1.000  より遅くなっています"},
         2},
        {"WindSeriesEndsEarly",
         [](CalcFile& f) {
             integer(f, "ICON_14", 2);
             integer(f, "T_WIND_NUMBER", 3);
             real(f, "END_TIME", 7200.5);
             f.writeFunctional(
                 Scope::top(), "TIME_WIND",
                 {{"LAY_NM02", {0, 3600, 7200}}, {"TIME_WIND_MAG", {1, 2, 3}}, {"TIME_WIND_DIR", {0, 90, 180}}});
         },
         {"「時系列の水面剪断力（風）データの終了時間    7200.000  が、計算終了時間    7200.500  より早くなっています"},
         2},
        {"WindSeriesLongerThanItsCount",
         [](CalcFile& f) {
             // The declared count and the rows of the table must agree in both directions: 3 rows
             // against a count of 2 here, against 4 in the next case. A missing table counts as 0
             // rows and is refused by the same comparison.
             integer(f, "ICON_14", 2);
             integer(f, "T_WIND_NUMBER", 2);
             f.writeFunctional(
                 Scope::top(), "TIME_WIND",
                 {{"LAY_NM02", {0, 3600, 7200}}, {"TIME_WIND_MAG", {1, 2, 3}}, {"TIME_WIND_DIR", {0, 90, 180}}});
         },
         {" Key \"TIME_WIND\": the wind series has           3 rows, more than T_WIND_NUMBER =           2."},
         2},
        {"WindSeriesShorterThanItsCount",
         [](CalcFile& f) {
             integer(f, "ICON_14", 2);
             integer(f, "T_WIND_NUMBER", 4);
             f.writeFunctional(
                 Scope::top(), "TIME_WIND",
                 {{"LAY_NM02", {0, 3600, 7200}}, {"TIME_WIND_MAG", {1, 2, 3}}, {"TIME_WIND_DIR", {0, 90, 180}}});
         },
         {" Key \"TIME_WIND\": the wind series has           3 rows, fewer than T_WIND_NUMBER =           4."},
         2},
        {"WindSeriesMissing",
         [](CalcFile& f) {
             integer(f, "ICON_14", 2);
             integer(f, "T_WIND_NUMBER", 2);
         },
         {" Key \"TIME_WIND\": the wind series has           0 rows, fewer than T_WIND_NUMBER =           2."},
         2},
        {"WindSeriesWithoutRows",
         [](CalcFile& f) {
             // A count of 0 would agree with the missing table, so the comparison of rows with the
             // count could not catch it. It needs a refusal of its own, which names T_WIND_NUMBER.
             integer(f, "ICON_14", 2);
             integer(f, "T_WIND_NUMBER", 0);
         },
         {" Key \"T_WIND_NUMBER\": the wind series has           0 rows; it needs at least one."},
         2,
         false},
        {"TideConstituentsMissing",
         [](CalcFile& f) { tide(f, 1, 5, 4); },
         {"第  1 境界線の潮汐条件が、第  4 分潮までしか設定されていません"},
         2},
    };
    return table;
}

// Joins the base-case fixture, which supplies makeCase and the test's folder, with one row of the
// table as the parameter.
class ProgramCase : public BaseCaseTest, public ::testing::WithParamInterface<Case> {};

// Builds the row's file, runs the driver or the program on it, and compares the complete output
// and the status. Because the comparison is exact, one additional or missing line fails the row,
// as do end lines after a stop.
TEST_P(ProgramCase, ConsoleAndExitCode)
{
    const Case& c = GetParam();
    const std::string file = makeCase(c.build);
    const RunResult r = run(c.driver ? kDriver : kLayerflow, {file}, dir_.string());
    std::vector<std::string> expected = c.message;
    // The expected text takes the same way as the program's: to CP932 and back. A character that
    // does not return from CP932 in the form typed here then has the same form on both sides.
    for (auto& l : expected) l = decodeCp932(solver::toCp932(l));
    const std::string want = header(file) + lines(expected) + (c.status == 0 ? kTail : "");
    EXPECT_EQ(r.output, want);
    EXPECT_EQ(r.status, c.status);
}

// The lambda turns each row's name into the test's name, so a single row can be picked with a
// filter; without it the tests would carry running numbers that shift when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Files, ProgramCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

class CommandLine : public BaseCaseTest {};

TEST_F(CommandLine, NeedsExactlyOneArgument)
{
    // No argument and two arguments are the nearest counts on either side of the one allowed.
    // Neither file is created, so the refusal has to come from the count and not from opening a
    // file.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"a.cgn", "b.cgn"}}) {
        const RunResult r = run(kLayerflow, args, dir_.string());
        EXPECT_EQ(r.output, " Input File not specified.\n");
        EXPECT_EQ(r.status, 2);
    }
}

TEST_F(CommandLine, MissingFileStopsWithOpenError)
{
    // The header is not expected: the program opens the file before it prints the name and the
    // start time. Whatever goes wrong at the opening therefore leaves this line as the whole
    // output.
    const RunResult r = run(kLayerflow, {path("none.cgn")}, dir_.string());
    EXPECT_EQ(r.output, "*** Open error of CGNS file ***\n");
    EXPECT_EQ(r.status, 2);
}

TEST_F(CommandLine, PrintFileGetsTheJobTimes)
{
    const std::string file = makeCase([](CalcFile& f) {
        // In this test and the next ones, ICON_01 = 0 goes with a PRINT_FILE and the listing is
        // written there.
        integer(f, "ICON_01", 0);
        f.writeString(Scope::top(), "PRINT_FILE", "out/list.txt");
        real(f, "END_TIME", 60.0);
        real(f, "PDL_TIME", 600.0);
    });
    // The program does not make folders for its listing: UnwritablePrintFileStops shows that a
    // missing one ends the run. The folder therefore has to exist before the start.
    std::filesystem::create_directories(dir_ / "out");
    {
        // Leaves an older listing in place, to show that the program empties the file rather than
        // writing over its beginning. The inner block closes the stream, so the text is on disk
        // before the program starts.
        std::ofstream old(path("out/list.txt"));
        old << "an earlier listing that is longer than the new one\n";
    }
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    EXPECT_EQ(r.status, 0);
    std::ifstream in(path("out/list.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The echo of the conditions (it begins with the title), then the job
    // times; nothing of the earlier file is left.
    EXPECT_EQ(text.find("set-up test"), 12u);
    EXPECT_EQ(text.find("an earlier listing"), std::string::npos);
    // The file is read straight from disk, so its clock times are still real ones. They are masked
    // here into the form that kTail has.
    text = std::regex_replace(text, std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
    // This must be an ASSERT: if the text were shorter than kTail, the unsigned subtraction below
    // would wrap round to a huge position and substr would throw.
    ASSERT_GE(text.size(), kTail.size());
    EXPECT_EQ(text.substr(text.size() - kTail.size()), kTail);
}

TEST_F(CommandLine, UnwritablePrintFileStops)
{
    // The folder is not created, so the listing cannot be opened. The stop comes after the header,
    // since the output still begins with it, and without the end lines.
    const std::string file = makeCase([](CalcFile& f) {
        integer(f, "ICON_01", 0);
        f.writeString(Scope::top(), "PRINT_FILE", "missing folder/list.txt");
        real(f, "PDL_TIME", 60.0);
    });
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    EXPECT_EQ(r.output, header(file) + lines({"", " EXTERNAL TEXT FILE ERROR . CHECK OUTPUT FILE . "}));
    EXPECT_EQ(r.status, 2);
}

TEST_F(CommandLine, LongPathsAreKeptWhole)
{
    std::filesystem::path deep = dir_;
    // Six folders of 50 characters give more than 300 characters in total, past the 256 columns of
    // the name field, while each single name stays well within what file systems commonly allow.
    for (int i = 0; i < 6; ++i) deep /= std::string(50, char('a' + i));
    std::filesystem::create_directories(deep);
    const std::string file = (deep / "case.cgn").string();
    ASSERT_GT(file.size(), 300u);
    // makeCase picks the place of the file itself, so this test uses writeCase with its own path
    // and has to add the base conditions through writeBase.
    writeCase(file, [&](CalcFile& f) {
        writeBase(f);
        integer(f, "ICON_01", 0);
        f.writeString(Scope::top(), "PRINT_FILE", (deep / "list.txt").string());
        real(f, "PDL_TIME", 60.0);
    });
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    EXPECT_EQ(r.status, 0);
    // The first line is a blank, the name and the line end, hence size + 2. The name must appear
    // uncut and without padding, which header() cannot express for a path this long.
    EXPECT_EQ(r.output.substr(0, file.size() + 2), " " + file + "\n");
    EXPECT_TRUE(std::filesystem::exists(deep / "list.txt"));
}

// A whole run of the start-up readers: survey sections from a survey file,
// an inflow point and the density model with its conditions.
class FullRun : public BaseCaseTest {
protected:
    // idv: "IDV_PARA"; thirdPoint: "ICB_PRT" of a third inflow point
    // (none when negative).
    std::string makeRun(const std::string& survey, int idv = 1, int thirdPoint = -1)
    {
        {
            // Opened as binary so that the bytes of `survey` reach the file unchanged, and closed
            // by the inner block before the calculation file refers to it.
            std::ofstream out(path("sections.txt"), std::ios::binary);
            out << survey;
        }
        const std::string sections = path("sections.txt");
        return makeCase([&](CalcFile& f) {
            // Survey item 1 covers the mesh with two sections at y = 0 and 20.
            integer(f, "IBH_00", 1);
            const auto item = Scope::complex("AREA_CORD", 1);
            f.writeInteger(item, "IAREA", 1);
            f.writeString(item, "SURVEY_FILE", sections);
            f.writeReal(item, "HQ_00", 1.0);
            f.writeReal(item, "DSX_00", 0.0);
            f.writeGridAttribute("AREA_CORD", Location::Node, std::vector<int>(kNodes, 1));
            // Inflow point 2 at node 3, with temperature and chlorinity.
            integer(f, "ICON_10", 1);
            const auto pt = Scope::complex("IN_OUT_FLOW_CB", 2);
            // Point 1 gets switch 0 and no data, and the reader accepts that. Point 2 is the one
            // with a full set: discharge at two times, temperature and chlorinity.
            f.writeInteger(Scope::complex("IN_OUT_FLOW_CB", 1), "ICB_PRT", 0);
            f.writeInteger(pt, "ICB_PRT", 2);
            f.writeFunctional(pt, "ETCBQQ_00", {{"ETSUT_01", {0.0, 3600.0}}, {"ETSUQ_01", {1.0, 2.0}}});
            f.writeReal(pt, "ETSCT_02", 15.0);
            f.writeReal(pt, "ETSCC_02", 1.0);
            // With switch 0 a third point has no loads, and the inflow reader stops at it although
            // it lets point 1 pass with the same value. Callers use this to put a fault into the
            // inflow data alone.
            if (thirdPoint >= 0) f.writeInteger(Scope::complex("IN_OUT_FLOW_CB", 3), "ICB_PRT", thirdPoint);
            f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, std::vector<int>{0, 0, 2, 0, 0, 0, 0, 0, 0});
            // Density model with constant wind and a constant heat budget.
            integer(f, "ICON_06", 1);
            integer(f, "ICON_14", 1);
            real(f, "WIND_MAG", 2.0);
            real(f, "WIND_DIR", 90.0);
            integer(f, "DEN_INT_P", 0);
            f.writeFunctional(Scope::top(), "LAY_TTT",
                              {{"LAY_NM11", {1, 2}}, {"TTT_INT", {20, 15}}, {"SAL_INT", {1, 2}}});
            // Horizontal diffusion is uniform here, and then vertical diffusion must be uniform
            // too. The default idv = 1 satisfies this; idv = 2 makes the density reader stop.
            integer(f, "IDH_PARA", 0);
            integer(f, "IDV_PARA", idv);
            real(f, "DEN_RAT_V", 0.002);
            f.writeFunctional(Scope::top(), "IDH_DEN_H", {{"LAY_DEN_H", {1, 2}}, {"DEN_CO_DH", {0.5, 0.25}}});
            real(f, "QQS_SURF", 864.0);
            real(f, "QCL_SURF", 50.0);
            real(f, "QTMP_SURF", 21.0);
            real(f, "QSDP_SURF", 70.0);
        });
    }
};

// What the survey reader writes for a file it opens: an empty line and the
// name in a field of 256 columns.
std::vector<std::string> surveyName(const std::string& name)
{
    std::string field = name;
    field.resize(256, ' ');
    return {"", " " + field};
}

// Joins lists of lines, so that an expected output reads as a sum of its parts. The left list is
// taken by value and extended, so neither operand of the caller changes.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A title, then the end points of two sections, (0, 0) to (20, 0) and (0, 20) to (20, 20), which
// enclose the mesh. After "#" each section has a block of two lines. The two "Crosssection" lines
// of the console come from these two sections.
const std::string kSurvey = "two sections\n1 0 0 20 0\n2 0 20 20 20\n#\n1 2\n0 0 20 0\n2 2\n0 0 20 0\n";

// Compares only the beginning of the output, up to the sections read; what the density run prints
// after that is left open and only its normal end is required.
TEST_F(FullRun, ReadsEveryConditionThenRunsTheDensityModel)
{
    const std::string file = makeRun(kSurvey);
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    const std::string head =
        header(file) + lines(surveyName(path("sections.txt")) +
                             std::vector<std::string>{"Crosssection :      1.000  k", "Crosssection :      2.000  k"});
    EXPECT_EQ(r.output.substr(0, head.size()), head);
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(FullRun, BadSurveyFileStopsTheRun)
{
    // The section block holds a word where a number belongs.
    const std::string file = makeRun("two sections\n1 0 0 20 0\n2 0 20 20 20\n#\n1 2\n0 zero 20 0\n");
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    const std::string name = path("sections.txt");
    EXPECT_EQ(r.output,
              header(file) + lines(surveyName(name) +
                                   std::vector<std::string>{" SURVEY FILE READ ERROR: " + name,
                                                            " bad value 'zero' for item 2 in '" + name + "' line 6"}));
    EXPECT_EQ(r.status, 2);
}

// Proves the order of two readers by their faults. The first two stops show that each fault is
// found on its own; only the third, with both, depends on the order. If the density reader ran
// first, that one would give the density message.
TEST_F(FullRun, InflowAndDensityConditionsAreReadInTheirOrder)
{
    struct Stop {
        int idv, thirdPoint;
        std::vector<std::string> message;
    };
    const std::vector<std::string> inflowStop = {"    3  番目の流入出点に負荷量が設定されていません"};
    const std::vector<std::string> densityStop = {"密度の水平拡散係数を「全領域一定」と設定した場合",
                                                  "鉛直拡散係数も「全領域一定」と設定してください"};
    const Stop stops[] = {
        {1, 0, inflowStop},   // a point without loads: the inflow reader stops
        {2, -1, densityStop}, // uniform horizontal with zoned vertical diffusion: the density reader stops
        {2, 0, inflowStop},   // both: the inflow points come first
    };
    for (const Stop& c : stops) {
        SCOPED_TRACE("IDV_PARA " + std::to_string(c.idv) + ", third point " + std::to_string(c.thirdPoint));
        const std::string file = makeRun(kSurvey, c.idv, c.thirdPoint);
        const RunResult r = run(kLayerflow, {file}, dir_.string());
        std::vector<std::string> expected = c.message;
        for (auto& l : expected) l = decodeCp932(solver::toCp932(l));
        const std::vector<std::string> sections = {"Crosssection :      1.000  k", "Crosssection :      2.000  k"};
        EXPECT_EQ(r.output, header(file) + lines(surveyName(path("sections.txt")) + sections + expected));
        EXPECT_EQ(r.status, 2);
    }
}

TEST_F(FullRun, MoreLayerLevelAreasThanSectionsPerArea)
{
    // Three areas of one reference section each: the per-area counts need
    // three entries while an area holds one section. The readers take it;
    // the start-up layer set-up then finds no span between two sections for
    // the nodes of an area and stops.
    const std::string file = makeCase([](CalcFile& f) {
        integer(f, "LAY_FRX", 1);
        f.writeGridAttribute("LAY_AREA", Location::Node, std::vector<double>{1, 1, 1, 2, 2, 2, 3, 3, 3});
        for (const char* type : {"LAY_LEVEL", "LAY_LEVEL_L", "LAY_LEVEL_R"}) {
            // "LAY_LEVEL" has nine characters, so substr(9) leaves "_L" or "_R". The keys of the
            // left and right groups carry that ending, those of the middle groups none.
            const std::string suffix = std::string(type) == "LAY_LEVEL" ? "" : std::string(type).substr(9);
            f.writeInteger(Scope::complex(type, 1), "LAY_DM_PAR", 0);
            // Groups 2 to 4 belong to areas 1 to 3, hence g - 1, and each is section 1 of its
            // area. Group 1 holds only its switch.
            for (int g = 2; g <= 4; ++g) {
                f.writeReal(Scope::complex(type, g), "LAY_GROUP_NO" + suffix, g - 1);
                f.writeReal(Scope::complex(type, g), "LAY_DM_NO" + suffix, 1);
                if (suffix.empty()) f.writeInteger(Scope::complex(type, g), "LAY_DM_PAR", 0);
            }
        }
        // Middle, left and right points of the sections. Area 1 has the nodes 1 to 3: left at node
        // 1, middle at node 2, right at node 3, all with group 2. Areas 2 and 3 repeat this with
        // nodes 4 to 6 and 7 to 9 and groups 3 and 4.
        f.writeGridAttribute("LAY_LEVEL", Location::Node, std::vector<int>{0, 2, 0, 0, 3, 0, 0, 4, 0});
        f.writeGridAttribute("LAY_LEVEL_L", Location::Node, std::vector<int>{2, 0, 0, 3, 0, 0, 4, 0, 0});
        f.writeGridAttribute("LAY_LEVEL_R", Location::Node, std::vector<int>{0, 0, 2, 0, 0, 3, 0, 0, 4});
    });
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    EXPECT_EQ(r.output,
              header(file) + lines({"", "     NODE NUMBER =     1  IPAT =     0", " FTORYU PARAMETER ERROR "}));
    EXPECT_EQ(r.status, 2);
}

} // namespace

namespace {

using namespace lftest;

// Columns named `names` of two rows (layers 1 and 2), each 1, 2.
Columns twoLayers(const char* first, const std::vector<const char*>& names)
{
    // All columns get 1, 2, the layer column as well, so the rows carry the layer numbers 1 and 2
    // in order as the readers demand, and no value is zero.
    Columns c{{first, {1, 2}}};
    for (const char* n : names) c.push_back({n, {1, 2}});
    return c;
}

// The density model on with values per layer and a constant heat budget.
void densityOn(CalcFile& f)
{
    // Sets all that the density model asks for besides its switch: wind, initial values per layer,
    // diffusion and the heat budget. With IDH_PARA = 2 the horizontal diffusion is not the uniform
    // one, so the rule that ties vertical to horizontal diffusion does not apply here.
    integer(f, "ICON_06", 1);
    integer(f, "ICON_14", 1);
    real(f, "WIND_MAG", 2.0);
    integer(f, "DEN_INT_P", 0);
    f.writeFunctional(Scope::top(), "LAY_TTT", twoLayers("LAY_NM11", {"TTT_INT", "SAL_INT"}));
    integer(f, "IDH_PARA", 2);
    integer(f, "IDV_PARA", 0);
    for (const char* k : {"QQS_SURF", "QCL_SURF", "QTMP_SURF", "QSDP_SURF"}) real(f, k, 10.0);
}

// A water-quality run of model 1, 2 or 3: diffusion, initial values and
// kinetic parameters per layer, and one boundary group with a load series
// (kind 2, 4 or 6) of seven points, longer than any hydraulic series.
// kinetics = false leaves the kinetic parameters out; idvp is "IDVP_PARA".
void waterQuality(CalcFile& f, int model, int idvp = 1, bool kinetics = true)
{
    // The defaults give a file that runs. A test spoils it through idvp = 2, which clashes with
    // the uniform horizontal diffusion, or through kinetics = false. What it writes later to the
    // same key replaces the value set here.
    const Scope top = Scope::top();
    const Scope group = Scope::bc("IPON_PARM", 1);
    integer(f, "ICON_07", model);
    integer(f, "IDHP_PARA", 0);
    integer(f, "IDVP_PARA", idvp);
    real(f, "DIFF_RAT_V", 0.001);
    f.writeFunctional(top, "DIFF_CO_H", twoLayers("LAY_DIF_H", {"DIF_CNTCO_H"}));
    f.writeBcNodes("IPON_PARM", 1, {1, 2, 3});
    // Gives kind 2, 4 or 6 for model 1, 2 or 3. The boundary kind has to fit the model; the
    // boundary reader refuses kind 3 for model 1.
    f.writeInteger(group, "IBCON_07", 2 * model);
    const std::vector<double> times{0, 600, 1200, 1800, 2400, 3000, 3600}, loads(7, 1.0);
    // Writes one load table of the boundary group: the time column first, then the named columns,
    // each with the seven loads of 1.0. The times and the loads must have the same length.
    const auto series = [&](const char* key, const char* time, const std::vector<const char*>& names) {
        Columns c{{time, times}};
        for (const char* n : names) c.push_back({n, loads});
        f.writeFunctional(group, key, c);
    };
    if (model == 1) {
        f.writeFunctional(top, "COD_INT1_FIX", twoLayers("LAY_FIX11", {"COD1_FIX"}));
        if (kinetics)
            f.writeFunctional(top, "DIF_IPC1_FIX", twoLayers("LAY_FIX12", {"DCY1_FIX", "PRC1_FIX", "WSC1_FIX"}));
        series("IPON_COD_N1", "IPON_COD_T1", {"COD_N1_BND"});
        return;
    }
    // The ecosystem models run with the density model.
    densityOn(f);
    // With the density model on, the boundary group gets a density condition next to its
    // water-quality one, here a constant rate.
    f.writeInteger(group, "IBCON_06", 2);
    f.writeReal(group, "DEN_RATE", 0.5);
    if (model == 2) {
        f.writeFunctional(
            top, "PARA_INT6_FIX",
            twoLayers("LAY_FIX21", {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"}));
        if (kinetics) {
            f.writeFunctional(top, "DIF_RIN_FIX6", twoLayers("LAY_FIX23", {"PRC_RIN6_FIX"}));
            f.writeFunctional(top, "DIF_TNT_FIX6", twoLayers("LAY_FIX24", {"PRC_TNT6_FIX"}));
            f.writeFunctional(top, "DIF_COD_FIX6", twoLayers("LAY_FIX25", {"DCY_COD6_FIX"}));
            f.writeFunctional(top, "CND_DO_FIX6", twoLayers("LAY_FIX26", {"DCY_DO6_FIX"}));
        }
        f.writeFunctional(group, "IPON_MTR_D6", twoLayers("LAY_NM44", {"VDO_C6_BND"}));
        series("IPON_MTR_N6", "IPON_MTR_T6",
               {"BCDL_N6_BND", "BPIL_N6_BND", "BPOL_N6_BND", "BNIL_N6_BND", "BNOL_N6_BND"});
        return;
    }
    // One group of each plankton kind is declared, so every plankton table below needs a single
    // group's data, and the column names end in 01.
    integer(f, "MPN_COUNT", 1);
    integer(f, "ZPN_COUNT", 1);
    f.writeFunctional(top, "DIF_INT_MPN01", twoLayers("MPN_FIX31", {"MPN01_FIX"}));
    f.writeFunctional(top, "DIF_INT_ZPN01", twoLayers("ZPN_FIX32", {"ZPN01_FIX"}));
    f.writeFunctional(top, "PARA_INT10_FIX", twoLayers("LAY_FIX33", {"PIN10_FIX", "DO10_FIX"}));
    if (kinetics) {
        // One plankton group: the row columns, the parameters kinetics divide by.
        const char* plankton[][2] = {{"PARA_PRC_MPN10", "MPN_FIX41"}, {"PARA_DTC_MPN10", "MPN_FIX42"},
                                     {"PARA_BRT_MPN10", "MPN_FIX43"}, {"PARA_WSC_MPN10", "MPN_FIX45"},
                                     {"PARA_GCA_MPN10", "MPN_FIX46"}, {"DIF_ZPN_FIX11", "ZPN_FIX51"},
                                     {"DIF_ZPN_FIX12", "ZPN_FIX52"}};
        // These tables hold their row column alone. They only have to exist with one row; their
        // other columns are not written.
        for (const auto& p : plankton) f.writeFunctional(top, p[0], {{p[1], {1}}});
        f.writeFunctional(top, "PARA_BMT_MPN10",
                          {{"MPN_FIX44", {1}}, {"BTM10_CHL_FIX", {20}}, {"FIS10_CHL_FIX", {8.64}}});
        for (const char* k :
             {"RTCL10_CHL_FIX", "RTPC_RIN10_FIX", "RTPC_TNT10_FIX", "RTPZ_RIN10_FIX", "RTPZ_TNT10_FIX"}) {
            real(f, k, 1.0);
        }
    }
    f.writeFunctional(group, "IPON_MTR_CM10", twoLayers("LAY_NM51", {"VCHL_CM10_BND01"}));
    f.writeFunctional(group, "IPON_MTR_CZ10", twoLayers("LAY_NM52", {"VZPN_CZ10_BND01"}));
    f.writeFunctional(group, "IPON_MTR_D10", twoLayers("LAY_NM54", {"VDO_C10_BND"}));
    series("IPON_MTR_N10", "IPON_MTR_T10", {"BIP_N10_BND", "BSS_N10_BND"});
}

class WaterQualityRun : public BaseCaseTest {};

// Goes through the readers and the time steps of all three models. The console text of the steps
// is not compared, just the header and the normal end, so this test is about completeness of the
// input, not about results.
TEST_F(WaterQualityRun, ReadsTheConditionsOfEachModelThenRunsIt)
{
    for (const int model : {1, 2, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        const std::string file = makeCase([&](CalcFile& f) {
            waterQuality(f, model);
            real(f, "END_TIME", 120.0); // one re-layering pass
            real(f, "UMBO_DLT_TIME", 60.0);
        });
        const RunResult r = run(kLayerflow, {file}, dir_.string());
        EXPECT_EQ(r.output.substr(0, header(file).size()), header(file));
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

TEST_F(WaterQualityRun, TheReadersRunInTheDriversOrder)
{
    // Each file has a fault for every reader from the one named on: the
    // first reader with a fault is the one that stops the run.
    struct Stop {
        int idvp;
        bool kinetics;
        std::vector<std::string> message;
    };
    // Each row takes away the fault that stopped the row before: first diffusion, missing kinetics
    // and the wrong boundary kind, then the last two, then the boundary alone. The messages must
    // come in that order, which shows diffusion, kinetics and boundary being read one after
    // another.
    const Stop stops[] = {
        {2,
         false,
         {"物質拡散の水平拡散係数を「全領域一定」と設定した場合", "鉛直拡散係数も「全領域一定」と設定してください"}},
        {1, false, {"単一拡散物質(COD)拡散計算の第  1 層の諸係数が設定されていません"}},
        {1,
         true,
         {"単一物質の拡散計算が選択されています",
          "    1  番目の境界線に単一物質の拡散計算用境界条件を設定してください"}},
    };
    for (const Stop& c : stops) {
        SCOPED_TRACE(c.message.front());
        const std::string file = makeCase([&](CalcFile& f) {
            waterQuality(f, 1, c.idvp, c.kinetics);
            // Must come after waterQuality, which writes kind 2 for model 1. Kind 3 does not fit
            // that model and puts the boundary fault into all three files.
            f.writeInteger(Scope::bc("IPON_PARM", 1), "IBCON_07", 3);
        });
        const RunResult r = run(kLayerflow, {file}, dir_.string());
        std::vector<std::string> expected = c.message;
        for (auto& l : expected) l = decodeCp932(solver::toCp932(l));
        EXPECT_EQ(r.output, header(file) + lines(expected));
        EXPECT_EQ(r.status, 2);
    }
}

// A stop in a reader happens while the calculation file is in use. Besides the message and the
// status, the file must still be a sound CGNS file afterwards, which an exit that left it half
// closed might spoil.
TEST_F(WaterQualityRun, AReaderStopEndsTheRunAndClosesTheFile)
{
    const std::string file = makeCase([](CalcFile& f) { waterQuality(f, 1, 2); });
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    std::vector<std::string> expected = {"物質拡散の水平拡散係数を「全領域一定」と設定した場合",
                                         "鉛直拡散係数も「全領域一定」と設定してください"};
    for (auto& l : expected) l = decodeCp932(solver::toCp932(l));
    EXPECT_EQ(r.output, header(file) + lines(expected));
    EXPECT_EQ(r.status, 2);
    const std::string checker = LAYERFLOW_CGNSCHECK;
    // The checker's path is set by the build. If it is empty, this part is skipped and the test
    // covers the console and the status only. The output is searched for "ERROR" as well as the
    // status being tested, so a reported error fails the test even with status 0.
    if (!checker.empty()) {
        const RunResult check = run(checker, {file}, dir_.string());
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << check.output;
    }
}

} // namespace
