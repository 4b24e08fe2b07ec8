// A closed lake of 2 km by 1 km, flat, 10 m deep in ten layers of 1 m,
// under a wind of 3 m/s along it, with the density model (chlorinity 5
// above mid-depth, 10 below) and the surface heat budget, and the simple or
// the detailed ecosystem model without settling or bed release: its
// phosphorus and nitrogen only move between the pools (and the plankton),
// so their totals stay what the lake held at the start. Judged from the
// stored fields (the results of the calculation file; the plankton from the
// restart file, read frame by frame) by the lumped node areas of the mesh
// and the layer thicknesses under the stored level, against the initial
// fields the case gives.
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
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace lftest;

constexpr int kLayers = 4;
constexpr double kDepth = 4.0, kThick = 1.0, kDay = 86400.0;

enum class Model { Simple, Detailed };

// What the lake runs: its hours, its step, and its kinetics (none, the
// default lake's, or strong growth in nutrient-poor warm water under a
// strong sun).
enum class Kinetics { Off, Default, StrongGrowth };

struct Scenario {
    Kinetics kinetics;
    double hours, dt;
};

// The initial fields per layer k = 1..kLayers (graded with depth).
struct Fields {
    // Simple: COD, RIN6, RON6, TIN6, TON6, DO6. Detailed: RIN10, RPO10,
    // RDO10, TNI10, TNPO10, TNDO10, DO10, SS10; the plankton groups.
    std::vector<std::vector<double>> pools; // [pool][layer]
    std::vector<double> phyto, zoo;         // per layer, one group each
};

double graded(double top, double bottom, int k) { return top + (bottom - top) * (k - 1) / (kLayers - 1.0); }

std::vector<double> column(double top, double bottom)
{
    std::vector<double> v;
    for (int k = 1; k <= kLayers; ++k) v.push_back(graded(top, bottom, k));
    return v;
}

Fields initialFields(Model model, Kinetics kinetics)
{
    const bool poor = kinetics == Kinetics::StrongGrowth;
    Fields f;
    if (model == Model::Simple) {
        f.pools = {column(4.0, 2.0),
                   poor ? column(0.002, 0.004) : column(0.02, 0.06),
                   poor ? column(0.012, 0.006) : column(0.04, 0.01),
                   poor ? column(0.02, 0.03) : column(0.3, 0.9),
                   poor ? column(0.12, 0.06) : column(0.5, 0.1),
                   column(8.0, 6.0)};
    } else {
        f.pools = {poor ? column(0.002, 0.004) : column(0.02, 0.06),
                   column(0.03, 0.01),
                   column(0.02, 0.01),
                   poor ? column(0.02, 0.03) : column(0.3, 0.9),
                   column(0.3, 0.1),
                   column(0.2, 0.1),
                   column(8.0, 6.0),
                   column(3.0, 5.0)};
        f.phyto = column(20.0, 5.0);
        f.zoo = column(4.0, 2.0);
    }
    return f;
}

// The ratios of the simple model: carbon to phosphorus and to nitrogen,
// COD and oxygen to carbon, as layerflow reads them, and as the COD and
// oxygen per phosphorus and nitrogen made (half each) that
// layerflow_zonewind reads: both give tau = 50, 10, 50, 10.
constexpr double kTocOp = 40.0, kTocOn = 8.0, kCodToc = 2.5, kDoToc = 2.5;
constexpr double kTau[4] = {0.5 * kTocOp * kCodToc, 0.5 * kTocOn * kCodToc, 0.5 * kTocOp * kDoToc,
                            0.5 * kTocOn * kDoToc};

// The detailed model's ratios: chlorophyll to phosphorus and to nitrogen of
// both plankton kinds (the same: grazing then keeps the nutrients in either
// form of the zooplankton's gain, with a carbon ratio of 1), oxygen per
// chlorophyll grown.
constexpr double kChlP = 1.0, kChlN = 0.15, kDoChl = 2.0;

std::vector<double> layerNumbers()
{
    std::vector<double> v;
    for (int k = 1; k <= kLayers; ++k) v.push_back(k);
    return v;
}

std::vector<double> every(double v) { return std::vector<double>(kLayers, v); }

// The simple ecosystem model with the rates of `kinetics` (per day), no
// settling and no bed terms.
void writeSimple(CalcFile& f, Kinetics kinetics, const Fields& fields)
{
    const std::vector<double> layers = layerNumbers();
    const double production = kinetics == Kinetics::Off ? 0.0 : kinetics == Kinetics::Default ? 0.5 : 2.0;
    const double decay = kinetics == Kinetics::Off ? 0.0 : kinetics == Kinetics::Default ? 0.3 : 0.1;
    integer(f, "ICON_07", 2);
    integer(f, "IDHP_PARA", 0);
    integer(f, "IDVP_PARA", 1);
    real(f, "DIFF_RAT_V", 1e-4);
    f.writeFunctional(Scope::top(), "DIFF_CO_H", {{"LAY_DIF_H", layers}, {"DIF_CNTCO_H", every(0.1)}});
    integer(f, "DIF_INT6_FIX", 0);
    const char* keys[] = {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"};
    Columns init{{"LAY_FIX21", layers}};
    for (int j = 0; j < 6; ++j) init.push_back({keys[j], fields.pools[j]});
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
    for (const Block& b : {Block{"DIF_RIN_FIX6",
                                 "LAY_FIX23",
                                 {{"PRC_RIN6_FIX", production}, {"DCY_RIN6_FIX", decay}, {"WSC_RIN6_FIX", 0.0}},
                                 "BRG_RIN_FIX6"},
                           Block{"DIF_TNT_FIX6",
                                 "LAY_FIX24",
                                 {{"PRC_TNT6_FIX", production}, {"DCY_TNT6_FIX", decay}, {"WSC_TNT6_FIX", 0.0}},
                                 "BRG_TNT_FIX6"},
                           Block{"DIF_COD_FIX6",
                                 "LAY_FIX25",
                                 {{"PRC_COD6_FIX", 0.0}, {"DCY_COD6_FIX", decay}, {"WSC_COD6_FIX", 0.0}},
                                 "BRG_COD_FIX6"},
                           Block{"CND_DO_FIX6",
                                 "LAY_FIX26",
                                 {{"PRC_DO6_FIX", 0.0}, {"DCY_DO6_FIX", 0.5 * decay}},
                                 "CNB_DO_FIX6"}}) {
        Columns table{{b.layer, layers}};
        for (const auto& [name, v] : b.columns) table.push_back({name, every(v)});
        f.writeFunctional(Scope::top(), b.key, table);
        real(f, b.bed, 0.0);
    }
}

// The detailed ecosystem model: one group of phytoplankton and one of
// zooplankton, the rates of `kinetics` (growth per day at the optimal
// temperature, which the water has, and the radiation of the sun at its
// optimum), no settling and no bed terms.
void writeDetailed(CalcFile& f, Kinetics kinetics, const Fields& fields, double water)
{
    const std::vector<double> layers = layerNumbers(), one{1.0};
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
    for (int j = 0; j < 8; ++j) init.push_back({keys[j], fields.pools[j]});
    f.writeFunctional(Scope::top(), "PARA_INT10_FIX", init);
    auto rate = [on](double v) { return std::vector<double>{on ? v : 0.0}; };
    f.writeFunctional(Scope::top(), "PARA_PRC_MPN10",
                      {{"MPN_FIX41", one}, {"PRCA10_CHL_FIX", rate(strong ? 2.0 : 1.0)}, {"PRCB10_CHL_FIX", {0.0}}});
    f.writeFunctional(Scope::top(), "PARA_DTC_MPN10",
                      {{"MPN_FIX42", one}, {"DTCA10_CHL_FIX", rate(0.05)}, {"DTCB10_CHL_FIX", {0.0}}});
    f.writeFunctional(Scope::top(), "PARA_BRT_MPN10",
                      {{"MPN_FIX43", one}, {"BRTA10_CHL_FIX", rate(0.1)}, {"BRTB10_CHL_FIX", {0.0}}});
    f.writeFunctional(Scope::top(), "PARA_BMT_MPN10",
                      {{"MPN_FIX44", one}, {"BTM10_CHL_FIX", {water}}, {"FIS10_CHL_FIX", {strong ? 600.0 : 300.0}}});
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
    // Phosphorus, nitrogen: decomposition (the particulate and the
    // dissolved pool, 20 % and 30 % of the particulate passing to the
    // dissolved), no settling, no bed release.
    const double decay = strong ? 0.1 : 0.2;
    for (const auto& [x, surplus, chl, sat] :
         {std::tuple{"RIN10", 20.0, kChlP, strong ? 0.0005 : 0.005}, std::tuple{"TNT10", 30.0, kChlN, 0.01}}) {
        const std::string s = x;
        real(f, "PCYA_" + s + "_FIX", on ? decay : 0.0);
        real(f, "PCYB_" + s + "_FIX", 0.0);
        real(f, "PCYE_" + s + "_FIX", surplus);
        real(f, "DCYA_" + s + "_FIX", on ? 0.5 * decay : 0.0);
        real(f, "DCYB_" + s + "_FIX", 0.0);
        real(f, "WSCD_" + s + "_FIX", 0.0);
        real(f, "BRGAR_" + s + "_FIX", 0.0);
        real(f, "SPO_" + s + "_FIX", 0.0);
        real(f, "BRGBT_" + s + "_FIX", 0.0);
        real(f, "RTPC_" + s + "_FIX", chl);
        real(f, "RTPZ_" + s + "_FIX", chl);
    }
    integer(f, "DIF_PARA11_FIX", 0);
    integer(f, "DIF_PARA12_FIX", 0);
    real(f, "SAT_RIN_FIX10", strong ? 0.0005 : 0.005);
    real(f, "SAT_TNT_FIX10", 0.01);
    real(f, "RTPCP_RIN10_FIX", 40.0);
    real(f, "RTDCP_RIN10_FIX", 40.0);
    real(f, "RTPCN_TNT10_FIX", 7.0);
    real(f, "RTDCN_TNT10_FIX", 7.0);
    integer(f, "DIF_PARA13_FIX", 0);
    real(f, "CNB_DO_FIX10", 0.0);
    real(f, "PADM_DO_FIX10", on ? 0.5 : 0.0);
    real(f, "SAT_DO_FIX10", 0.5);
    real(f, "RAT_DOCHL_FIX10", kDoChl);
    real(f, "RAT_DOZP_FIX10", 1.0);
    real(f, "RAT_DOPOP_FIX10", 2.67);
    real(f, "RAT_DODOP_FIX10", 2.67);
    for (const char* k : {"RAT_CDCHL_FIX10", "RAT_CDZP_FIX10", "RAT_CDPOP_FIX10", "RAT_CDDOP_FIX10"}) real(f, k, 1.0);
    integer(f, "DIF_SS_FORM", 2);
    real(f, "CNB_SS_DPAI10", 0.0);
    real(f, "CNB_SS_SGM10", 2.65);
}

const std::vector<std::pair<double, double>> kRectangle = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}};

FlowCase lakeCase(Model model, const Scenario& s, const Fields& fields, const std::string& restart)
{
    FlowCase c;
    c.mesh = meshPolygon(kRectangle, 2.0e5);
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -kDepth);
    c.depth.assign(c.bed.size(), kDepth);
    c.layerDepths.assign(kLayers - 1, kThick);
    c.dt = s.dt;
    c.end = s.hours * 3600.0;
    c.firstOutput = 0.0;
    c.outputInterval = c.end / 4.0;
    c.latitude = 0.0;
    const double water = s.kinetics == Kinetics::StrongGrowth ? 28.0 : 15.0;
    Density d;
    d.temperature.assign(kLayers, water);
    for (int k = 1; k <= kLayers; ++k) d.chlorinity.push_back(k <= kLayers / 2 ? 5.0 : 10.0);
    d.kh = 0.1;
    d.ratio = 1e-4;
    d.solar = s.kinetics == Kinetics::StrongGrowth ? 600.0 : 300.0;
    d.cloud = s.kinetics == Kinetics::StrongGrowth ? 0.0 : 50.0;
    d.air = water + 5.0;
    d.humidity = 70.0;
    c.extra = [=](CalcFile& f) {
        writeInterfaceFriction(f, kLayers, 0.01);
        writeDensity(f, d);
        real(f, "WIND_MAG", 3.0);
        real(f, "WIND_DIR", 0.0);
        if (model == Model::Simple) {
            writeSimple(f, s.kinetics, fields);
        } else {
            writeDetailed(f, s.kinetics, fields, water);
        }
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", restart);
    };
    return c;
}

// A result name of layer k, as the file holds it (32 characters at most).
std::string layerResult(const std::string& head, int k, const std::string& unit, bool closed)
{
    static const char* first[] = {"1st", "2nd", "3rd"};
    std::string name;
    if (k <= 3) {
        name = head + "(" + first[k - 1] + (k == 1 || closed ? "_lay) " : "_lay ") + unit;
    } else {
        char token[8];
        std::snprintf(token, sizeof token, "%2d", k);
        name = head + "(" + token + "th_lay " + unit;
    }
    return name.substr(0, 32);
}

std::string nitrogen(int k) { return layerResult("Nitrogen", k, "(g_m**3)", false); }
std::string phosphorus(int k) { return layerResult("Phosphorus", k, "(g_m**3)", false); }
std::string oxygen(int k) { return layerResult("Dissolved Oxygen", k, "(g_m**3)", true); }

// The frames of a file of unformatted records (a 4-byte length before and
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

std::vector<double> doubles(const std::vector<char>& record)
{
    std::vector<double> v(record.size() / sizeof(double));
    std::memcpy(v.data(), record.data(), v.size() * sizeof(double));
    return v;
}

// The plankton of the detailed model at the end of the run (one group of
// each kind), node by node and layer by layer ([layer][node]): the two
// records after the model's flag 3 in the restart file.
struct Plankton {
    std::vector<std::vector<double>> phyto, zoo;
};

Plankton planktonAtTheEnd(const std::string& restart, std::size_t nodes)
{
    const std::vector<std::vector<char>> records = recordsOf(restart);
    Plankton p;
    for (std::size_t r = 0; r + 2 < records.size(); ++r) {
        std::int32_t flag = 0;
        if (records[r].size() != 4) continue;
        std::memcpy(&flag, records[r].data(), 4);
        if (flag != 3 || records[r + 1].size() != nodes * kLayers * sizeof(double)) continue;
        for (const auto& [record, into] : {std::pair{r + 1, &p.phyto}, std::pair{r + 2, &p.zoo}}) {
            const std::vector<double> v = doubles(records[record]);
            for (int k = 0; k < kLayers; ++k) into->emplace_back(v.begin() + k * nodes, v.begin() + (k + 1) * nodes);
        }
        return p;
    }
    ADD_FAILURE() << "no plankton records in " << restart;
    return p;
}

class QualityLake : public CaseTest, public ::testing::WithParamInterface<std::tuple<std::string, Model>> {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    // What the run of `s` kept and where its extremes went: the largest
    // change of the totals of phosphorus and nitrogen from the start over
    // the outputs (and at the end with the plankton), the smallest stored
    // value of any of them, the largest oxygen.
    struct Kept {
        double phosphorus = 0.0, nitrogen = 0.0, lowest = 0.0, oxygen = 0.0;
    };

    Kept runLake(const Scenario& s)
    {
        const auto [program, model] = GetParam();
        const Fields fields = initialFields(model, s.kinetics);
        const FlowCase c = lakeCase(model, s, fields, path("lake.rst"));
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult r = run(KELPA_BINARY_DIR "/bin/" + program, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 3000);
        std::vector<std::string> names = {kLevel};
        for (int k = 1; k <= kLayers; ++k) names.insert(names.end(), {nitrogen(k), phosphorus(k), oxygen(k)});
        const Results res = readResults(file, 4, names);
        EXPECT_EQ(res.times.size(), 4u);
        const std::vector<double> areas = lumpedAreas(c.mesh);
        const std::size_t nodes = areas.size();
        // The pools of each nutrient in the stored order of the fields.
        const std::vector<int> pPools = model == Model::Simple ? std::vector<int>{1, 2} : std::vector<int>{0, 1, 2};
        const std::vector<int> nPools = model == Model::Simple ? std::vector<int>{3, 4} : std::vector<int>{3, 4, 5};
        const bool plankton = model == Model::Detailed;
        const double milli = single(0.001f);
        double p0 = 0.0, n0 = 0.0;
        for (int k = 1; k <= kLayers; ++k) {
            double p = 0.0, n = 0.0;
            for (int j : pPools) p += fields.pools[j][k - 1];
            for (int j : nPools) n += fields.pools[j][k - 1];
            if (plankton) {
                p += milli * (fields.phyto[k - 1] + fields.zoo[k - 1]) / kChlP;
                n += milli * (fields.phyto[k - 1] + fields.zoo[k - 1]) / kChlN;
            }
            for (std::size_t i = 0; i < nodes; ++i) {
                p0 += areas[i] * kThick * p;
                n0 += areas[i] * kThick * n;
            }
        }
        Kept kept;
        kept.lowest = 1e300;
        // The plankton content by layer and node at the end.
        const Plankton end = plankton && s.kinetics != Kinetics::Off ? planktonAtTheEnd(path("lake.rst"), nodes)
                                                                       : Plankton{};
        for (std::size_t t = 0; t < res.times.size(); ++t) {
            const bool last = t + 1 == res.times.size();
            // Plankton that the kinetics change count only where they are
            // stored: at the end.
            if (plankton && s.kinetics != Kinetics::Off && !last) continue;
            double p = 0.0, n = 0.0;
            for (int k = 1; k <= kLayers; ++k) {
                for (std::size_t i = 0; i < nodes; ++i) {
                    const double h = k == 1 ? res.at(kLevel, t)[i] + kThick : kThick;
                    double pk = res.at(phosphorus(k), t)[i], nk = res.at(nitrogen(k), t)[i];
                    kept.lowest = std::min({kept.lowest, pk, nk, res.at(oxygen(k), t)[i]});
                    kept.oxygen = std::max(kept.oxygen, res.at(oxygen(k), t)[i]);
                    if (plankton) {
                        const double chl = s.kinetics == Kinetics::Off ? fields.phyto[k - 1] : end.phyto[k - 1][i];
                        const double zoo = s.kinetics == Kinetics::Off ? fields.zoo[k - 1] : end.zoo[k - 1][i];
                        kept.lowest = std::min({kept.lowest, chl, zoo});
                        pk += milli * (chl + zoo) / kChlP;
                        nk += milli * (chl + zoo) / kChlN;
                    }
                    p += areas[i] * h * pk;
                    n += areas[i] * h * nk;
                }
            }
            kept.phosphorus = std::max(kept.phosphorus, std::fabs(p / p0 - 1.0));
            kept.nitrogen = std::max(kept.nitrogen, std::fabs(n / n0 - 1.0));
        }
        std::printf("%s, %s: phosphorus within %.3g, nitrogen within %.3g of the start; lowest %.3g, oxygen up to %.4g\n",
                    program.c_str(), model == Model::Simple ? "simple" : "detailed", kept.phosphorus, kept.nitrogen,
                    kept.lowest, kept.oxygen);
        return kept;
    }
};

// Six hours with the kinetics off: the transport alone moves the graded
// fields, which hold their nutrients to round-off.
TEST_P(QualityLake, KineticsOffKeepNitrogenAndPhosphorus)
{
    const Kept k = runLake({Kinetics::Off, 6.0, 20.0});
    EXPECT_LE(k.phosphorus, 1e-12);
    EXPECT_LE(k.nitrogen, 1e-12);
}

// Ten days of the kinetics without settling or bed release.
TEST_P(QualityLake, KineticsKeepNitrogenAndPhosphorusForTenDays)
{
    const Kept k = runLake({Kinetics::Default, 240.0, 60.0});
    EXPECT_LE(k.phosphorus, 1e-9);
    EXPECT_LE(k.nitrogen, 1e-9);
    EXPECT_GE(k.lowest, 0.0);
}

// Two days of strong growth in warm, nutrient-poor water.
TEST_P(QualityLake, StrongGrowthTakesOnlyTheNutrientThereIs)
{
    const Kept k = runLake({Kinetics::StrongGrowth, 48.0, 60.0});
    EXPECT_LE(k.phosphorus, 1e-9);
    EXPECT_LE(k.nitrogen, 1e-9);
    EXPECT_GE(k.lowest, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramsAndModels, QualityLake,
    ::testing::Combine(::testing::Values(std::string("layerflow"), std::string("layerflow_zonewind"),
                                         std::string("layerflow_eddy4")),
                       ::testing::Values(Model::Simple, Model::Detailed)),
    [](const ::testing::TestParamInfo<std::tuple<std::string, Model>>& i) {
        return std::get<0>(i.param) + (std::get<1>(i.param) == Model::Simple ? "_simple" : "_detailed");
    });

} // namespace
