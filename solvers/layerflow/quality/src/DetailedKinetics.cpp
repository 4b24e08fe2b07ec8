#include "ElementRows.h"

#include "layerflow/core/Constants.h"

#include <algorithm>
#include <cmath>
#include <string>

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
    double graze = 0, mort = 0, excr = 0, egest = 0, loss = 0;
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
    const solver::FArray<double, 1>& rtpc;
    const solver::FArray<double, 1>& rtpz;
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
        const double r = p.rtpc(g + 1);
        c.grow += (phy[g].growth * milli) / r;
        c.resp += (phy[g].resp * milli) / r;
        c.mort += (phy[g].mort * milli) / r;
        c.excr += (phy[g].excr * milli) / r;
    }
    for (int z = 0; z < nzoo; ++z) {
        const double r = p.rtpz(z + 1);
        c.zexc += (zoo[z].excr * milli) / r;
        c.zdet += ((zoo[z].egest + zoo[z].mort) * milli) / r;
    }
    return c;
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
    if (gc.DIF_SS_FORM == 1) {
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

} // namespace

void WQ10_KINETICS(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nnode = static_cast<std::int32_t>(m.RIN10.extent(1));
    const std::int32_t nlayer = static_cast<std::int32_t>(m.RIN10.extent(2));
    const ListExtent x = checkList(m, nnode, static_cast<std::int32_t>(m.WQ10_BED_WEIGHT.extent(1)));
    const std::int32_t nact = m.LAYER_NELEM(1);
    const std::int32_t nphy = groupCount(m.CHL10, "CHL10"), nzoo = groupCount(m.ZPN10, "ZPN10");
    if (x.maxLayer > nlayer) requireExtent(m.RIN10, "RIN10", 2, x.maxLayer);
    for (const Real2* a : {&m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10, &m.SS10, &m.RIN10_LOSS,
                           &m.RPO10_LOSS, &m.RDO10_LOSS, &m.TNI10_LOSS, &m.TNPO10_LOSS, &m.TNDO10_LOSS, &m.DO10_LOSS,
                           &m.SS10_LOSS, &m.TEMPERATURE, &m.CHLORINITY, &m.DENSITY, &m.LAYER_BOT_DEPTH})
        requireTable(*a, "detailed-model node table", nnode, nlayer);
    requireTable(m.WET_LAYER, "WET_LAYER", nnode, nlayer);
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", nnode);
    requireTable(m.USTAR, "USTAR", nnode);
    requireTable(m.WQ10_BED_WEIGHT, "WQ10_BED_WEIGHT", x.maxElem, 3);
    for (const solver::FArray<double, 3>* a : {&m.CHL10, &m.CHL10_LOSS, &m.PHY_RATE, &m.PHY_SETTLE_DIV}) {
        requireTable(*a, "phytoplankton table", nnode, nphy);
        requireExtent(*a, "phytoplankton table", 2, nlayer);
    }
    for (const solver::FArray<double, 3>* a : {&m.ZPN10, &m.ZPN10_LOSS, &m.ZOO_NET_RATE}) {
        requireTable(*a, "zooplankton table", nnode, nzoo);
        requireExtent(*a, "zooplankton table", 2, nlayer);
    }
    requireExtent(m.WQ10_NET_RATE, "WQ10_NET_RATE", 1, nnode);
    requireExtent(m.WQ10_NET_RATE, "WQ10_NET_RATE", 2, nlayer);
    requireExtent(m.WQ10_SETTLE_DIV, "WQ10_SETTLE_DIV", 1, nnode);
    requireExtent(m.WQ10_SETTLE_DIV, "WQ10_SETTLE_DIV", 2, nlayer);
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

    // 1. Loads of the inflow points (none for oxygen and the plankton).
    inflowLoads(m, gc,
                {{&m.INFLOW_PI10, &m.RIN10, &m.RIN10_GAIN},
                 {&m.INFLOW_PPO10, &m.RPO10, &m.RPO10_GAIN},
                 {&m.INFLOW_PDO10, &m.RDO10, &m.RDO10_GAIN},
                 {&m.INFLOW_TNI10, &m.TNI10, &m.TNI10_GAIN},
                 {&m.INFLOW_TNPO10, &m.TNPO10, &m.TNPO10_GAIN},
                 {&m.INFLOW_TNDO10, &m.TNDO10, &m.TNDO10_GAIN},
                 {&m.INFLOW_SS10, &m.SS10, &m.SS10_GAIN}},
                false);

    // 2-8. Node terms: biology, decomposition, settling, bed and surface
    // terms, net rates and settling exchange, column by column. Every
    // kept entry is rewritten; layers a node does not have hold 0.
    const double milli = widen(0.001f);
    const CycleRates P{gc.PCYA_RIN10_FIX, gc.PCYB_RIN10_FIX, gc.PCYE_RIN10_FIX, gc.DCYA_RIN10_FIX,
                       gc.DCYB_RIN10_FIX, m.RTPC_RIN10,      m.RTPZ_RIN10};
    const CycleRates N{gc.PCYA_TNT10_FIX, gc.PCYB_TNT10_FIX, gc.PCYE_TNT10_FIX * widen(0.01f),
                       gc.DCYA_TNT10_FIX, gc.DCYB_TNT10_FIX, m.RTPC_TNT10,
                       m.RTPZ_TNT10};
    const double* doRatio = gc.DO10_RATIOS;
    PhytoTerms phy[kMaxGroups];
    ZooTerms zoo[kMaxGroups];
    double settlePrev[kMaxGroups + 3];
    for (std::int32_t n = 1; n <= nnode; ++n) {
        const std::int32_t nl = std::min(m.NODE_NLAYER(n), nlayer);
        double& ssResusp = m.WQ10_BED_TERMS(n, kResuspSs);
        ssResusp = 0.0;
        std::fill(std::begin(settlePrev), std::end(settlePrev), 0.0);
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            const bool present = k <= nl;
            const bool wet = present && m.WET_LAYER(n, k) == 1;
            std::fill(std::begin(phy), std::end(phy), PhytoTerms{});
            std::fill(std::begin(zoo), std::end(zoo), ZooTerms{});
            double settle[kMaxGroups + 3] = {};
            NutrientCycle cycP, cycN;
            double netDo = 0.0;
            if (wet) {
                const double T = m.TEMPERATURE(n, k), dT = T - 20.0, z = m.LAYER_BOT_DEPTH(n, k);
                // Phytoplankton (growth limited by light, temperature and nutrients).
                const double fNut =
                    std::min(limitation(m.RIN10(n, k), gc.SAT_RIN_FIX10), limitation(m.TNI10(n, k), gc.SAT_TNT_FIX10));
                double total = 0.0;
                for (std::int32_t g = 1; g <= nphy; ++g) {
                    PhytoTerms& p = phy[g - 1];
                    const double C = m.CHL10(n, k, g);
                    p.mort = std::exp(m.DTCB10_CHL(g) * dT) * m.DTCA10_CHL(g) * C;
                    p.resp = std::exp(m.BRTB10_CHL(g) * dT) * m.BRTA10_CHL(g) * C;
                    const double xT = T / m.BTM10_CHL(g);
                    const double fT = xT * std::exp(1.0 - xT);
                    const double y = gc.SOLAR_RAD / m.FIS10_CHL(g);
                    const double a = std::exp(-(widen(0.0179f) * C / m.RTCL10_CHL(g) + widen(0.1f)) * z);
                    p.growth = a * fNut * std::exp(1.0 - a * y) * fT * fT * fT * y *
                               (std::exp(m.PRCB10_CHL(g) * T) * m.PRCA10_CHL(g)) * C;
                    p.excr = m.EXR10_CHL(g) * p.growth;
                    p.netprod = p.growth - p.resp;
                    p.net = ((p.growth - p.resp) - p.mort) - p.excr;
                    total += C;
                    settle[g - 1] = C * m.WSC10_CHL(g);
                }
                // Zooplankton grazing with the Ivlev factor of the total.
                const double ivlev = 1.0 - std::exp((gc.DIF_ZPN_ZSC - total) * gc.DIF_ZPN_IVL);
                for (std::int32_t q = 1; q <= nzoo; ++q) {
                    ZooTerms& o = zoo[q - 1];
                    const double Z = m.ZPN10(n, k, q);
                    o.mort = (std::exp(m.BTZD_ZPN10(q) * dT) * m.ALZD_ZPN10(q)) * Z;
                    o.graze = ((std::exp(m.BTZE_ZPN10(q) * dT) * ivlev) * m.ALZE_ZPN10(q)) * Z;
                    o.excr = gc.ZPN10_EXCRETE * o.graze;
                    o.egest = o.graze * gc.ZPN10_EGEST;
                    o.loss = (o.excr + o.egest) + o.mort;
                }
                // Grazing moves chlorophyll from every phytoplankton group to
                // every zooplankton group.
                for (std::int32_t q = 1; q <= nzoo; ++q) {
                    double gain = 0.0;
                    for (std::int32_t g = 1; g <= nphy; ++g) gain += zoo[q - 1].graze / m.RTCL10_CHL(g);
                    m.ZOO_NET_RATE(n, k, q) = gain - zoo[q - 1].loss;
                }
                for (std::int32_t g = 1; g <= nphy; ++g) {
                    double grazed = 0.0;
                    for (std::int32_t q = 1; q <= nzoo; ++q) grazed += zoo[q - 1].graze / m.RTCL10_CHL(g);
                    m.PHY_RATE(n, k, g) = phy[g - 1].net - grazed;
                }
                // Decomposition under the oxygen factor, and the oxygen balance.
                const double ox = limitation(m.DO10(n, k), gc.SAT_DO_FIX10);
                cycP = nutrientCycle(P, m.RPO10(n, k), m.RDO10(n, k), dT, ox, phy, nphy, zoo, nzoo);
                cycN = nutrientCycle(N, m.TNPO10(n, k), m.TNDO10(n, k), dT, ox, phy, nphy, zoo, nzoo);
                const double oxPart = cycP.decPart * doRatio[0] + cycN.decPart * doRatio[2];
                const double oxDiss = cycP.decDiss * doRatio[1] + cycN.decDiss * doRatio[3];
                double doPhy = 0.0, doZoo = 0.0;
                for (std::int32_t g = 1; g <= nphy; ++g) doPhy += phy[g - 1].netprod * milli * m.RAT_DOCHL10(g);
                for (std::int32_t q = 1; q <= nzoo; ++q) doZoo += zoo[q - 1].excr * milli * m.RAT_DOZP10(q);
                netDo = ((doPhy - doZoo) - oxPart) - oxDiss;
                // Settling of the particulate organic pools and the solids.
                settle[kMaxGroups] = m.WSCD_RIN10(n) * m.RPO10(n, k);
                settle[kMaxGroups + 1] = m.WSCD_TNT10(n) * m.TNPO10(n, k);
                suspendedSolids(gc, m.DENSITY(n, k), m.SS10(n, k), m.USTAR(n), k == nl, settle[kMaxGroups + 2],
                                ssResusp);
            } else {
                for (std::int32_t g = 1; g <= nphy; ++g) m.PHY_RATE(n, k, g) = 0.0;
                for (std::int32_t q = 1; q <= nzoo; ++q) m.ZOO_NET_RATE(n, k, q) = 0.0;
            }
            m.WQ10_NET_RATE(n, k, kRin) = cycP.inorganic();
            m.WQ10_NET_RATE(n, k, kRpo) = cycP.particulate();
            m.WQ10_NET_RATE(n, k, kRdo) = cycP.dissolved();
            m.WQ10_NET_RATE(n, k, kTni) = cycN.inorganic();
            m.WQ10_NET_RATE(n, k, kTnpo) = cycN.particulate();
            m.WQ10_NET_RATE(n, k, kTndo) = cycN.dissolved();
            m.WQ10_NET_RATE(n, k, kDo) = netDo;
            // Settling exchange: what leaves the layer, plus what settles
            // out of the layer above.
            auto exchange = [&](int s) {
                if (!present) return 0.0;
                double div = -settle[s];
                if (k >= 2) div += settlePrev[s];
                return div;
            };
            for (std::int32_t g = 1; g <= nphy; ++g) m.PHY_SETTLE_DIV(n, k, g) = exchange(g - 1);
            m.WQ10_SETTLE_DIV(n, k, kSettlePo) = exchange(kMaxGroups);
            m.WQ10_SETTLE_DIV(n, k, kSettleNo) = exchange(kMaxGroups + 1);
            m.WQ10_SETTLE_DIV(n, k, kSettleSs) = exchange(kMaxGroups + 2);
            std::copy(std::begin(settle), std::end(settle), std::begin(settlePrev));
        }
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

    // 9-10. Element integrals into the loss arrays: first the bed and
    // surface terms of every listed triangle, then the volume and area terms.
    const Real3& MA = m.ELEM_MATRIX;
    const solver::FArray<double, 4>& MV = m.LAYER_ELEM_MASS;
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
    Real2* const netLoss[] = {&m.RIN10_LOSS,  &m.RPO10_LOSS,  &m.RDO10_LOSS, &m.TNI10_LOSS,
                              &m.TNPO10_LOSS, &m.TNDO10_LOSS, &m.DO10_LOSS};
    for (std::int32_t i = 1; i <= nact; ++i) {
        const Corners cn = corners(m, i);
        const std::int32_t e = m.ELEM_LIST(i), kb = m.ACTIVE_ELEM_NLAYER(i);
        for (int r = 1; r <= 3; ++r) {
            const std::int32_t n = cn.n[r - 1];
            for (std::int32_t k = 1; k <= kb; ++k) {
                for (std::int32_t g = 1; g <= nphy; ++g) {
                    const double vol = layerRowOf(MV, i, r, k, cn, [&](std::int32_t j) { return m.PHY_RATE(j, k, g); });
                    const double area =
                        massRowOf(MA, e, r, cn, [&](std::int32_t j) { return m.PHY_SETTLE_DIV(j, k, g); });
                    m.CHL10_LOSS(n, k, g) = (m.CHL10_LOSS(n, k, g) - vol) - area;
                }
                for (std::int32_t q = 1; q <= nzoo; ++q)
                    m.ZPN10_LOSS(n, k, q) -=
                        layerRowOf(MV, i, r, k, cn, [&](std::int32_t j) { return m.ZOO_NET_RATE(j, k, q); });
                for (int c = kRin; c <= kDo; ++c)
                    (*netLoss[c - 1])(n, k) -=
                        layerRowOf(MV, i, r, k, cn, [&](std::int32_t j) { return m.WQ10_NET_RATE(j, k, c); });
                auto div = [&](int c) {
                    return massRowOf(MA, e, r, cn, [&](std::int32_t j) { return m.WQ10_SETTLE_DIV(j, k, c); });
                };
                m.RPO10_LOSS(n, k) -= div(kSettlePo);
                m.TNPO10_LOSS(n, k) -= div(kSettleNo);
                m.SS10_LOSS(n, k) -= div(kSettleSs);
            }
        }
    }
}

} // namespace layerflow
