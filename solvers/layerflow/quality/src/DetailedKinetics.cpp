#include "ElementRows.h"
#include "PoolShares.h"

#include "layerflow/core/Constants.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace layerflow {

namespace {

using namespace kinetics;

constexpr int kMaxGroups = 6;

// Columns of the kept work arrays.
enum NetColumn { kRin = 1, kRpo, kRdo, kTni, kTnpo, kTndo, kDo };
enum SettleColumn { kSettlePo = 1, kSettleNo, kSettleSs };
enum BedColumn { kBedPi = 1, kBedNi, kResuspPo, kResuspNo, kResuspSs, kReaeration };

// c / (K + c), 0 for a zero concentration also when K is 0.
inline double limitation(double c, double K) { return c == 0.0 ? 0.0 : c / (K + c); }

// The phytoplankton terms of one group that the other balances read.
struct PhytoTerms {
    double growth = 0, resp = 0, mort = 0, excr = 0, netprod = 0, net = 0;
};

// The zooplankton terms of one group.
struct ZooTerms {
    double graze = 0, mort = 0, excr = 0, egest = 0;
};

// The decomposition of one nutrient's organic pools and its exchange with
// the plankton, summed over the groups (ratios rtpc per phytoplankton group,
// rtpz per zooplankton group).
struct NutrientCycle {
    double decPart = 0, decDiss = 0, dissPart = 0;
    double grow = 0, resp = 0, mort = 0, excr = 0, zexc = 0, zdet = 0;

    // Net volume sources of the inorganic, particulate and dissolved pools.
    double inorganic() const { return (((resp - grow) + zexc) + decPart) + decDiss; }
    double particulate() const { return ((mort + zdet) - decPart) - dissPart; }
    double dissolved() const { return (excr + dissPart) - decDiss; }
};

struct CycleRates {
    double partA, partB, surplus, dissA, dissB;
    double rtpc[kMaxGroups], rtpz[kMaxGroups];
};

NutrientCycle nutrientCycle(const CycleRates& p, double part, double diss, double dT, double ox, const PhytoTerms* phy,
                            int nphy, const ZooTerms* zoo, int nzoo)
{
    const double milli = widen(0.001f);
    NutrientCycle c;
    c.decPart = ((part * p.partA) * std::exp(p.partB * dT)) * ox;
    c.dissPart = p.surplus * c.decPart;
    c.decDiss = ((diss * p.dissA) * std::exp(p.dissB * dT)) * ox;
    for (int g = 0; g < nphy; ++g) {
        const double r = p.rtpc[g];
        c.grow += (phy[g].growth * milli) / r;
        c.resp += (phy[g].resp * milli) / r;
        c.mort += (phy[g].mort * milli) / r;
        c.excr += (phy[g].excr * milli) / r;
    }
    for (int z = 0; z < nzoo; ++z) {
        const double r = p.rtpz[z];
        c.zexc += (zoo[z].excr * milli) / r;
        c.zdet += ((zoo[z].egest + zoo[z].mort) * milli) / r;
    }
    return c;
}

// A 3x3 element matrix held in registers; rows(v) gives (M v)_r for a node
// column v (v[n - 1] the value at node n), summed over s in order.
struct Matrix3 {
    double a[3][3];

    void rows(const double* v, const Corners& cn, double out[3]) const
    {
        const double v1 = v[cn.n[0] - 1], v2 = v[cn.n[1] - 1], v3 = v[cn.n[2] - 1];
        for (int r = 0; r < 3; ++r) out[r] = a[r][0] * v1 + a[r][1] * v2 + a[r][2] * v3;
    }
};

// loss(n_r) -= d(r) on a node column.
inline void subtract(double* loss, const Corners& cn, const double d[3])
{
    for (int r = 0; r < 3; ++r) loss[cn.n[r] - 1] -= d[r];
}

std::int32_t groupCount(const solver::FArray<double, 3>& field, const char* name)
{
    const std::int32_t n = static_cast<std::int32_t>(field.extent(3));
    if (n > kMaxGroups) {
        stopWith({std::string(" ") + name + " holds" + iw(n, 5) + " plankton groups; at most" + iw(kMaxGroups, 3) +
                  " are allowed."});
    }
    return n;
}

// Settling velocity, settling flux and (at the lowest layer) resuspension of
// the suspended solids of one wet node layer. Where the grain density does
// not exceed the water density the layer has neither.
void suspendedSolids(const GlobalConditions& gc, double rho, double ss, double ustar, bool lowest, double& flux,
                     double& resusp)
{
    flux = 0.0;
    if (lowest) resusp = 0.0;
    const double sigma = gc.CNB_SS_SGM10;
    if (gc.CNB_SS_DPAI10 == 0.0 || !(sigma > rho)) return;
    const double KS = widen(0.008f) * sigma;
    const double r = rho / sigma;
    const double s = 1.0 / r - 1.0;
    double w0;
    if (gc.stokesSolidsSettling()) {
        w0 = s * gc.SS_STOKES_COEF;
    } else {
        const double X = 36.0 / (s * gc.SS_RUBEY_COEF);
        w0 = std::sqrt(gc.SS_GD * s) * (std::sqrt(widen(0.6666667f) + X) - std::sqrt(X));
    }
    flux = w0 * ss;
    if (lowest && ustar / w0 > widen(1.08f)) {
        const double tau = (ustar * ustar) / (gc.SS_GD * s);
        resusp = (w0 * KS) * ((((ustar * widen(0.14f)) * r) * (14.0 * tau - widen(0.9f))) / (w0 * tau) - 1.0);
    }
}

// The parameters of one call, copied out of the model record and the
// conditions once (y = SOLAR_RAD / FIS10_CHL per group).
struct Wq10Params {
    int nphy = 0, nzoo = 0;
    double dtca[kMaxGroups], dtcb[kMaxGroups], brta[kMaxGroups], brtb[kMaxGroups], btm[kMaxGroups], y[kMaxGroups],
        rtcl[kMaxGroups], prca[kMaxGroups], prcb[kMaxGroups], exr[kMaxGroups], wsc[kMaxGroups], doChl[kMaxGroups];
    double alze[kMaxGroups], btze[kMaxGroups], alzd[kMaxGroups], btzd[kMaxGroups], doZoo[kMaxGroups];
    double satRin, satTnt, satDo, ivl, zsc, excrete, egest, doRatio[4];
    ZooplanktonGain zooGain = ZooplanktonGain::Transfer;
    CycleRates P, N;
};

Wq10Params wq10Params(const ModelArrays& m, const GlobalConditions& gc, int nphy, int nzoo)
{
    Wq10Params p;
    p.nphy = nphy;
    p.nzoo = nzoo;
    p.P = {gc.PCYA_RIN10_FIX, gc.PCYB_RIN10_FIX, gc.PCYE_RIN10_FIX, gc.DCYA_RIN10_FIX, gc.DCYB_RIN10_FIX, {}, {}};
    p.N = {gc.PCYA_TNT10_FIX,
           gc.PCYB_TNT10_FIX,
           gc.PCYE_TNT10_FIX * widen(0.01f),
           gc.DCYA_TNT10_FIX,
           gc.DCYB_TNT10_FIX,
           {},
           {}};
    for (int g = 1; g <= nphy; ++g) {
        const int i = g - 1;
        p.dtca[i] = m.DTCA10_CHL(g);
        p.dtcb[i] = m.DTCB10_CHL(g);
        p.brta[i] = m.BRTA10_CHL(g);
        p.brtb[i] = m.BRTB10_CHL(g);
        p.btm[i] = m.BTM10_CHL(g);
        p.y[i] = gc.SOLAR_RAD / m.FIS10_CHL(g);
        p.rtcl[i] = m.RTCL10_CHL(g);
        p.prca[i] = m.PRCA10_CHL(g);
        p.prcb[i] = m.PRCB10_CHL(g);
        p.exr[i] = m.EXR10_CHL(g);
        p.wsc[i] = m.WSC10_CHL(g);
        p.doChl[i] = m.RAT_DOCHL10(g);
        p.P.rtpc[i] = m.RTPC_RIN10(g);
        p.N.rtpc[i] = m.RTPC_TNT10(g);
    }
    for (int q = 1; q <= nzoo; ++q) {
        const int i = q - 1;
        p.alze[i] = m.ALZE_ZPN10(q);
        p.btze[i] = m.BTZE_ZPN10(q);
        p.alzd[i] = m.ALZD_ZPN10(q);
        p.btzd[i] = m.BTZD_ZPN10(q);
        p.doZoo[i] = m.RAT_DOZP10(q);
        p.P.rtpz[i] = m.RTPZ_RIN10(q);
        p.N.rtpz[i] = m.RTPZ_TNT10(q);
    }
    p.satRin = gc.SAT_RIN_FIX10;
    p.satTnt = gc.SAT_TNT_FIX10;
    p.satDo = gc.SAT_DO_FIX10;
    p.ivl = gc.DIF_ZPN_IVL;
    p.zsc = gc.DIF_ZPN_ZSC;
    p.excrete = gc.ZPN10_EXCRETE;
    p.egest = gc.ZPN10_EGEST;
    std::copy(std::begin(gc.DO10_RATIOS), std::end(gc.DO10_RATIOS), p.doRatio);
    return p;
}

// What one wet node layer holds.
struct LayerState {
    double T, z, rin, tni, dox, rpo, rdo, tnpo, tndo;
    double chl[kMaxGroups], zpn[kMaxGroups];
};

// Its net volume rates (plankton groups; RIN10 .. DO10 in the order of the
// WQ10_NET_RATE columns) and the settling velocities times concentration
// of the phytoplankton groups.
struct LayerRates {
    double phy[kMaxGroups], zoo[kMaxGroups], net[7], settle[kMaxGroups];
};

// The processes of one wet node layer that draw on a pool that may run
// short: the growth of each phytoplankton group (taking inorganic
// phosphorus and nitrogen, making oxygen), and what uses oxygen: the
// respiration of each phytoplankton group, the excretion of each
// zooplankton group and the decomposition of the four organic pools.
enum ProcessColumn {
    kDecPop,
    kDecPon,
    kDecDop,
    kDecDon,
    kGrowth,
    kResp = kGrowth + kMaxGroups,
    kZooExcr = kResp + kMaxGroups,
    kProcesses = kZooExcr + kMaxGroups
};

struct LayerProcesses {
    double v[kProcesses];
};

// The biology, decomposition and oxygen balance of one wet node layer, and
// with `proc` its processes.
void layerRates(const Wq10Params& p, const LayerState& s, LayerRates& out, LayerProcesses* proc = nullptr)
{
    const double milli = widen(0.001f);
    const double T = s.T, dT = T - 20.0, z = s.z;
    PhytoTerms phy[kMaxGroups];
    ZooTerms zoo[kMaxGroups];
    // Phytoplankton (growth limited by light, temperature and nutrients).
    const double fNut = std::min(limitation(s.rin, p.satRin), limitation(s.tni, p.satTnt));
    double total = 0.0;
    for (int g = 0; g < p.nphy; ++g) {
        PhytoTerms& f = phy[g];
        const double C = s.chl[g];
        f.mort = std::exp(p.dtcb[g] * dT) * p.dtca[g] * C;
        f.resp = std::exp(p.brtb[g] * dT) * p.brta[g] * C;
        const double xT = T / p.btm[g];
        const double fT = xT * std::exp(1.0 - xT);
        const double y = p.y[g];
        const double a = std::exp(-(widen(0.0179f) * C / p.rtcl[g] + widen(0.1f)) * z);
        f.growth = a * fNut * std::exp(1.0 - a * y) * fT * fT * fT * y * (std::exp(p.prcb[g] * T) * p.prca[g]) * C;
        f.excr = p.exr[g] * f.growth;
        f.netprod = f.growth - f.resp;
        f.net = ((f.growth - f.resp) - f.mort) - f.excr;
        total += C;
        out.settle[g] = C * p.wsc[g];
    }
    // Zooplankton grazing with the Ivlev factor of the total.
    const double ivlev = 1.0 - std::exp((p.zsc - total) * p.ivl);
    for (int q = 0; q < p.nzoo; ++q) {
        ZooTerms& o = zoo[q];
        const double Z = s.zpn[q];
        o.mort = (std::exp(p.btzd[q] * dT) * p.alzd[q]) * Z;
        o.graze = ((std::exp(p.btze[q] * dT) * ivlev) * p.alze[q]) * Z;
        o.excr = p.excrete * o.graze;
        o.egest = o.graze * p.egest;
    }
    // Grazing moves chlorophyll from every phytoplankton group to every
    // zooplankton group.
    double transfer[kMaxGroups][kMaxGroups];
    for (int q = 0; q < p.nzoo; ++q)
        for (int g = 0; g < p.nphy; ++g) transfer[q][g] = zoo[q].graze / p.rtcl[g];
    for (int q = 0; q < p.nzoo; ++q) {
        double gain = 0.0;
        for (int g = 0; g < p.nphy; ++g) gain += transfer[q][g];
        out.zoo[q] = zooplanktonNet(p.zooGain, gain, zoo[q].graze, zoo[q].excr, zoo[q].egest, zoo[q].mort);
    }
    for (int g = 0; g < p.nphy; ++g) {
        double grazed = 0.0;
        for (int q = 0; q < p.nzoo; ++q) grazed += transfer[q][g];
        out.phy[g] = phy[g].net - grazed;
    }
    // Decomposition under the oxygen factor, and the oxygen balance.
    const double ox = limitation(s.dox, p.satDo);
    const NutrientCycle cp = nutrientCycle(p.P, s.rpo, s.rdo, dT, ox, phy, p.nphy, zoo, p.nzoo);
    const NutrientCycle cn = nutrientCycle(p.N, s.tnpo, s.tndo, dT, ox, phy, p.nphy, zoo, p.nzoo);
    const double oxPart = cp.decPart * p.doRatio[0] + cn.decPart * p.doRatio[2];
    const double oxDiss = cp.decDiss * p.doRatio[1] + cn.decDiss * p.doRatio[3];
    double doPhy = 0.0, doZoo = 0.0;
    for (int g = 0; g < p.nphy; ++g) doPhy += phy[g].netprod * milli * p.doChl[g];
    for (int q = 0; q < p.nzoo; ++q) doZoo += zoo[q].excr * milli * p.doZoo[q];
    out.net[0] = cp.inorganic();
    out.net[1] = cp.particulate();
    out.net[2] = cp.dissolved();
    out.net[3] = cn.inorganic();
    out.net[4] = cn.particulate();
    out.net[5] = cn.dissolved();
    out.net[6] = ((doPhy - doZoo) - oxPart) - oxDiss;
    if (!proc) return;
    std::fill(std::begin(proc->v), std::end(proc->v), 0.0);
    proc->v[kDecPop] = cp.decPart;
    proc->v[kDecPon] = cn.decPart;
    proc->v[kDecDop] = cp.decDiss;
    proc->v[kDecDon] = cn.decDiss;
    for (int g = 0; g < p.nphy; ++g) {
        proc->v[kGrowth + g] = phy[g].growth;
        proc->v[kResp + g] = phy[g].resp;
    }
    for (int q = 0; q < p.nzoo; ++q) proc->v[kZooExcr + q] = zoo[q].excr;
}

// What node n holds in layer k.
LayerState layerState(const ModelArrays& m, const Wq10Params& p, std::int32_t n, std::int32_t k)
{
    LayerState st{m.TEMPERATURE(n, k),
                  m.LAYER_BOT_DEPTH(n, k),
                  m.RIN10(n, k),
                  m.TNI10(n, k),
                  m.DO10(n, k),
                  m.RPO10(n, k),
                  m.RDO10(n, k),
                  m.TNPO10(n, k),
                  m.TNDO10(n, k),
                  {},
                  {}};
    for (int g = 0; g < p.nphy; ++g) st.chl[g] = m.CHL10(n, k, g + 1);
    for (int q = 0; q < p.nzoo; ++q) st.zpn[q] = m.ZPN10(n, k, q + 1);
    return st;
}

// The extents of every table and parameter the kinetics read or write.
void checkKineticsTables(const ModelArrays& m, const ListExtent& x, std::int32_t nnode, std::int32_t nlayer,
                         std::int32_t nphy, std::int32_t nzoo)
{
    if (x.maxLayer > nlayer) requireExtent(m.RIN10, "RIN10", 2, x.maxLayer);
    for (const Real2* a : {&m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10, &m.SS10, &m.RIN10_LOSS,
                           &m.RPO10_LOSS, &m.RDO10_LOSS, &m.TNI10_LOSS, &m.TNPO10_LOSS, &m.TNDO10_LOSS, &m.DO10_LOSS,
                           &m.SS10_LOSS, &m.TEMPERATURE, &m.CHLORINITY, &m.DENSITY, &m.LAYER_BOT_DEPTH})
        requireTable(*a, "detailed-model node table", nnode, nlayer);
    requireTable(m.WET_LAYER, "WET_LAYER", nnode, nlayer);
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", nnode);
    requireTable(m.USTAR, "USTAR", nnode);
    requireTable(m.WQ10_BED_WEIGHT, "WQ10_BED_WEIGHT", x.maxElem, 3);
    // The node tables hold every layer; the work tables one layer (the
    // settling tables two: the exchange and the flux out of the layer above).
    auto groupTable = [&](const solver::FArray<double, 3>& a, const char* name, std::int32_t layers,
                          std::int32_t groups) {
        requireExtent(a, name, 1, nnode);
        requireExtent(a, name, 2, layers);
        requireExtent(a, name, 3, groups);
    };
    groupTable(m.CHL10, "CHL10", nlayer, nphy);
    groupTable(m.CHL10_LOSS, "CHL10_LOSS", nlayer, nphy);
    groupTable(m.ZPN10, "ZPN10", nlayer, nzoo);
    groupTable(m.ZPN10_LOSS, "ZPN10_LOSS", nlayer, nzoo);
    groupTable(m.PHY_RATE, "PHY_RATE", 1, nphy);
    groupTable(m.PHY_SETTLE_DIV, "PHY_SETTLE_DIV", 2, nphy);
    groupTable(m.ZOO_NET_RATE, "ZOO_NET_RATE", 1, nzoo);
    groupTable(m.WQ10_NET_RATE, "WQ10_NET_RATE", 1, 7);
    groupTable(m.WQ10_SETTLE_DIV, "WQ10_SETTLE_DIV", 2, 3);
    requireExtent(m.WQ10_BED_TERMS, "WQ10_BED_TERMS", 1, nnode);
    for (const solver::FArray<double, 1>* a :
         {&m.PRCA10_CHL, &m.PRCB10_CHL, &m.DTCA10_CHL, &m.DTCB10_CHL, &m.BRTA10_CHL, &m.BRTB10_CHL, &m.BTM10_CHL,
          &m.FIS10_CHL, &m.WSC10_CHL, &m.EXR10_CHL, &m.RTCL10_CHL, &m.RTPC_RIN10, &m.RTPC_TNT10, &m.RAT_DOCHL10})
        requireTable(*a, "phytoplankton parameter", nphy);
    for (const solver::FArray<double, 1>* a :
         {&m.ALZE_ZPN10, &m.BTZE_ZPN10, &m.ALZD_ZPN10, &m.BTZD_ZPN10, &m.RTPZ_RIN10, &m.RTPZ_TNT10, &m.RAT_DOZP10})
        requireTable(*a, "zooplankton parameter", nzoo);
    for (const solver::FArray<double, 1>* a :
         {&m.WSCD_RIN10, &m.BRG_RIN10, &m.SPO_RIN10, &m.WSCD_TNT10, &m.BRG_TNT10, &m.SPO_TNT10})
        requireTable(*a, "detailed-model node parameter", nnode);
}

// The resuspension of the solids at the lowest layer of every node where it
// is wet, before any layer's terms: the bed terms it feeds are added to the
// loss arrays first.
void lowestLayerResuspension(ModelArrays& m, const GlobalConditions& gc, std::int32_t nnode, std::int32_t nlayer)
{
    for (std::int32_t n = 1; n <= nnode; ++n) {
        const std::int32_t nl = std::min(m.NODE_NLAYER(n), nlayer);
        m.WQ10_BED_TERMS(n, kResuspSs) = 0.0;
        if (nl < 1 || m.WET_LAYER(n, nl) != 1) continue;
        double flux = 0.0;
        suspendedSolids(gc, m.DENSITY(n, nl), m.SS10(n, nl), m.USTAR(n), true, flux, m.WQ10_BED_TERMS(n, kResuspSs));
    }
}

// The rates of every wet node of layer k and its settling exchange: what
// settles out of the node layer, plus what settles out of the layer above
// (kept from the call for layer k - 1 in layer slot 2 of the settling
// tables); 0 at a layer the node does not have. The work tables hold the
// layer in layer slot 1.
void nodeLayerRates(ModelArrays& m, const GlobalConditions& gc, const Wq10Params& p, std::int32_t nnode,
                    std::int32_t nlayer, std::int32_t k)
{
    const std::int32_t nphy = p.nphy, nzoo = p.nzoo;
    const double *T = &m.TEMPERATURE(1, k), *Z = &m.LAYER_BOT_DEPTH(1, k), *RIN = &m.RIN10(1, k), *TNI = &m.TNI10(1, k),
                 *DOX = &m.DO10(1, k), *RPO = &m.RPO10(1, k), *RDO = &m.RDO10(1, k), *TNPO = &m.TNPO10(1, k),
                 *TNDO = &m.TNDO10(1, k), *RHO = &m.DENSITY(1, k), *SS = &m.SS10(1, k);
    const std::int32_t* wetK = &m.WET_LAYER(1, k);
    const double *chl[kMaxGroups], *zpn[kMaxGroups];
    double *phyRate[kMaxGroups], *zooRate[kMaxGroups], *net[7], *div[kMaxGroups + 3], *above[kMaxGroups + 3];
    for (std::int32_t g = 1; g <= nphy; ++g) {
        chl[g - 1] = &m.CHL10(1, k, g);
        phyRate[g - 1] = &m.PHY_RATE(1, 1, g);
        div[g - 1] = &m.PHY_SETTLE_DIV(1, 1, g);
        above[g - 1] = &m.PHY_SETTLE_DIV(1, 2, g);
    }
    for (std::int32_t q = 1; q <= nzoo; ++q) {
        zpn[q - 1] = &m.ZPN10(1, k, q);
        zooRate[q - 1] = &m.ZOO_NET_RATE(1, 1, q);
    }
    for (int c = kRin; c <= kDo; ++c) net[c - 1] = &m.WQ10_NET_RATE(1, 1, c);
    for (int c = kSettlePo; c <= kSettleSs; ++c) {
        div[kMaxGroups + c - 1] = &m.WQ10_SETTLE_DIV(1, 1, c);
        above[kMaxGroups + c - 1] = &m.WQ10_SETTLE_DIV(1, 2, c);
    }
    const double *wscdP = m.WSCD_RIN10.data(), *wscdN = m.WSCD_TNT10.data(), *ustar = m.USTAR.data();
    const std::int32_t* nodeLayers = m.NODE_NLAYER.data();
    auto exchange = [&](int c, std::int32_t i, std::int32_t nl, double f) {
        if (k > nl) {
            div[c][i] = 0.0;
        } else {
            double d = -f;
            if (k >= 2) d += above[c][i];
            div[c][i] = d;
        }
        above[c][i] = f;
    };
    for (std::int32_t i = 0; i < nnode; ++i) {
        const std::int32_t nl = std::min(nodeLayers[i], nlayer);
        LayerRates r = {};
        double settle[kMaxGroups + 3] = {};
        if (k <= nl && wetK[i] == 1) {
            LayerState st{T[i], Z[i], RIN[i], TNI[i], DOX[i], RPO[i], RDO[i], TNPO[i], TNDO[i], {}, {}};
            for (int g = 0; g < nphy; ++g) st.chl[g] = chl[g][i];
            for (int q = 0; q < nzoo; ++q) st.zpn[q] = zpn[q][i];
            layerRates(p, st, r);
            std::copy(r.settle, r.settle + nphy, settle);
            // Settling of the particulate organic pools and the solids (the
            // resuspension is the lowest layer's, formed before).
            settle[kMaxGroups] = wscdP[i] * st.rpo;
            settle[kMaxGroups + 1] = wscdN[i] * st.tnpo;
            double unused = 0.0;
            suspendedSolids(gc, RHO[i], SS[i], ustar[i], false, settle[kMaxGroups + 2], unused);
        }
        for (int g = 0; g < nphy; ++g) phyRate[g][i] = r.phy[g];
        for (int q = 0; q < nzoo; ++q) zooRate[q][i] = r.zoo[q];
        for (int c = 0; c < 7; ++c) net[c][i] = r.net[c];
        for (int g = 0; g < nphy; ++g) exchange(g, i, nl, settle[g]);
        for (int c = kMaxGroups; c < kMaxGroups + 3; ++c) exchange(c, i, nl, settle[c]);
    }
}

// Bed release and what the resuspended solids carry, and reaeration, per node.
void bedAndSurfaceTerms(ModelArrays& m, const GlobalConditions& gc, std::int32_t nnode, std::int32_t nlayer)
{
    for (std::int32_t n = 1; n <= nnode; ++n) {
        const std::int32_t nl = std::min(m.NODE_NLAYER(n), nlayer);
        const double ssResusp = m.WQ10_BED_TERMS(n, kResuspSs);
        // Bed release and what the resuspended solids carry, at a wet
        // lowest layer; reaeration of a wet surface layer.
        const bool bedWet = nl >= 1 && m.WET_LAYER(n, nl) == 1;
        if (bedWet) {
            const double Tb = m.TEMPERATURE(n, nl);
            m.WQ10_BED_TERMS(n, kBedPi) = std::exp(gc.BRGBT_RIN10_FIX * Tb) * m.BRG_RIN10(n);
            m.WQ10_BED_TERMS(n, kBedNi) = std::exp(gc.BRGBT_TNT10_FIX * Tb) * m.BRG_TNT10(n);
            m.WQ10_BED_TERMS(n, kResuspPo) = m.SPO_RIN10(n) * ssResusp;
            m.WQ10_BED_TERMS(n, kResuspNo) = ssResusp * m.SPO_TNT10(n);
        } else {
            for (int c : {kBedPi, kBedNi, kResuspPo, kResuspNo, kResuspSs}) m.WQ10_BED_TERMS(n, c) = 0.0;
        }
        m.WQ10_BED_TERMS(n, kReaeration) =
            nlayer >= 1 && m.WET_LAYER(n, 1) == 1
                ? (DO_SATURATION(m.TEMPERATURE(n, 1), m.CHLORINITY(n, 1)) - m.DO10(n, 1)) * gc.PADM_DO
                : 0.0;
    }
}

// The bed and surface terms of every listed triangle into the loss arrays.
void bedSurfaceIntegrals(ModelArrays& m, std::int32_t nact)
{
    const ScaledTable<3>& MA = m.ELEM_MATRIX;
    const solver::FArray<double, 3>& MV = m.LAYER_ELEM_MASS;
    auto bed = [&](int c) { return [&m, c](std::int32_t n) { return m.WQ10_BED_TERMS(n, c); }; };
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        if (kb < 1) continue;
        for (int r = 1; r <= 3; ++r) {
            const std::int32_t n = cn.n[r - 1];
            m.RIN10_LOSS(n, kb) -= massRowOf(MA, e, r, cn, bed(kBedPi));
            m.TNI10_LOSS(n, kb) -= massRowOf(MA, e, r, cn, bed(kBedNi));
            m.RPO10_LOSS(n, kb) -= massRowOf(MA, e, r, cn, bed(kResuspPo));
            m.TNPO10_LOSS(n, kb) -= massRowOf(MA, e, r, cn, bed(kResuspNo));
            m.SS10_LOSS(n, kb) -= massRowOf(MA, e, r, cn, bed(kResuspSs));
            m.DO10_LOSS(n, 1) -= layerRowOf(MV, i, r, 1, cn, bed(kReaeration));
            m.DO10_LOSS(n, kb) += m.WQ10_BED_WEIGHT(e, r);
        }
    }
}

// The volume and area terms of every listed triangle in layer k (the work
// tables' layer slot 1) into the loss arrays: each entry still collects the
// triangles in list order, and a layer's columns stay in cache.
void volumeAreaIntegrals(ModelArrays& m, std::int32_t nact, std::int32_t nphy, std::int32_t nzoo, std::int32_t k)
{
    const ScaledTable<3>& MA = m.ELEM_MATRIX;
    const solver::FArray<double, 3>& MV = m.LAYER_ELEM_MASS;
    Real2* const netLoss[] = {&m.RIN10_LOSS,  &m.RPO10_LOSS,  &m.RDO10_LOSS, &m.TNI10_LOSS,
                              &m.TNPO10_LOSS, &m.TNDO10_LOSS, &m.DO10_LOSS};
    const std::int64_t mv1 = MV.extent(1), ln1 = m.ELEM_LIST_NODES.extent(1);
    const std::int32_t *list = m.ELEM_LIST.data(), *layers = m.ACTIVE_ELEM_NLAYER.data(),
                       *listNodes = m.ELEM_LIST_NODES.data();
    {
        const double *phyRate[kMaxGroups], *phyDiv[kMaxGroups], *zooRate[kMaxGroups], *net[7], *div[3];
        double *phyLoss[kMaxGroups], *zooLoss[kMaxGroups], *netLossK[7], *divLoss[3];
        for (std::int32_t g = 1; g <= nphy; ++g) {
            phyRate[g - 1] = &m.PHY_RATE(1, 1, g);
            phyDiv[g - 1] = &m.PHY_SETTLE_DIV(1, 1, g);
            phyLoss[g - 1] = &m.CHL10_LOSS(1, k, g);
        }
        for (std::int32_t q = 1; q <= nzoo; ++q) {
            zooRate[q - 1] = &m.ZOO_NET_RATE(1, 1, q);
            zooLoss[q - 1] = &m.ZPN10_LOSS(1, k, q);
        }
        for (int c = kRin; c <= kDo; ++c) {
            net[c - 1] = &m.WQ10_NET_RATE(1, 1, c);
            netLossK[c - 1] = &(*netLoss[c - 1])(1, k);
        }
        Real2* const settling[] = {&m.RPO10_LOSS, &m.TNPO10_LOSS, &m.SS10_LOSS};
        for (int c = kSettlePo; c <= kSettleSs; ++c) {
            div[c - 1] = &m.WQ10_SETTLE_DIV(1, 1, c);
            divLoss[c - 1] = &(*settling[c - 1])(1, k);
        }
        const double *ma = MA.measure(), *mv = &MV(1, 1, k);
        for (std::int32_t i = 0; i < nact; ++i) {
            if (layers[i] < k) continue;
            const Corners cn{{listNodes[i], listNodes[i + ln1], listNodes[i + 2 * ln1]}};
            const std::int64_t e = list[i] - 1;
            Matrix3 area, vol;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    area.a[r][c] = ma[e] * MA.constant(r + 3 * c);
                    vol.a[r][c] = mv[i + (symmetricSlot(r + 1, c + 1) - 1) * mv1];
                }
            double v[3], a[3];
            for (int g = 0; g < nphy; ++g) {
                vol.rows(phyRate[g], cn, v);
                area.rows(phyDiv[g], cn, a);
                double* loss = phyLoss[g];
                for (int r = 0; r < 3; ++r) loss[cn.n[r] - 1] = (loss[cn.n[r] - 1] - v[r]) - a[r];
            }
            for (int q = 0; q < nzoo; ++q) {
                vol.rows(zooRate[q], cn, v);
                subtract(zooLoss[q], cn, v);
            }
            for (int c = 0; c < 7; ++c) {
                vol.rows(net[c], cn, v);
                subtract(netLossK[c], cn, v);
            }
            for (int c = 0; c < 3; ++c) {
                area.rows(div[c], cn, a);
                subtract(divLoss[c], cn, a);
            }
        }
    }
}

// A node layer of layer k where a pool may run short: its processes and
// its bed oxygen demand summed over the listed triangles as the assembly
// adds them.
struct DetailedDraws {
    std::int32_t n, k;
    double a[kProcesses] = {};
    double bedOxygen = 0.0;
};

// What the cuts of growth (share g kept) and of the oxygen users (share o
// kept) change at a node layer, per unit of each process (Wq10Params'
// ratios; 0.001 in single precision turns plankton into nutrient and
// oxygen).
struct DrawSums {
    double uptakeP = 0.0, uptakeN = 0.0, oxygenMade = 0.0; // by the growth
    double inputP = 0.0, inputN = 0.0, oxygenUsed = 0.0;   // by the oxygen users
};

// The oxygen users are the processes whose oxygen ratio is positive; the
// others keep their rates whatever the oxygen.
inline double user(double ratio) { return ratio > 0.0 ? 1.0 : 0.0; }

DrawSums drawSums(const Wq10Params& p, const DetailedDraws& d)
{
    const double milli = widen(0.001f);
    DrawSums s;
    for (int g = 0; g < p.nphy; ++g) {
        const double grown = d.a[kGrowth + g] * milli, respired = user(p.doChl[g]) * d.a[kResp + g] * milli;
        s.uptakeP += grown / p.P.rtpc[g];
        s.uptakeN += grown / p.N.rtpc[g];
        s.oxygenMade += grown * p.doChl[g];
        s.inputP += respired / p.P.rtpc[g];
        s.inputN += respired / p.N.rtpc[g];
        s.oxygenUsed += respired * p.doChl[g];
    }
    for (int q = 0; q < p.nzoo; ++q) {
        const double excreted = user(p.doZoo[q]) * d.a[kZooExcr + q] * milli;
        s.inputP += excreted / p.P.rtpz[q];
        s.inputN += excreted / p.N.rtpz[q];
        s.oxygenUsed += excreted * p.doZoo[q];
    }
    const double pop = user(p.doRatio[0]) * d.a[kDecPop], dop = user(p.doRatio[1]) * d.a[kDecDop],
                 pon = user(p.doRatio[2]) * d.a[kDecPon], don = user(p.doRatio[3]) * d.a[kDecDon];
    s.inputP += pop + dop;
    s.inputN += pon + don;
    s.oxygenUsed += pop * p.doRatio[0] + dop * p.doRatio[1] + pon * p.doRatio[2] + don * p.doRatio[3] + d.bedOxygen;
    return s;
}

// The shares of growth and of the oxygen users kept at a node layer whose
// update would leave leftP, leftN, leftO (factor f) with every term: the
// largest with no pool below 0. Growth draws on both nutrients and makes
// oxygen; the oxygen users return nutrients: cutting one tightens the
// other, so the two are taken in turn from 1 down, the growth's last (the
// nutrients hold exactly; oxygen may keep a shortfall of the last turn's
// growth cut, which the update's floor takes).
std::pair<double, double> keptShares(const DrawSums& s, double leftP, double leftN, double leftO, double f)
{
    double g = 1.0, o = 1.0;
    for (int turn = 0; turn < 4; ++turn) {
        const double o0 = o, g0 = g;
        o = keptShare(leftO + f * (1.0 - g) * s.oxygenMade, f, s.oxygenUsed);
        g = std::min(keptShare(leftP - f * (1.0 - o) * s.inputP, f, s.uptakeP),
                     keptShare(leftN - f * (1.0 - o) * s.inputN, f, s.uptakeN));
        if (o == o0 && g == g0) break;
    }
    return {g, o};
}

// Where the update of the step would take inorganic phosphorus or nitrogen,
// or oxygen, below 0 at a node layer of layer k that it changes (the loss
// arrays of the layer are complete), the growth of every phytoplankton
// group is cut to what the inorganic pools hold, with the excretion and the
// oxygen it makes, and the oxygen users (respiration, zooplankton
// excretion, decomposition, the bed) to what the oxygen holds, with the
// nutrients they return. Elsewhere every term stays as formed.
void limitLayerToPools(ModelArrays& m, const Wq10Params& p, std::int32_t nact, std::int32_t nnode, std::int32_t nlayer,
                       std::int32_t k)
{
    thread_local ShortLayers<DetailedDraws> short_;
    short_.reset(nnode, k);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        if (!updated(m, n, k, nlayer)) continue;
        const double f = m.NODE_DT_VOLUME(n, k);
        if (afterUpdate(m.RIN10(n, k), m.RIN10_LOSS(n, k), m.RIN10_GAIN(n, k), f) < 0.0 ||
            afterUpdate(m.TNI10(n, k), m.TNI10_LOSS(n, k), m.TNI10_GAIN(n, k), f) < 0.0 ||
            afterUpdate(m.DO10(n, k), m.DO10_LOSS(n, k), f) < 0.0)
            short_.mark(n, k);
    }
    if (short_.empty()) return;

    // The processes of the corners of the triangles around them, and their
    // integrals over the triangles' layer k.
    thread_local std::vector<LayerProcesses> proc;
    thread_local std::vector<char> formed;
    proc.resize(static_cast<std::size_t>(nnode));
    formed.assign(static_cast<std::size_t>(nnode), 0);
    auto processes = [&](std::int32_t n) -> const LayerProcesses& {
        LayerProcesses& out = proc[static_cast<std::size_t>(n - 1)];
        if (!formed[static_cast<std::size_t>(n - 1)]) {
            formed[static_cast<std::size_t>(n - 1)] = 1;
            std::fill(std::begin(out.v), std::end(out.v), 0.0);
            if (k <= std::min(m.NODE_NLAYER(n), nlayer) && m.WET_LAYER(n, k) == 1) {
                LayerRates unused = {};
                layerRates(p, layerState(m, p, n, k), unused, &out);
            }
        }
        return out;
    };
    const solver::FArray<double, 3>& MV = m.LAYER_ELEM_MASS;
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t kb = m.ACTIVE_ELEM_NLAYER(i);
        if (kb < k) continue;
        const Corners cn = corners(m, i);
        DetailedDraws* at[3] = {short_.at(cn.n[0], k), short_.at(cn.n[1], k), short_.at(cn.n[2], k)};
        if (!at[0] && !at[1] && !at[2]) continue;
        const LayerProcesses* c[3] = {&processes(cn.n[0]), &processes(cn.n[1]), &processes(cn.n[2])};
        for (int r = 1; r <= 3; ++r) {
            DetailedDraws* d = at[r - 1];
            if (!d) continue;
            for (int j = 0; j < kProcesses; ++j) {
                d->a[j] += layerRowOf(MV, i, r, k, cn, [&](std::int32_t n) {
                    return c[n == cn.n[0] ? 0 : n == cn.n[1] ? 1 : 2]->v[j];
                });
            }
            if (kb == k) d->bedOxygen += m.WQ10_BED_WEIGHT(m.ELEM_LIST(i), r);
        }
    }

    const double milli = widen(0.001f);
    for (const DetailedDraws& d : short_.entries()) {
        const std::int32_t n = d.n;
        const double f = m.NODE_DT_VOLUME(n, k);
        const DrawSums s = drawSums(p, d);
        const auto [kept, keptO] = keptShares(s, afterUpdate(m.RIN10(n, k), m.RIN10_LOSS(n, k), m.RIN10_GAIN(n, k), f),
                                              afterUpdate(m.TNI10(n, k), m.TNI10_LOSS(n, k), m.TNI10_GAIN(n, k), f),
                                              afterUpdate(m.DO10(n, k), m.DO10_LOSS(n, k), f), f);
        const double g = 1.0 - kept, o = 1.0 - keptO;
        if (g == 0.0 && o == 0.0) continue;
        // Growth (less the share it excretes) and respiration of the
        // phytoplankton; the excretion of the zooplankton.
        double excretedP = 0.0, excretedN = 0.0;
        for (int j = 0; j < p.nphy; ++j) {
            const double grown = d.a[kGrowth + j];
            m.CHL10_LOSS(n, k, j + 1) += g * grown * (1.0 - p.exr[j]) - o * user(p.doChl[j]) * d.a[kResp + j];
            excretedP += p.exr[j] * grown * milli / p.P.rtpc[j];
            excretedN += p.exr[j] * grown * milli / p.N.rtpc[j];
        }
        for (int q = 0; q < p.nzoo; ++q) m.ZPN10_LOSS(n, k, q + 1) -= o * user(p.doZoo[q]) * d.a[kZooExcr + q];
        // The pools: uptake and return of the inorganic ones, the organic
        // ones' decomposition, the excretion into the dissolved ones.
        const double pop = o * user(p.doRatio[0]) * d.a[kDecPop], dop = o * user(p.doRatio[1]) * d.a[kDecDop],
                     pon = o * user(p.doRatio[2]) * d.a[kDecPon], don = o * user(p.doRatio[3]) * d.a[kDecDon];
        m.RIN10_LOSS(n, k) += o * s.inputP - g * s.uptakeP;
        m.TNI10_LOSS(n, k) += o * s.inputN - g * s.uptakeN;
        m.RPO10_LOSS(n, k) -= (1.0 + p.P.surplus) * pop;
        m.TNPO10_LOSS(n, k) -= (1.0 + p.N.surplus) * pon;
        m.RDO10_LOSS(n, k) += g * excretedP + (p.P.surplus * pop - dop);
        m.TNDO10_LOSS(n, k) += g * excretedN + (p.N.surplus * pon - don);
        m.DO10_LOSS(n, k) += g * s.oxygenMade - o * s.oxygenUsed;
    }
}

} // namespace

void WQ10_KINETICS(ModelArrays& m, const GlobalConditions& gc, ZooplanktonGain zooGain)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.RIN10.extent(1));
    const std::int32_t nlayer = static_cast<std::int32_t>(m.RIN10.extent(2));
    const ListExtent x = checkList(m, nnode, static_cast<std::int32_t>(m.WQ10_BED_WEIGHT.extent(1)));
    const std::int32_t nact = m.LAYER_NELEM(1);
    const std::int32_t nphy = groupCount(m.CHL10, "CHL10"), nzoo = groupCount(m.ZPN10, "ZPN10");
    checkKineticsTables(m, x, nnode, nlayer, nphy, nzoo);

    // Loads of the inflow points (none for oxygen and the plankton).
    inflowLoads(m, gc,
                {{&m.INFLOW_PI10, &m.RIN10, &m.RIN10_GAIN},
                 {&m.INFLOW_PPO10, &m.RPO10, &m.RPO10_GAIN},
                 {&m.INFLOW_PDO10, &m.RDO10, &m.RDO10_GAIN},
                 {&m.INFLOW_TNI10, &m.TNI10, &m.TNI10_GAIN},
                 {&m.INFLOW_TNPO10, &m.TNPO10, &m.TNPO10_GAIN},
                 {&m.INFLOW_TNDO10, &m.TNDO10, &m.TNDO10_GAIN},
                 {&m.INFLOW_SS10, &m.SS10, &m.SS10_GAIN}},
                false);

    // Node terms: the bed and surface terms per node first; then, layer by
    // layer, biology, decomposition, settling, net rates and settling
    // exchange into the one-layer work tables (layers a node does not have
    // hold 0), each layer integrated before the next is formed.
    Wq10Params p = wq10Params(m, gc, nphy, nzoo);
    p.zooGain = zooGain;
    lowestLayerResuspension(m, gc, nnode, nlayer);
    bedAndSurfaceTerms(m, gc, nnode, nlayer);

    // Element integrals into the loss arrays: first the bed and surface
    // terms of every listed triangle, then layer by layer from the surface
    // down the node terms of the layer and their volume and area terms (no
    // listed triangle reaches below x.maxLayer, so no layer there is read).
    bedSurfaceIntegrals(m, nact);
    // Each layer's withdrawals within what its pools hold, once its loss
    // arrays are complete.
    requireVolumes(m, nnode, nlayer);
    for (std::int32_t k = 1; k <= x.maxLayer; ++k) {
        nodeLayerRates(m, gc, p, nnode, nlayer, k);
        volumeAreaIntegrals(m, nact, nphy, nzoo, k);
        limitLayerToPools(m, p, nact, nnode, nlayer, k);
    }
}

} // namespace layerflow
