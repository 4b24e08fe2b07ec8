// A closed lake of 2 km by 1 km, flat, 4 m deep in four layers of 1 m,
// under a wind of 3 m/s along it, with the density model (chlorinity 5 in
// the upper half, 10 in the lower) and the surface heat budget, and a
// water-quality model without settling or bed release, run by the three
// programs: its constituents only move with the water and between their
// pools (and the plankton), so the totals of phosphorus and nitrogen stay
// what the lake held at the start; with the kinetics off every constituent
// keeps its own. Judged from the stored fields (the results of the
// calculation file; the pools and the plankton at the end from the restart
// file, read frame by frame) by the lumped node areas of the mesh and the
// layer thicknesses under the stored level, against the initial fields the
// case gives.
#include "layerflow/testsupport/ModelCase.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace lftest;

constexpr int kLayers = 4;
constexpr double kThick = 1.0, kDepth = kLayers * kThick;

enum class Model { Single, Simple, Detailed };

// What the lake runs: no kinetics, the kinetics of a lake whose production
// outgrows its decay, or strong growth in warm, nutrient-poor water under
// a strong sun.
enum class Kinetics { Off, Default, StrongGrowth };

// A run of the lake: its kinetics, hours and step; with the density model
// and the heat budget or without, at a latitude (Coriolis from it).
struct Scenario {
    Kinetics kinetics;
    double hours, dt;
    bool density = true;
    double latitude = 0.0;
    // The depth of the lake's eastern half (x above 1000 m), the west
    // keeping kDepth: below it the bed cuts the lower layers.
    double eastDepth = kDepth;
};

// The depth of the lake of `s` at x.
double lakeDepth(const Scenario& s, double x) { return x > 1000.0 ? s.eastDepth : kDepth; }

// The thickness of layer k (1 at the surface) at a node of depth `depth`
// under a level `level` above the datum.
double layerThickness(double depth, int k, double level)
{
    const double below = std::clamp(depth - (k - 1) * kThick, 0.0, kThick);
    return k == 1 ? below + level : below;
}

// The rates of a scenario, per day: production (simple) or phytoplankton
// growth (detailed), and decay (simple) or the decomposition of the
// particulate pools (detailed; the dissolved at half of it).
struct Rates {
    double growth, decay;
};

Rates ratesOf(Kinetics k)
{
    switch (k) {
    case Kinetics::Off: return {0.0, 0.0};
    case Kinetics::Default: return {0.5, 0.3};
    case Kinetics::StrongGrowth: return {2.0, 0.1};
    }
    return {0.0, 0.0};
}

// A field graded with depth from `top` in layer 1 to `bottom` in the
// lowest layer.
std::vector<double> column(double top, double bottom)
{
    std::vector<double> v;
    for (int k = 1; k <= kLayers; ++k) v.push_back(top + (bottom - top) * (k - 1) / (kLayers - 1.0));
    return v;
}

std::vector<double> every(double v) { return std::vector<double>(kLayers, v); }

std::vector<double> layerNumbers()
{
    std::vector<double> v;
    for (int k = 1; k <= kLayers; ++k) v.push_back(k);
    return v;
}

// The initial fields per layer: the constituents in the order of their
// keys (and of the restart record), the plankton of the detailed model
// (one group each).
struct Fields {
    std::vector<std::vector<double>> pools;
    std::vector<double> phyto, zoo;
};

// The stored constituents of a model: the result's name and the position
// of its pools in Fields::pools (those of a nutrient summed).
struct Stored {
    std::string head;
    std::vector<int> pools;
    bool closedFirst, closedLater; // the layer token closes with ")" in layers 2 and 3, in layers 4 on
};

std::vector<Stored> storedOf(Model model)
{
    const Stored cod{"COD", {0}, true, true};
    switch (model) {
    case Model::Single: return {cod};
    case Model::Simple:
        return {cod,
                {"Phosphorus", {1, 2}, false, false},
                {"Nitrogen", {3, 4}, false, false},
                {"Dissolved Oxygen", {5}, true, false}};
    case Model::Detailed:
        return {{"Phosphorus", {0, 1, 2}, false, false},
                {"Nitrogen", {3, 4, 5}, false, false},
                {"Dissolved Oxygen", {6}, true, false},
                {"Suspended Solid", {7}, true, false}};
    }
    return {};
}

Fields initialFields(Model model, Kinetics kinetics)
{
    const bool poor = kinetics == Kinetics::StrongGrowth;
    Fields f;
    switch (model) {
    case Model::Single: f.pools = {column(4.0, 2.0)}; break;
    case Model::Simple:
        // COD, RIN6, RON6, TIN6, TON6, DO6.
        f.pools = {column(4.0, 2.0),
                   poor ? column(0.002, 0.004) : column(0.02, 0.06),
                   poor ? column(0.012, 0.006) : column(0.04, 0.01),
                   poor ? column(0.02, 0.03) : column(0.3, 0.9),
                   poor ? column(0.12, 0.06) : column(0.5, 0.1),
                   column(8.0, 6.0)};
        break;
    case Model::Detailed:
        // RIN10, RPO10, RDO10, TNI10, TNPO10, TNDO10, DO10, SS10; a dense
        // bloom in the nutrient-poor water.
        f.pools = {poor ? column(0.002, 0.004) : column(0.02, 0.06),
                   column(0.03, 0.01),
                   column(0.02, 0.01),
                   poor ? column(0.02, 0.03) : column(0.3, 0.9),
                   column(0.3, 0.1),
                   column(0.2, 0.1),
                   column(8.0, 6.0),
                   column(3.0, 5.0)};
        f.phyto = poor ? column(400.0, 100.0) : column(20.0, 5.0);
        f.zoo = column(4.0, 2.0);
        break;
    }
    return f;
}

// The simple model's ratios, as layerflow reads them (carbon per
// phosphorus and per nitrogen, COD and oxygen per carbon) and as
// layerflow_zonewind reads them (the COD and oxygen per phosphorus and
// nitrogen made, tau): both give tau = 50, 10, 50, 10.
constexpr double kTocOp = 40.0, kTocOn = 8.0, kCodToc = 2.5, kDoToc = 2.5;
constexpr double kTau[4] = {0.5 * kTocOp * kCodToc, 0.5 * kTocOn* kCodToc, 0.5 * kTocOp* kDoToc, 0.5 * kTocOn* kDoToc};

// The detailed model's ratios: chlorophyll per phosphorus and per nitrogen
// of both plankton kinds (the same in both: with a carbon ratio of 1 the
// grazing keeps the nutrients in either form of the zooplankton's gain),
// the oxygen made per chlorophyll grown.
constexpr double kChlP = 1.0, kChlN = 0.15, kDoChl = 2.0;

// The single-substance model: COD, decay and production off.
void writeSingle(CalcFile& f, const Fields& fields)
{
    const std::vector<double> layers = layerNumbers(), zero = every(0.0);
    integer(f, "ICON_07", 1);
    integer(f, "IDHP_PARA", 0);
    integer(f, "IDVP_PARA", 1);
    real(f, "DIFF_RAT_V", 1e-4);
    f.writeFunctional(Scope::top(), "DIFF_CO_H", {{"LAY_DIF_H", layers}, {"DIF_CNTCO_H", every(0.1)}});
    f.writeFunctional(Scope::top(), "COD_INT1_FIX", {{"LAY_FIX11", layers}, {"COD1_FIX", fields.pools[0]}});
    f.writeFunctional(Scope::top(), "DIF_IPC1_FIX",
                      {{"LAY_FIX12", layers}, {"DCY1_FIX", zero}, {"PRC1_FIX", zero}, {"WSC1_FIX", zero}});
}

// The simple ecosystem model with the rates of `kinetics`, reaeration
// 0.5 a day with them, no settling and no bed terms.
void writeSimple(CalcFile& f, Kinetics kinetics, const Fields& fields)
{
    const std::vector<double> layers = layerNumbers();
    const Rates r = ratesOf(kinetics);
    integer(f, "ICON_07", 2);
    integer(f, "IDHP_PARA", 0);
    integer(f, "IDVP_PARA", 1);
    real(f, "DIFF_RAT_V", 1e-4);
    f.writeFunctional(Scope::top(), "DIFF_CO_H", {{"LAY_DIF_H", layers}, {"DIF_CNTCO_H", every(0.1)}});
    integer(f, "DIF_INT6_FIX", 0);
    const char* keys[] = {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"};
    Columns init{{"LAY_FIX21", layers}};
    for (int j = 0; j < 6; ++j) init.push_back({keys[j], fields.pools[std::size_t(j)]});
    f.writeFunctional(Scope::top(), "PARA_INT6_FIX", init);
    integer(f, "DIF_SS_FORM", 2);
    real(f, "CNB_SS_DPAI10", 0.0);
    real(f, "CNB_SS_SGM10", 2.65);
    real(f, "RAT_TOCOP_FIX6", kTocOp);
    real(f, "RAT_TOCON_FIX6", kTocOn);
    real(f, "RAT_CODTOC_FIX6", kCodToc);
    real(f, "RAT_DOTOC_FIX6", kDoToc);
    const char* asRead[] = {"RAT_CODOP_FIX6", "RAT_CODON_FIX6", "RAT_DOOP_FIX6", "RAT_DOON_FIX6"};
    for (int j = 0; j < 4; ++j) real(f, asRead[j], kTau[j]);
    real(f, "PADM_DO_FIX6", kinetics == Kinetics::Off ? 0.0 : 0.5);
    integer(f, "DIF_PARA6_FIX", 0);
    struct Block {
        const char *key, *layer;
        std::vector<std::pair<const char*, double>> columns;
        const char* bed;
    };
    for (const Block& b :
         {Block{"DIF_RIN_FIX6",
                "LAY_FIX23",
                {{"PRC_RIN6_FIX", r.growth}, {"DCY_RIN6_FIX", r.decay}, {"WSC_RIN6_FIX", 0.0}},
                "BRG_RIN_FIX6"},
          Block{"DIF_TNT_FIX6",
                "LAY_FIX24",
                {{"PRC_TNT6_FIX", r.growth}, {"DCY_TNT6_FIX", r.decay}, {"WSC_TNT6_FIX", 0.0}},
                "BRG_TNT_FIX6"},
          Block{"DIF_COD_FIX6",
                "LAY_FIX25",
                {{"PRC_COD6_FIX", 0.0}, {"DCY_COD6_FIX", r.decay}, {"WSC_COD6_FIX", 0.0}},
                "BRG_COD_FIX6"},
          Block{"CND_DO_FIX6", "LAY_FIX26", {{"PRC_DO6_FIX", 0.0}, {"DCY_DO6_FIX", 0.5 * r.decay}}, "CNB_DO_FIX6"}}) {
        Columns table{{b.layer, layers}};
        for (const auto& [name, v] : b.columns) table.push_back({name, every(v)});
        f.writeFunctional(Scope::top(), b.key, table);
        real(f, b.bed, 0.0);
    }
}

// The detailed ecosystem model: one group of phytoplankton, at its optimal
// temperature (the water's) and under the radiation of its optimum at the
// surface, and one of zooplankton; the rates of `kinetics`, reaeration
// 0.5 a day with them, no settling and no bed terms.
void writeDetailed(CalcFile& f, Kinetics kinetics, const Fields& fields, double water)
{
    const std::vector<double> layers = layerNumbers(), one{1.0};
    const Rates r = ratesOf(kinetics);
    const bool on = kinetics != Kinetics::Off, strong = kinetics == Kinetics::StrongGrowth;
    integer(f, "ICON_07", 3);
    integer(f, "MPN_COUNT", 1);
    integer(f, "ZPN_COUNT", 1);
    integer(f, "IDHP_PARA", 0);
    integer(f, "IDVP_PARA", 1);
    real(f, "DIFF_RAT_V", 1e-4);
    f.writeFunctional(Scope::top(), "DIFF_CO_H", {{"LAY_DIF_H", layers}, {"DIF_CNTCO_H", every(0.1)}});
    f.writeFunctional(Scope::top(), "DIF_INT_MPN01", {{"MPN_FIX31", layers}, {"MPN01_FIX", fields.phyto}});
    f.writeFunctional(Scope::top(), "DIF_INT_ZPN01", {{"ZPN_FIX32", layers}, {"ZPN01_FIX", fields.zoo}});
    Columns init{{"LAY_FIX33", layers}};
    const char* keys[] = {"PIN10_FIX",  "PPO10_FIX",  "PDO10_FIX", "TNI10_FIX",
                          "TNPO10_FIX", "TNDO10_FIX", "DO10_FIX",  "SS10_FIX"};
    for (int j = 0; j < 8; ++j) init.push_back({keys[j], fields.pools[std::size_t(j)]});
    f.writeFunctional(Scope::top(), "PARA_INT10_FIX", init);
    auto rate = [on](double v) { return std::vector<double>{on ? v : 0.0}; };
    f.writeFunctional(Scope::top(), "PARA_PRC_MPN10",
                      {{"MPN_FIX41", one}, {"PRCA10_CHL_FIX", {r.growth}}, {"PRCB10_CHL_FIX", {0.0}}});
    f.writeFunctional(Scope::top(), "PARA_DTC_MPN10",
                      {{"MPN_FIX42", one}, {"DTCA10_CHL_FIX", rate(0.05)}, {"DTCB10_CHL_FIX", {0.0}}});
    f.writeFunctional(Scope::top(), "PARA_BRT_MPN10",
                      {{"MPN_FIX43", one}, {"BRTA10_CHL_FIX", rate(0.1)}, {"BRTB10_CHL_FIX", {0.0}}});
    // The surface radiation is 0.93 of a cloudless sky's.
    const double sun = strong ? 600.0 : 300.0;
    f.writeFunctional(Scope::top(), "PARA_BMT_MPN10",
                      {{"MPN_FIX44", one}, {"BTM10_CHL_FIX", {water}}, {"FIS10_CHL_FIX", {0.93 * sun}}});
    f.writeFunctional(Scope::top(), "PARA_WSC_MPN10", {{"MPN_FIX45", one}, {"WSC10_CHL_FIX", {0.0}}});
    f.writeFunctional(Scope::top(), "PARA_GCA_MPN10", {{"MPN_FIX46", one}, {"EXR10_CHL_FIX", rate(10.0)}});
    real(f, "RTCL10_CHL_FIX", 1.0);
    real(f, "DIF_ZPN_IVL", 20.0);
    real(f, "DIF_ZPN_ZSC", 1000.0);
    f.writeFunctional(Scope::top(), "DIF_ZPN_FIX11",
                      {{"ZPN_FIX51", one}, {"ALZE_ZPN10_FIX", rate(0.3)}, {"BTZE_ZPN10_FIX", {0.0}}});
    f.writeFunctional(Scope::top(), "DIF_ZPN_FIX12",
                      {{"ZPN_FIX52", one}, {"ALZD_ZPN10_FIX", rate(0.05)}, {"BTZD_ZPN10_FIX", {0.0}}});
    real(f, "ZPE_ZPN10_FIX", 0.7);
    real(f, "ZPG_ZPN10_FIX", 0.3);
    // 20 % (phosphorus) and 30 % (nitrogen) of the decomposed particulate
    // pool pass to the dissolved one.
    for (const auto& [x, surplus, chl] : {std::tuple{"RIN10", 20.0, kChlP}, std::tuple{"TNT10", 30.0, kChlN}}) {
        const std::string s = x;
        real(f, "PCYA_" + s + "_FIX", r.decay);
        real(f, "PCYB_" + s + "_FIX", 0.0);
        real(f, "PCYE_" + s + "_FIX", surplus);
        real(f, "DCYA_" + s + "_FIX", 0.5 * r.decay);
        real(f, "DCYB_" + s + "_FIX", 0.0);
        for (const char* k : {"WSCD_", "BRGAR_", "SPO_", "BRGBT_"}) real(f, k + s + "_FIX", 0.0);
        real(f, "RTPC_" + s + "_FIX", chl);
        real(f, "RTPZ_" + s + "_FIX", chl);
    }
    integer(f, "DIF_PARA11_FIX", 0);
    integer(f, "DIF_PARA12_FIX", 0);
    real(f, "SAT_RIN_FIX10", strong ? 1e-4 : 0.005);
    real(f, "SAT_TNT_FIX10", strong ? 1e-3 : 0.05);
    for (const char* k : {"RTPCP_RIN10_FIX", "RTDCP_RIN10_FIX"}) real(f, k, 40.0);
    for (const char* k : {"RTPCN_TNT10_FIX", "RTDCN_TNT10_FIX"}) real(f, k, 7.0);
    integer(f, "DIF_PARA13_FIX", 0);
    real(f, "CNB_DO_FIX10", 0.0);
    real(f, "PADM_DO_FIX10", on ? 0.5 : 0.0);
    real(f, "SAT_DO_FIX10", 0.5);
    real(f, "RAT_DOCHL_FIX10", kDoChl);
    real(f, "RAT_DOZP_FIX10", 1.0);
    for (const char* k : {"RAT_DOPOP_FIX10", "RAT_DODOP_FIX10"}) real(f, k, 2.67);
    for (const char* k : {"RAT_CDCHL_FIX10", "RAT_CDZP_FIX10", "RAT_CDPOP_FIX10", "RAT_CDDOP_FIX10"}) real(f, k, 1.0);
    integer(f, "DIF_SS_FORM", 2);
    real(f, "CNB_SS_DPAI10", 0.0);
    real(f, "CNB_SS_SGM10", 2.65);
}

const std::vector<std::pair<double, double>> kRectangle = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}};

// The lake of `s` with the model's initial fields, results at four times
// and the restart file `restart` at the end.
FlowCase lakeCase(Model model, const Scenario& s, const Fields& fields, const std::string& restart)
{
    FlowCase c;
    c.mesh = meshPolygon(kRectangle, 1.5e5);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        c.depth.push_back(lakeDepth(s, c.mesh.x[std::size_t(n)]));
        c.bed.push_back(-c.depth.back());
    }
    c.layerDepths.assign(kLayers - 1, kThick);
    c.dt = s.dt;
    c.end = s.hours * 3600.0;
    c.outputInterval = c.end / 4.0;
    c.latitude = s.latitude;
    const bool strong = s.kinetics == Kinetics::StrongGrowth;
    const double water = strong ? 28.0 : 15.0;
    Density d;
    d.temperature.assign(kLayers, water);
    for (int k = 1; k <= kLayers; ++k) d.chlorinity.push_back(k <= kLayers / 2 ? 5.0 : 10.0);
    d.kh = 0.1;
    d.ratio = 1e-4;
    d.solar = strong ? 600.0 : 300.0;
    d.cloud = strong ? 0.0 : 50.0;
    d.air = water + 5.0;
    d.humidity = 70.0;
    c.extra = [=](CalcFile& f) {
        writeInterfaceFriction(f, kLayers, 0.01);
        if (s.density) writeDensity(f, d);
        real(f, "WIND_MAG", 3.0);
        real(f, "WIND_DIR", 0.0);
        if (model == Model::Single) writeSingle(f, fields);
        if (model == Model::Simple) writeSimple(f, s.kinetics, fields);
        if (model == Model::Detailed) writeDetailed(f, s.kinetics, fields, water);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", restart);
    };
    return c;
}

// A result name of layer k, as the file holds it (32 characters at most).
std::string layerResult(const Stored& s, int k)
{
    static const char* first[] = {"1st", "2nd", "3rd"};
    std::string name;
    if (k <= 3) {
        name = s.head + "(" + first[k - 1] + (k == 1 || s.closedFirst ? "_lay) " : "_lay ") + "(g_m**3)";
    } else {
        char token[8];
        std::snprintf(token, sizeof token, "%2d", k);
        name = s.head + "(" + token + (s.closedLater ? "th_lay) " : "th_lay ") + "(g_m**3)";
    }
    return name.substr(0, 32);
}

// The records of a file of unformatted records (a 4-byte length before and
// after each record's bytes).
std::vector<std::vector<char>> recordsOf(const std::string& file)
{
    std::vector<std::vector<char>> records;
    std::ifstream in(file, std::ios::binary);
    for (std::int32_t head = 0; in.read(reinterpret_cast<char*>(&head), 4);) {
        std::vector<char> data(static_cast<std::size_t>(head));
        std::int32_t tail = -1;
        in.read(data.data(), head);
        in.read(reinterpret_cast<char*>(&tail), 4);
        EXPECT_EQ(tail, head);
        if (!in || tail != head) break;
        records.push_back(std::move(data));
    }
    return records;
}

// The water-quality fields of the restart file, [field][layer][node]: the
// records after the model's flag (the simple model's constituents; the
// detailed model's phytoplankton, zooplankton, then its constituents).
using Layered = std::vector<std::vector<std::vector<double>>>;

Layered restartFields(const std::string& restart, int flag, std::size_t nodes)
{
    const std::vector<std::vector<char>> records = recordsOf(restart);
    const std::size_t field = nodes * kLayers * sizeof(double);
    const std::vector<std::size_t> sizes =
        flag == 2 ? std::vector<std::size_t>{6 * field} : std::vector<std::size_t>{field, field, 8 * field};
    for (std::size_t r = 0; r + sizes.size() < records.size(); ++r) {
        std::int32_t f = 0;
        if (records[r].size() != 4 || (std::memcpy(&f, records[r].data(), 4), f != flag)) continue;
        bool fits = true;
        for (std::size_t j = 0; j < sizes.size(); ++j) fits = fits && records[r + 1 + j].size() == sizes[j];
        if (!fits) continue;
        Layered out;
        for (std::size_t j = 0; j < sizes.size(); ++j) {
            std::vector<double> v(sizes[j] / sizeof(double));
            std::memcpy(v.data(), records[r + 1 + j].data(), sizes[j]);
            for (std::size_t at = 0; at < v.size(); at += nodes * kLayers) {
                out.emplace_back();
                for (std::size_t k = 0; k < kLayers; ++k)
                    out.back().emplace_back(v.begin() + std::ptrdiff_t(at + k * nodes),
                                            v.begin() + std::ptrdiff_t(at + (k + 1) * nodes));
            }
        }
        return out;
    }
    ADD_FAILURE() << "no water-quality records of model " << flag << " in " << restart;
    return {};
}

std::string modelName(Model m) { return m == Model::Single ? "single" : m == Model::Simple ? "simple" : "detailed"; }

// What a run kept: the largest change of each stored total from the start
// over the outputs (and at the end with the plankton), the smallest value
// of any stored field and pool, the largest oxygen.
struct Kept {
    std::vector<double> change; // per Stored of the model
    double phosphorus = 0.0, nitrogen = 0.0, lowest = 1e300, oxygen = 0.0;
};

class QualityLake : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    Kept runLake(const std::string& program, Model model, const Scenario& s)
    {
        const Fields fields = initialFields(model, s.kinetics);
        const FlowCase c = lakeCase(model, s, fields, path("lake.rst"));
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult r = run(KELPA_BINARY_DIR "/bin/" + program, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 3000);
        const std::vector<Stored> stored = storedOf(model);
        std::vector<std::string> names = {kLevel};
        for (const Stored& q : stored)
            for (int k = 1; k <= kLayers; ++k) names.push_back(layerResult(q, k));
        const Results res = readResults(file, 4, names);
        EXPECT_EQ(res.times.size(), 4u);
        const std::vector<double> areas = lumpedAreas(c.mesh);
        const std::size_t nodes = areas.size();
        double area = 0.0;
        for (double a : areas) area += a;
        auto thickness = [&](std::size_t t, std::size_t i, int k) {
            return layerThickness(c.depth[i], k, res.at(kLevel, t)[i]);
        };
        Kept kept;
        // Every stored total against the start's.
        for (const Stored& q : stored) {
            double start = 0.0;
            for (int k = 1; k <= kLayers; ++k)
                for (int j : q.pools)
                    for (std::size_t i = 0; i < nodes; ++i)
                        start += areas[i] * layerThickness(c.depth[i], k, 0.0) *
                                 fields.pools[std::size_t(j)][std::size_t(k - 1)];
            double worst = 0.0;
            for (std::size_t t = 0; t < res.times.size(); ++t) {
                double total = 0.0;
                for (int k = 1; k <= kLayers; ++k) {
                    for (std::size_t i = 0; i < nodes; ++i) {
                        const double v = res.at(layerResult(q, k), t)[i];
                        kept.lowest = std::min(kept.lowest, v);
                        if (q.head == "Dissolved Oxygen") kept.oxygen = std::max(kept.oxygen, v);
                        total += areas[i] * thickness(t, i, k) * v;
                    }
                }
                worst = std::max(worst, std::fabs(total / start - 1.0));
            }
            kept.change.push_back(worst);
            if (q.head == "Phosphorus") kept.phosphorus = worst;
            if (q.head == "Nitrogen") kept.nitrogen = worst;
        }
        if (model != Model::Single) {
            // The pools at the end; with the detailed model's plankton (their
            // nutrient: 0.001 in single precision over the ratio) the totals
            // of phosphorus and nitrogen.
            const Layered end = restartFields(path("lake.rst"), model == Model::Simple ? 2 : 3, nodes);
            for (const auto& f : end)
                for (const auto& layer : f)
                    for (double v : layer) kept.lowest = std::min(kept.lowest, v);
            if (model == Model::Detailed && end.size() == 10) {
                const std::size_t last = res.times.size() - 1;
                const double milli = single(0.001f);
                double p0 = 0.0, n0 = 0.0, p = 0.0, n = 0.0;
                for (int k = 1; k <= kLayers; ++k) {
                    const std::size_t l = std::size_t(k - 1);
                    const double plankton = fields.phyto[l] + fields.zoo[l];
                    p0 += area * kThick *
                          (fields.pools[0][l] + fields.pools[1][l] + fields.pools[2][l] + milli * plankton / kChlP);
                    n0 += area * kThick *
                          (fields.pools[3][l] + fields.pools[4][l] + fields.pools[5][l] + milli * plankton / kChlN);
                    for (std::size_t i = 0; i < nodes; ++i) {
                        const double h = areas[i] * thickness(last, i, k), chl = end[0][l][i] + end[1][l][i];
                        p += h * (end[2][l][i] + end[3][l][i] + end[4][l][i] + milli * chl / kChlP);
                        n += h * (end[5][l][i] + end[6][l][i] + end[7][l][i] + milli * chl / kChlN);
                    }
                }
                kept.phosphorus = std::fabs(p / p0 - 1.0);
                kept.nitrogen = std::fabs(n / n0 - 1.0);
            }
        }
        std::printf("%s, %s:", program.c_str(), modelName(model).c_str());
        for (std::size_t q = 0; q < stored.size(); ++q)
            std::printf(" %s %.3g,", stored[q].head.c_str(), kept.change[q]);
        std::printf(" total phosphorus %.3g, nitrogen %.3g; lowest value %.3g, oxygen up to %.4g\n", kept.phosphorus,
                    kept.nitrogen, kept.lowest, kept.oxygen);
        return kept;
    }
};

const auto kPrograms =
    ::testing::Values(std::string("layerflow"), std::string("layerflow_zonewind"), std::string("layerflow_eddy4"));

using ProgramAndModel = std::tuple<std::string, Model>;

std::string programAndModel(const ::testing::TestParamInfo<ProgramAndModel>& i)
{
    return std::get<0>(i.param) + "_" + modelName(std::get<1>(i.param));
}

// Six hours with the kinetics off: the transport alone moves the graded
// fields, and every stored constituent keeps its total to round-off.
// layerflow and layerflow_eddy4 lost 3.7e-3 of the COD, 8.6e-4 of the
// phosphorus, 1.2e-3 of the nitrogen and 1.6e-3 of the oxygen of the
// simple model (the detailed: 1.8e-3 of the nitrogen, 2.8e-3 of the
// solids) where their update skipped the corners that the walls take out
// of the lower layers.
class QualityLakeWithoutKinetics : public QualityLake, public ::testing::WithParamInterface<ProgramAndModel> {};

TEST_P(QualityLakeWithoutKinetics, KeepsEveryConstituent)
{
    const auto [program, model] = GetParam();
    const Kept k = runLake(program, model, {Kinetics::Off, 6.0, 20.0});
    const std::vector<Stored> stored = storedOf(model);
    ASSERT_EQ(k.change.size(), stored.size());
    for (std::size_t q = 0; q < stored.size(); ++q) EXPECT_LE(k.change[q], 1e-12) << stored[q].head;
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndModels, QualityLakeWithoutKinetics,
                         ::testing::Combine(kPrograms,
                                            ::testing::Values(Model::Single, Model::Simple, Model::Detailed)),
                         programAndModel);

// The same at 35 degrees north, where the Earth's rotation turns the
// wind's water across the lake: the single substance without the density
// model (the ecosystem models need it), the simple model with it.
class QualityLakeUnderRotation : public QualityLakeWithoutKinetics {};

TEST_P(QualityLakeUnderRotation, KeepsEveryConstituent)
{
    const auto [program, model] = GetParam();
    const Kept k = runLake(program, model, {Kinetics::Off, 6.0, 20.0, model != Model::Single, 35.0});
    const std::vector<Stored> stored = storedOf(model);
    ASSERT_EQ(k.change.size(), stored.size());
    for (std::size_t q = 0; q < stored.size(); ++q) EXPECT_LE(k.change[q], 1e-12) << stored[q].head;
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndModels, QualityLakeUnderRotation,
                         ::testing::Combine(kPrograms, ::testing::Values(Model::Single, Model::Simple)),
                         programAndModel);

// The same over a bed that steps up under the eastern half of the lake, so
// that the triangles across the step reach into layers that their shallow
// corners do not hold: whole layers cut (3 m) and a layer cut in part
// (2.5 m), the single substance and the simple model.
struct SteppedLake {
    std::string program;
    Model model;
    double eastDepth;
};

void PrintTo(const SteppedLake& l, std::ostream* os) { *os << l.program << " over a step to " << l.eastDepth << " m"; }

class QualityLakeOverAStep : public QualityLake, public ::testing::WithParamInterface<SteppedLake> {};

TEST_P(QualityLakeOverAStep, KeepsEveryConstituent)
{
    const SteppedLake& p = GetParam();
    Scenario s{Kinetics::Off, 6.0, 20.0};
    s.eastDepth = p.eastDepth;
    const Kept k = runLake(p.program, p.model, s);
    const std::vector<Stored> stored = storedOf(p.model);
    ASSERT_EQ(k.change.size(), stored.size());
    for (std::size_t q = 0; q < stored.size(); ++q) EXPECT_LE(k.change[q], 1e-12) << stored[q].head;
}

INSTANTIATE_TEST_SUITE_P(Beds, QualityLakeOverAStep,
                         ::testing::Values(SteppedLake{"layerflow", Model::Simple, 3.0},
                                           SteppedLake{"layerflow_zonewind", Model::Simple, 2.5},
                                           SteppedLake{"layerflow_eddy4", Model::Single, 2.5},
                                           SteppedLake{"layerflow_eddy4", Model::Simple, 3.0}),
                         [](const ::testing::TestParamInfo<SteppedLake>& i) {
                             std::string name = i.param.program +
                                                (i.param.model == Model::Simple ? "Simple" : "Single") +
                                                (i.param.eastDepth == 3.0 ? "WholeLayers" : "PartLayer");
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

class QualityLakeKinetics : public QualityLake, public ::testing::WithParamInterface<ProgramAndModel> {
protected:
    // The oxygen the kinetics can make at most from the nutrient in the
    // water: each unit of phosphorus or nitrogen taken up once, or again
    // after its return to the inorganic pool at the rates of `s` (every
    // return rate of the model summed, over the days of the run), times
    // the oxygen made per unit taken up; on top of the most the water held
    // at the start or can hold from the air (saturation at 0 degrees).
    double oxygenBound(Model model, const Scenario& s) const
    {
        const Fields f = initialFields(model, s.kinetics);
        // The most of the pools (and of the plankton's nutrient, with its
        // ratio; 0: none) in a layer.
        auto most = [&](std::vector<int> pools, double plankton = 0.0) {
            double top = 0.0;
            for (std::size_t k = 0; k < kLayers; ++k) {
                double v = 0.0;
                for (int j : pools) v += f.pools[std::size_t(j)][k];
                if (plankton > 0.0) v += single(0.001f) * (f.phyto[k] + f.zoo[k]) / plankton;
                top = std::max(top, v);
            }
            return top;
        };
        const Rates r = ratesOf(s.kinetics);
        const double days = s.hours / 24.0, saturated = 14.7;
        if (model == Model::Simple) {
            const double p = most({1}) + r.decay * days * most({1, 2});
            const double n = most({3}) + r.decay * days * most({3, 4});
            return std::max(most({5}), saturated) + kTau[2] * p + kTau[3] * n;
        }
        // The respiration, death and excretion of the phytoplankton, the
        // decomposition of both organic pools, the grazing and the
        // zooplankton's death.
        const double returning = 0.1 + 0.05 + 0.1 * r.growth + r.decay + 0.5 * r.decay + 0.3 + 0.05;
        const double p = most({0}) + returning * days * most({0, 1, 2}, kChlP);
        const double n = most({3}) + returning * days * most({3, 4, 5}, kChlN);
        return std::max(most({6}), saturated) + kDoChl * std::min(kChlP * p, kChlN * n);
    }

    void expectNutrientsKept(const Scenario& s)
    {
        const auto [program, model] = GetParam();
        const Kept k = runLake(program, model, s);
        EXPECT_LE(k.phosphorus, 1e-9);
        EXPECT_LE(k.nitrogen, 1e-9);
        EXPECT_GE(k.lowest, 0.0);
        EXPECT_LE(k.oxygen, oxygenBound(model, s));
    }
};

// Ten days of the lake whose production (0.5 a day) outgrows its decay
// (0.3): where the production drew an inorganic pool below 0, the update's
// floor made up the difference, and the simple model's phosphorus and
// nitrogen grew 1.67 and 1.48 times (layerflow; layerflow_zonewind 2.84
// and 2.46), its oxygen reaching 33 g/m3 (43).
TEST_P(QualityLakeKinetics, KeepNitrogenAndPhosphorusForTenDays)
{
    expectNutrientsKept({Kinetics::Default, 240.0, 54.0});
}

// Two days of strong growth (2 a day, decay 0.1) in warm nutrient-poor
// water: the simple model's phosphorus and nitrogen grew 26.6 and 27.7
// times (layerflow; layerflow_zonewind 33.5 and 34.9) and its oxygen
// reached 63 g/m3 (65); the detailed model's dense bloom made 2.2 % of the
// phosphorus and 3.0 % of the nitrogen (1.9 % and 0.95 %).
TEST_P(QualityLakeKinetics, StrongGrowthTakesOnlyTheNutrientThereIs)
{
    expectNutrientsKept({Kinetics::StrongGrowth, 48.0, 54.0});
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndModels, QualityLakeKinetics,
                         ::testing::Combine(kPrograms, ::testing::Values(Model::Simple, Model::Detailed)),
                         programAndModel);

} // namespace
