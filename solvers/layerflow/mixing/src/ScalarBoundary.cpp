#include "layerflow/mixing/ScalarBoundary.h"

#include "layerflow/core/Constants.h"
#include "layerflow/core/Series.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/ScalarVolumes.h"
#include "layerflow/mixing/WallBends.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace layerflow {

namespace {

using Real2 = solver::FArray<double, 2>;
using Real3 = solver::FArray<double, 3>;
using Int2 = solver::FArray<std::int32_t, 2>;

// How a field behaves at a load group.
enum class AtLoad {
    Kept,  // not changed
    Load,  // left to the transport; its load enters the gain array
    Value, // takes the group's value; 0 where dry or Q = 0 (dissolved oxygen)
    Group  // takes the group's value; kept where dry or Q = 0 (plankton)
};

// One field of a boundary routine with its values.
struct Member {
    Real2* c;
    const Real2* value;  // per group and layer (modes 1 and 2)
    const Real2* target; // per node and layer (mode 7)
    AtLoad atLoad = AtLoad::Kept;
    const Real2* series = nullptr; // load per group and series row
    Real2* gain = nullptr;
    const char* name = "";
};

constexpr double kSnap = 1.0e-5;

void relax(double& c, double c0, double w)
{
    if (std::fabs(c - c0) <= kSnap)
        c = c0;
    else
        c = c - w * (c - c0);
}

// A (group, group node, layer) table holds nb groups of `width` nodes and
// `top` layers.
void requireGroupNodeTable(const Real3& t, const char* name, std::int32_t nb, std::int32_t width, std::int32_t top)
{
    requireExtent(t, name, 1, nb);
    requireExtent(t, name, 2, width);
    requireExtent(t, name, 3, top);
}

// The group tables hold every group, its nodes lie in the node fields, and
// the flow tables cover the layers of those nodes; returns the largest layer
// count of a group node.
std::int32_t checkGroups(const ModelArrays& m, const GlobalConditions& gc, std::int32_t nodeRows)
{
    const std::int32_t nb = gc.NBOUND;
    if (nb < 1) return 0;
    requireTable(m.BND_NNODE, "BND_NNODE", nb);
    std::int32_t width = 0, top = 0;
    for (std::int32_t g = 1; g <= nb; ++g) width = std::max(width, m.BND_NNODE(g));
    requireTable(m.BND_NODES, "BND_NODES", nb, width);
    requireTable(m.BND_NX, "BND_NX", nb, width);
    requireTable(m.BND_NY, "BND_NY", nb, width);
    for (std::int32_t g = 1; g <= nb; ++g)
        for (std::int32_t j = 1; j <= m.BND_NNODE(g); ++j) {
            const std::int32_t n = m.BND_NODES(g, j);
            if (n < 1 || n > nodeRows || n > m.NODE_NLAYER.extent(1))
                stopWith({" Boundary group" + iw(g, 5) + " lists node" + iw(n, 10) + " outside the node fields."});
            top = std::max(top, m.NODE_NLAYER(n));
        }
    for (const auto* a : {&m.U_VEL, &m.V_VEL}) requireTable(*a, "velocity", nodeRows, top);
    requireTable(m.WET_LAYER, "WET_LAYER", nodeRows, top);
    requireTable(m.ACTIVE_LAYER, "ACTIVE_LAYER", nodeRows, top);
    requireTable(m.H_SURF, "H_SURF", nodeRows);
    return top;
}

void checkMembers(const std::vector<Member>& members, const ModelArrays& m, const GlobalConditions& gc,
                  std::int32_t nodeRows, std::int32_t top)
{
    for (const Member& f : members) {
        requireTable(*f.c, f.name, nodeRows, top);
        requireTable(*f.value, f.name, gc.NBOUND, top);
        requireTable(*f.target, f.name, nodeRows, top);
        if (f.series) requireTable(*f.series, f.name, gc.NBOUND);
        if (f.gain) requireTable(*f.gain, f.name, nodeRows, top);
    }
    requireTable(m.WQ_BND_TYPE, "WQ_BND_TYPE", gc.NBOUND);
    requireTable(m.WQ_BND_RATE, "WQ_BND_RATE", gc.NBOUND);
    requireTable(m.WQ_BND_NPT, "WQ_BND_NPT", gc.NBOUND);
}

// Mode 2 of group g: the discharge shares into q (and their sum, returned)
// from the normal speeds un of the active layers.
double loadDischarge(const ModelArrays& m, std::int32_t g, Real2& un, Real2& q)
{
    const std::int32_t nn = m.BND_NNODE(g);
    const std::int32_t nlayer = static_cast<std::int32_t>(q.extent(2));
    for (std::int32_t j = 1; j <= nn; ++j) {
        const std::int32_t n = m.BND_NODES(g, j);
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k)
            if (m.ACTIVE_LAYER(n, k) == 1)
                un(j, k) = std::fabs(m.BND_NX(g, j) * m.U_VEL(n, k) + m.BND_NY(g, j) * m.V_VEL(n, k));
        for (std::int32_t k = 1; k <= nlayer; ++k) q(j, k) = 0.0;
    }
    double Q = 0.0;
    auto credit = [&](std::int32_t j, std::int32_t k, double dq) {
        Q += dq;
        q(j, k) += dq;
    };
    auto both = [&](std::int32_t a, std::int32_t b, std::int32_t k) {
        return m.ACTIVE_LAYER(a, k) == 1 && m.ACTIVE_LAYER(b, k) == 1;
    };
    for (std::int32_t s = 1; s <= nn - 1; ++s) {
        const std::int32_t a = m.BND_NODES(g, s), b = m.BND_NODES(g, s + 1);
        if (both(b, a, 1)) credit(s + 1, 1, un(s + 1, 1) * 0.25 * m.BND_SEG_LEN(g, s) * (m.H_SURF(a) + m.H_SURF(b)));
        for (std::int32_t k = 2; k <= m.NODE_NLAYER(b); ++k)
            if (both(b, a, k)) credit(s + 1, k, un(s + 1, k) * m.BND_AREA_PREV(g, s + 1, k));
    }
    for (std::int32_t s = nn - 1; s >= 1; --s) {
        const std::int32_t a = m.BND_NODES(g, s), b = m.BND_NODES(g, s + 1);
        if (both(b, a, 1)) credit(s, 1, 0.25 * un(s, 1) * m.BND_SEG_LEN(g, s) * (m.H_SURF(a) + m.H_SURF(b)));
        for (std::int32_t k = 2; k <= m.NODE_NLAYER(a); ++k)
            if (both(a, b, k)) credit(s, k, un(s, k) * m.BND_AREA_NEXT(g, s, k));
    }
    return Q;
}

// The group loop of the three water-quality routines.
void qualityGroups(ModelArrays& m, const GlobalConditions& gc, const std::vector<Member>& members,
                   const ReturnBranch& ret)
{
    const std::int32_t nodeRows = static_cast<std::int32_t>(members.front().c->extent(1));
    const std::int32_t top = checkGroups(m, gc, nodeRows);
    if (gc.NBOUND < 1) return;
    checkMembers(members, m, gc, nodeRows, top);
    std::int32_t width = 0;
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g) width = std::max(width, m.BND_NNODE(g));
    requireTable(m.BND_SEG_LEN, "BND_SEG_LEN", gc.NBOUND, width);
    requireGroupNodeTable(m.BND_AREA_PREV, "BND_AREA_PREV", gc.NBOUND, width, top);
    requireGroupNodeTable(m.BND_AREA_NEXT, "BND_AREA_NEXT", gc.NBOUND, width, top);
    const std::int32_t nlayer = std::max<std::int32_t>(top, static_cast<std::int32_t>(m.U_VEL.extent(2)));
    Real2 un(std::max(width, 1), std::max(nlayer, 1)), q(std::max(width, 1), std::max(nlayer, 1));
    std::vector<double> load(members.size());
    BoundaryFields fields;
    if (ret) {
        fields.reserve(members.size());
        for (const Member& f : members) fields.push_back(f.c);
    }
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g) {
        const std::int32_t mode = m.WQ_BND_TYPE(g);
        const std::int32_t nn = m.BND_NNODE(g);
        if (mode == 1) {
            // At a discharge group the values come in with the water
            // (mixInflowValues): the wet layers keep theirs.
            const GroupInflow inflow(m, gc, g);
            for (std::int32_t j = 1; j <= nn; ++j) {
                const std::int32_t n = m.BND_NODES(g, j);
                for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k)
                    un(j, k) = !inflow.discharge() && inflow.enters(m, j, n, k) ? 1.0 : -1.0;
            }
            for (std::int32_t j = 1; j <= nn; ++j) {
                const std::int32_t n = m.BND_NODES(g, j);
                for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
                    const bool wet = m.WET_LAYER(n, k) == 1;
                    if (wet && un(j, k) < 0.0) continue;
                    for (const Member& f : members) (*f.c)(n, k) = wet ? (*f.value)(g, k) : 0.0;
                }
            }
        } else if (mode == 2) {
            const double Q = loadDischarge(m, g, un, q);
            for (std::size_t s = 0; s < members.size(); ++s) {
                const Member& f = members[s];
                load[s] = f.atLoad == AtLoad::Load
                              ? seriesValue(SeriesRow(m.WQ_BND_TIME, g, "WQ_BND_TIME"), SeriesRow(*f.series, g, f.name),
                                            m.WQ_BND_NPT(g), gc.TIME, SeriesPick::Last, true)
                              : 0.0;
            }
            for (std::int32_t j = 1; j <= nn; ++j) {
                const std::int32_t n = m.BND_NODES(g, j);
                for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
                    const bool passing = m.WET_LAYER(n, k) == 1 && Q != 0.0;
                    for (std::size_t s = 0; s < members.size(); ++s) {
                        const Member& f = members[s];
                        double& c = (*f.c)(n, k);
                        switch (f.atLoad) {
                        case AtLoad::Kept: break;
                        case AtLoad::Load: (*f.gain)(n, k) = passing ? load[s] * q(j, k) / Q - c * q(j, k) : 0.0; break;
                        case AtLoad::Value: c = passing ? (*f.value)(g, k) : 0.0; break;
                        case AtLoad::Group:
                            if (passing) c = (*f.value)(g, k);
                            break;
                        }
                    }
                }
            }
        } else if (mode == 7 && ret) {
            ret(m, g, fields);
        } else if (mode == 7) {
            const double w = m.WQ_BND_RATE(g);
            const GroupInflow inflow(m, gc, g);
            for (std::int32_t j = 1; j <= nn; ++j) {
                const std::int32_t n = m.BND_NODES(g, j);
                for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
                    if (m.WET_LAYER(n, k) != 1) {
                        for (const Member& f : members) (*f.c)(n, k) = 0.0;
                        continue;
                    }
                    if (!inflow.enters(m, j, n, k)) continue;
                    for (const Member& f : members) relax((*f.c)(n, k), (*f.target)(n, k), w);
                }
            }
        }
    }
}

// The inflow points of the water-quality models that are active at TIME,
// each with its node: f(p, n).
template <typename F>
void activeInflowPoints(const ModelArrays& m, const GlobalConditions& gc, F&& f)
{
    const std::int32_t np = gc.NINFLOW_WQ;
    if (np < 1) return;
    requireTable(m.WQ_INFLOW_NODE, "WQ_INFLOW_NODE", np);
    requireTable(m.INFLOW_WQ_NROW, "INFLOW_WQ_NROW", np);
    requireTable(m.INFLOW_WQ_TIME, "INFLOW_WQ_TIME", np);
    for (std::int32_t p = 1; p <= np; ++p) {
        const std::int32_t rows = m.INFLOW_WQ_NROW(p);
        if (rows < 1) continue; // no series: never active
        requireExtent(m.INFLOW_WQ_TIME, "INFLOW_WQ_TIME", 2, rows);
        if (!(m.INFLOW_WQ_TIME(p, 1) <= gc.TIME && gc.TIME <= m.INFLOW_WQ_TIME(p, rows))) continue;
        const std::int32_t n = m.WQ_INFLOW_NODE(p);
        if (n < 1 || n > m.NODE_NLAYER.extent(1))
            stopWith({" Inflow point" + iw(p, 5) + " lies on node" + iw(n, 10) + " outside the node fields."});
        f(p, n);
    }
}

} // namespace

double boundaryInflow(const ModelArrays& m, std::int32_t g, std::int32_t j, std::int32_t n, std::int32_t k)
{
    return m.U_VEL(n, k) * m.BND_NX(g, j) + widen(1.0e-7f) + m.V_VEL(n, k) * m.BND_NY(g, j);
}

GroupInflow::GroupInflow(const ModelArrays& m, const GlobalConditions& gc, std::int32_t g) : g_(g)
{
    // The last condition of the group sets its velocities.
    for (std::int32_t d = 1; d <= gc.NDISCH_BC && d <= m.DISCH_GROUP.extent(1); ++d) {
        if (m.DISCH_GROUP(d) != g) continue;
        requireTable(m.DISCH_SER_LEN, "DISCH_SER_LEN", d);
        discharge_ = true;
        q_ = seriesValue(SeriesRow(m.HYDRO_TIME, d, "HYDRO_TIME"), SeriesRow(m.HYDRO_QQ, d, "HYDRO_QQ"),
                         m.DISCH_SER_LEN(d), gc.TIME, SeriesPick::Last);
    }
}

bool GroupInflow::enters(const ModelArrays& m, std::int32_t j, std::int32_t n, std::int32_t k) const
{
    if (!discharge_) return boundaryInflow(m, g_, j, n, k) >= 0.0;
    return q_ > 0.0 && m.U_VEL(n, k) * m.BND_NX(g_, j) + m.V_VEL(n, k) * m.BND_NY(g_, j) > kEntering;
}

void densityDilutionWeights(ModelArrays& m, const GlobalConditions& gc)
{
    if (gc.NBOUND < 1) return;
    requireTable(m.DEN_BND_TYPE, "DEN_BND_TYPE", gc.NBOUND);
    requireTable(m.DEN_RATE, "DEN_RATE", gc.NBOUND);
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g)
        if (m.DEN_BND_TYPE(g) == 2) m.DEN_RATE(g) = 1.0 - std::pow(m.DEN_RATE(g), 1.0 / (60.0 / gc.DT));
}

void qualityDilutionWeights(ModelArrays& m, const GlobalConditions& gc)
{
    if (gc.NBOUND < 1) return;
    requireTable(m.WQ_BND_TYPE, "WQ_BND_TYPE", gc.NBOUND);
    requireTable(m.WQ_BND_RATE, "WQ_BND_RATE", gc.NBOUND);
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g)
        if (m.WQ_BND_TYPE(g) == 7) m.WQ_BND_RATE(g) = 1.0 - std::pow(m.WQ_BND_RATE(g), 1.0 / (60.0 * gc.DT));
}

void DEN_BOUNDARY(ModelArrays& m, const GlobalConditions& gc)
{
    const std::int32_t nodeRows = static_cast<std::int32_t>(std::min(m.TEMPERATURE.extent(1), m.CHLORINITY.extent(1)));
    const std::int32_t top = checkGroups(m, gc, nodeRows);
    if (gc.NBOUND < 1) return;
    std::int32_t width = 0;
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g) width = std::max(width, m.BND_NNODE(g));
    requireTable(m.DEN_BND_TYPE, "DEN_BND_TYPE", gc.NBOUND);
    requireTable(m.DEN_RATE, "DEN_RATE", gc.NBOUND);
    for (const auto* a : {&m.TEMPERATURE, &m.CHLORINITY, &m.TTT_INT, &m.SAL_INT})
        requireTable(*a, "density field", nodeRows, top);
    requireGroupNodeTable(m.TMP_BND_NODE, "TMP_BND_NODE", gc.NBOUND, width, top);
    requireGroupNodeTable(m.SAL_BND_NODE, "SAL_BND_NODE", gc.NBOUND, width, top);
    Int2 in(std::max(width, 1), std::max(top, 1));
    for (std::int32_t g = 1; g <= gc.NBOUND; ++g) {
        const std::int32_t nn = m.BND_NNODE(g), kind = m.DEN_BND_TYPE(g);
        // At a discharge group the given values come in with the water
        // (mixInflowValues): its wet layers keep theirs.
        const GroupInflow inflow(m, gc, g);
        const bool given = kind == 1 && inflow.discharge();
        for (std::int32_t j = 1; j <= nn; ++j) {
            const std::int32_t n = m.BND_NODES(g, j);
            for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) in(j, k) = !given && inflow.enters(m, j, n, k) ? 1 : 0;
        }
        if (kind != 1 && kind != 2) continue;
        for (std::int32_t j = 1; j <= nn; ++j) {
            const std::int32_t n = m.BND_NODES(g, j);
            for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k) {
                double &t = m.TEMPERATURE(n, k), &cl = m.CHLORINITY(n, k);
                if (m.WET_LAYER(n, k) != 1) {
                    t = 0.0;
                    cl = 0.0;
                } else if (in(j, k) == 1) {
                    if (kind == 1) {
                        t = m.TMP_BND_NODE(g, j, k);
                        cl = m.SAL_BND_NODE(g, j, k);
                    } else {
                        relax(t, m.TTT_INT(n, k), m.DEN_RATE(g));
                        relax(cl, m.SAL_INT(n, k), m.DEN_RATE(g));
                    }
                }
            }
        }
    }
}

namespace {

// The fields of the water-quality model with their values, in the order of
// its boundary routine (BoundaryFields); `views` holds the (node, layer)
// views of the plankton groups, reserved up front so that they stay put.
void modelMembers(ModelArrays& m, WaterQualityModel model, std::vector<Member>& members, std::vector<Real2>& views)
{
    members.clear();
    views.clear();
    const Member cod{&m.COD, &m.BC_COD, &m.COD_INIT, AtLoad::Load, &m.BL_COD, &m.COD_GAIN, "COD"};
    switch (model) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: members.push_back(cod); break;
    case WaterQualityModel::Simple:
        members.assign({cod,
                        {&m.RIN6, &m.BC_PI6, &m.RIN6_INIT, AtLoad::Load, &m.BL_PI6, &m.RIN6_GAIN, "RIN6"},
                        {&m.RON6, &m.BC_PO6, &m.RON6_INIT, AtLoad::Load, &m.BL_PO6, &m.RON6_GAIN, "RON6"},
                        {&m.TIN6, &m.BC_NI6, &m.TIN6_INIT, AtLoad::Load, &m.BL_NI6, &m.TIN6_GAIN, "TIN6"},
                        {&m.TON6, &m.BC_NO6, &m.TON6_INIT, AtLoad::Load, &m.BL_NO6, &m.TON6_GAIN, "TON6"},
                        {&m.DO6, &m.BC_DO6, &m.DO6_INIT, AtLoad::Value, nullptr, nullptr, "DO6"}});
        break;
    case WaterQualityModel::Detailed: {
        views.reserve(static_cast<std::size_t>(3 * (m.CHL10.extent(3) + m.ZPN10.extent(3))));
        auto groups = [&](Real3& c, const Real3& bc, const Real3& init, std::int64_t count, const char* name) {
            requireExtent(bc, name, 3, count);
            requireExtent(init, name, 3, count);
            for (std::int64_t g = 1; g <= count; ++g) {
                views.push_back(groupSlice(c, g));
                Real2* cg = &views.back();
                views.push_back(groupSlice(bc, g));
                const Real2* vg = &views.back();
                views.push_back(groupSlice(init, g));
                members.push_back({cg, vg, &views.back(), AtLoad::Group, nullptr, nullptr, name});
            }
        };
        groups(m.CHL10, m.BC_CHL10, m.CHL10_INIT, m.CHL10.extent(3), "CHL10");
        groups(m.ZPN10, m.BC_ZPN10, m.ZPN10_INIT, m.ZPN10.extent(3), "ZPN10");
        members.insert(members.end(),
                       {{&m.RIN10, &m.BC_IP10, &m.RIN10_INIT, AtLoad::Load, &m.BL_IP10, &m.RIN10_GAIN, "RIN10"},
                        {&m.RPO10, &m.BC_NOP10, &m.RPO10_INIT, AtLoad::Load, &m.BL_POP10, &m.RPO10_GAIN, "RPO10"},
                        {&m.RDO10, &m.BC_DOP10, &m.RDO10_INIT, AtLoad::Load, &m.BL_NOP10, &m.RDO10_GAIN, "RDO10"},
                        {&m.TNI10, &m.BC_IN10, &m.TNI10_INIT, AtLoad::Load, &m.BL_IN10, &m.TNI10_GAIN, "TNI10"},
                        {&m.TNPO10, &m.BC_NON10, &m.TNPO10_INIT, AtLoad::Load, &m.BL_DON10, &m.TNPO10_GAIN, "TNPO10"},
                        {&m.TNDO10, &m.BC_PON10, &m.TNDO10_INIT, AtLoad::Load, &m.BL_NON10, &m.TNDO10_GAIN, "TNDO10"},
                        {&m.DO10, &m.BC_DO10, &m.DO10_INIT, AtLoad::Value, nullptr, nullptr, "DO10"},
                        {&m.SS10, &m.BC_SS10, &m.SS10_INIT, AtLoad::Load, &m.BL_SS10, &m.SS10_GAIN, "SS10"}});
        break;
    }
    }
}

// The member lists and views of the routines below are kept between calls,
// so that a step allocates nothing.
struct MemberLists {
    std::vector<Member> members;
    std::vector<Real2> views;
};

MemberLists& memberLists()
{
    thread_local MemberLists l;
    return l;
}

} // namespace

void WQ1_BOUNDARY(ModelArrays& m, const GlobalConditions& gc, const ReturnBranch& ret)
{
    MemberLists& l = memberLists();
    modelMembers(m, WaterQualityModel::Single, l.members, l.views);
    qualityGroups(m, gc, l.members, ret);
}

void WQ6_BOUNDARY(ModelArrays& m, const GlobalConditions& gc, const ReturnBranch& ret)
{
    MemberLists& l = memberLists();
    modelMembers(m, WaterQualityModel::Simple, l.members, l.views);
    qualityGroups(m, gc, l.members, ret);
    requireTable(m.INFLOW_DO6, "INFLOW_DO6", gc.NINFLOW_WQ);
    activeInflowPoints(m, gc, [&](std::int32_t p, std::int32_t n) {
        requireTable(m.DO6, "DO6", n, m.NODE_NLAYER(n));
        for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k)
            m.DO6(n, k) = m.WET_LAYER(n, k) == 1 ? m.INFLOW_DO6(p) : 0.0;
    });
}

void WQ10_BOUNDARY(ModelArrays& m, const GlobalConditions& gc, const ReturnBranch& ret)
{
    MemberLists& l = memberLists();
    modelMembers(m, WaterQualityModel::Detailed, l.members, l.views);
    qualityGroups(m, gc, l.members, ret);
    // No view outlives the call.
    l.members.clear();
    l.views.clear();
    const std::int64_t nphyto = m.CHL10.extent(3), nzoo = m.ZPN10.extent(3);
    requireTable(m.INFLOW_DO10, "INFLOW_DO10", gc.NINFLOW_WQ);
    requireTable(m.INFLOW_CHL10, "INFLOW_CHL10", gc.NINFLOW_WQ, nphyto);
    requireTable(m.INFLOW_ZPN10, "INFLOW_ZPN10", gc.NINFLOW_WQ, nzoo);
    activeInflowPoints(m, gc, [&](std::int32_t p, std::int32_t n) {
        requireTable(m.DO10, "DO10", n);
        requireExtent(m.CHL10, "CHL10", 1, n);
        requireExtent(m.ZPN10, "ZPN10", 1, n);
        const bool wet = m.WET_LAYER(n, 1) == 1;
        for (std::int64_t g = 1; g <= nphyto; ++g) m.CHL10(n, 1, g) = wet ? m.INFLOW_CHL10(p, g) : 0.0;
        for (std::int64_t g = 1; g <= nzoo; ++g) m.ZPN10(n, 1, g) = wet ? m.INFLOW_ZPN10(p, g) : 0.0;
        m.DO10(n, 1) = wet ? m.INFLOW_DO10(p) : 0.0;
    });
}

namespace {

// The water that enters a node layer from outside the domain in a step, as
// the transport takes it in. The terms of the transport carry a scalar
// between node layers with continuity's fluxes (rows that sum to 0: a
// uniform field stays uniform); what a node layer's volume changes beyond
// what its terms take from its own value (the column sums of the
// horizontal advection, of the vertical advection's interface fluxes and
// of the flows at the walls' bends, times DT) it fills with its own value.
// That is the water crossing the domain's boundary next to it: 0 to
// round-off at every node layer of a closed basin, the inflow at an open
// one. `water` = continuity's volume change of the node layer (-DT CONT_RHS
// in layer 1; none below, where the layers keep their thickness) less DT
// times those column sums; `volume` = the water the node layer's value
// stands for once the step's water is in (newVolume less DT times the
// column sums), so that a value c mixed with the entering water's value v
// as c + water (v - c) / volume enters the transport as water of value v.
struct EnteringWater {
    std::int32_t node = 0, layer = 0;
    double water = 0.0;  // m3 in the step; < 0 where water leaves
    double volume = 0.0; // m3
};

// The entering water of every present layer of each of `nodes` (each node
// once), node by node, layer 1 first, into `out`. Run after the step's
// continuity, water level and level rules (whatever moves water outside
// the transport, mixing the scalars in), right before the transport, on
// the velocities, vertical velocities (W_VEL) and thickness weights it
// takes.
void enteringWater(const ModelArrays& m, double dt, const std::vector<std::int32_t>& nodes,
                   std::vector<EnteringWater>& out)
{
    using I32 = std::int32_t;
    out.clear();
    if (nodes.empty()) return;
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    // first[n]: where node n's layers start in `out` (-1: not asked for).
    std::vector<std::int64_t> first(static_cast<std::size_t>(nnode) + 1, -1);
    I32 top = 0;
    for (const I32 n : nodes) {
        requireTable(m.NODE_NLAYER, "entering water node", n);
        if (first[static_cast<std::size_t>(n)] >= 0) continue;
        first[static_cast<std::size_t>(n)] = static_cast<std::int64_t>(out.size());
        for (I32 k = 1; k <= m.NODE_NLAYER(n); ++k) out.push_back({n, k, 0.0, 0.0});
        top = std::max(top, m.NODE_NLAYER(n));
    }
    if (top < 1) return;
    for (const auto* t : {&m.LUMPED_MASS, &m.LAYER_THICK, &m.W_VEL}) requireTable(*t, "node layers", nnode, top);
    requireTable(m.H_SURF, "H_SURF", nnode);
    requireTable(m.CONT_RHS, "CONT_RHS", nnode);
    auto at = [&](I32 n, I32 k) -> EnteringWater* {
        const std::int64_t f = first[static_cast<std::size_t>(n)];
        return f >= 0 && k <= m.NODE_NLAYER(n) ? &out[static_cast<std::size_t>(f + k - 1)] : nullptr;
    };
    // The column sums gather in `volume` first. The horizontal advection:
    // the operators of the listed positions at a node asked for, in every
    // layer the transport scatters them (ScatterForm::Bounded adds
    // exchanges between corners, whose columns sum to 0, as do those of the
    // diffusion).
    const I32 nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.NODE_NLAYER, "NODE_NLAYER", x.maxNode);
    double entries[9][1];
    double* A[9];
    for (int rc = 0; rc < 9; ++rc) A[rc] = entries[rc];
    for (I32 p = 1; p <= nact; ++p) {
        const I32 corner[3] = {m.ELEM_LIST_NODES(p, 1), m.ELEM_LIST_NODES(p, 2), m.ELEM_LIST_NODES(p, 3)};
        if (std::all_of(corner, corner + 3, [&](I32 n) { return first[static_cast<std::size_t>(n)] < 0; })) continue;
        for (I32 k = 1; k <= m.ACTIVE_ELEM_NLAYER(p); ++k) {
            scalarAdvectionRows(m, k, p - 1, 1, A);
            for (int c = 0; c < 3; ++c)
                if (EnteringWater* e = at(corner[c], k)) e->volume += A[3 * c][0] + A[1 + 3 * c][0] + A[2 + 3 * c][0];
        }
    }
    // The vertical advection (two or more layers): the flux f = LUMPED_MASS(n,
    // k + 1) W_VEL(n, k) through interface k adds f to the column of layer
    // k and takes it from that of layer k + 1.
    if (m.LAYER_NELEM.extent(1) >= 2)
        for (EnteringWater& e : out) {
            const I32 n = e.node, k = e.layer, nl = m.NODE_NLAYER(n);
            if (k < nl) e.volume += m.LUMPED_MASS(n, k + 1) * m.W_VEL(n, k);
            if (k > 1) e.volume -= m.LUMPED_MASS(n, k) * m.W_VEL(n, k - 1);
        }
    // The flows at the walls' bends: each of the bend's three node layers
    // has the column sum -out.
    std::vector<BendFlows> flows;
    for (I32 k = 1; k <= x.maxLayer && nact >= 1; ++k) {
        wallBendFlows(m, k, flows);
        for (const BendFlows& f : flows)
            for (int j = 0; j < 3; ++j)
                if (EnteringWater* e = at(f.nodes[j], k)) e->volume -= f.out[j];
    }
    for (EnteringWater& e : out) {
        const double carried = dt * e.volume;
        e.water = -carried - (e.layer == 1 ? dt * m.CONT_RHS(e.node) : 0.0);
        e.volume = newVolume(m, e.node, e.layer) - carried;
    }
}

// A node that takes a discharge group's values: the group, the position
// whose values it takes, and its weight among the groups that share it
// (the lengths of its half segments in the group; 0 for a wall node next
// to a group's end, which takes the end's values where no group holds it).
struct InflowClaim {
    std::int32_t node, g, j;
    double weight;
};

// The claims of every discharge group, by node.
void inflowClaims(const ModelArrays& m, const GlobalConditions& gc, std::vector<InflowClaim>& claims)
{
    claims.clear();
    requireTable(m.DISCH_GROUP, "DISCH_GROUP", gc.NDISCH_BC);
    requireTable(m.BND_NNODE, "BND_NNODE", gc.NBOUND);
    const std::int64_t nnode = m.NODE_NLAYER.extent(1);
    for (std::int32_t d = 1; d <= gc.NDISCH_BC; ++d) {
        const std::int32_t g = m.DISCH_GROUP(d);
        if (g < 1 || g > gc.NBOUND) stopWith({" DISCH_GROUP(" + std::to_string(d) + ") names no boundary group."});
        bool seen = false;
        for (std::int32_t e = 1; e < d; ++e) seen = seen || m.DISCH_GROUP(e) == g;
        const std::int32_t nn = m.BND_NNODE(g);
        if (seen || nn < 1) continue;
        requireTable(m.BND_NODES, "BND_NODES", g, nn);
        requireTable(m.BND_SEG_LEN, "BND_SEG_LEN", g, nn);
        for (std::int32_t j = 1; j <= nn; ++j) {
            const std::int32_t n = m.BND_NODES(g, j);
            if (n < 1 || n > nnode)
                stopWith({" Boundary group" + iw(g, 5) + " lists node" + iw(n, 10) + " outside the node fields."});
            const double before = j > 1 ? 0.5 * m.BND_SEG_LEN(g, j - 1) : 0.0;
            const double after = j < nn ? 0.5 * m.BND_SEG_LEN(g, j) : 0.0;
            claims.push_back({n, g, j, before + after});
        }
        // On the counter-clockwise boundary, ring entry 2 of a boundary node
        // is the next boundary node and entry X - 1 the previous one.
        const std::int32_t first = m.BND_NODES(g, 1), last = m.BND_NODES(g, nn);
        requireTable(m.NODE_RING_COUNT, "NODE_RING_COUNT", nnode);
        requireTable(m.NODE_CODE, "NODE_CODE", nnode);
        for (const std::int32_t end : {first, last})
            requireExtent(m.NODE_RING, "NODE_RING", 2, std::max(m.NODE_RING_COUNT(end), 0));
        const std::int32_t wallBefore =
            m.NODE_RING_COUNT(first) >= 3 ? m.NODE_RING(first, m.NODE_RING_COUNT(first) - 1) : 0;
        const std::int32_t wallAfter = m.NODE_RING_COUNT(last) >= 3 ? m.NODE_RING(last, 2) : 0;
        if (wallBefore > 0 && wallBefore <= nnode && m.NODE_CODE(wallBefore) == 1)
            claims.push_back({wallBefore, g, 1, 0.0});
        if (wallAfter > 0 && wallAfter <= nnode && m.NODE_CODE(wallAfter) == 1)
            claims.push_back({wallAfter, g, nn, 0.0});
    }
    std::stable_sort(claims.begin(), claims.end(),
                     [](const InflowClaim& a, const InflowClaim& b) { return a.node < b.node; });
}

// The value of the claims [from, to) of one node where `holds` holds for
// their group: weighted by their weights, or alike where none has weight;
// false where no claim holds.
template <typename Holds, typename Value>
bool claimedValue(const InflowClaim* from, const InflowClaim* to, Holds holds, Value value, double& v)
{
    double weight = 0.0, sum = 0.0, plain = 0.0;
    int count = 0;
    for (const InflowClaim* c = from; c < to; ++c) {
        if (!holds(c->g)) continue;
        const double x = value(*c);
        weight += c->weight;
        sum += c->weight * x;
        plain += x;
        ++count;
    }
    if (count == 0) return false;
    v = weight > 0.0 ? sum / weight : plain / count;
    return true;
}

} // namespace

void mixInflowValues(ModelArrays& m, const GlobalConditions& gc, const DensityCopies& copies)
{
    if (gc.NDISCH_BC < 1 || gc.NBOUND < 1) return;
    std::vector<InflowClaim> claims;
    std::vector<std::int32_t> nodes;
    std::vector<EnteringWater> water;
    MemberLists lists;
    inflowClaims(m, gc, claims);
    for (const InflowClaim& c : claims) nodes.push_back(c.node);
    enteringWater(m, gc.DT, nodes, water);

    const bool density = gc.densityModel();
    const WaterQualityModel model = gc.qualityModel();
    modelMembers(m, model, lists.members, lists.views);
    std::int32_t width = 0, top = 0;
    for (const InflowClaim& c : claims) width = std::max(width, c.j);
    for (const EnteringWater& e : water) top = std::max(top, e.layer);
    if (density) {
        requireTable(m.DEN_BND_TYPE, "DEN_BND_TYPE", gc.NBOUND);
        requireGroupNodeTable(m.TMP_BND_NODE, "TMP_BND_NODE", gc.NBOUND, width, top);
        requireGroupNodeTable(m.SAL_BND_NODE, "SAL_BND_NODE", gc.NBOUND, width, top);
    }
    if (!lists.members.empty()) requireTable(m.WQ_BND_TYPE, "WQ_BND_TYPE", gc.NBOUND);
    for (const Member& f : lists.members) requireTable(*f.value, f.name, gc.NBOUND, top);
    for (const auto* a : {&m.ACTIVE_LAYER, &m.WET_LAYER})
        requireTable(*a, "node layer flags", m.NODE_NLAYER.extent(1), top);

    // Mixes the value v into node layer (n, k) of c by the share of the
    // entering water.
    auto mix = [](Real2* c, std::int32_t n, std::int32_t k, double share, double v) {
        if (!c) return;
        requireTable(*c, "mixed scalar", n, k);
        double& x = (*c)(n, k);
        x += share * (v - x);
    };
    auto densityKind = [&](std::int32_t g) { return m.DEN_BND_TYPE(g) == 1; };
    auto qualityMode = [&](std::int32_t g) { return m.WQ_BND_TYPE(g) == 1; };
    const InflowClaim* next = claims.data();
    const InflowClaim* end = claims.data() + claims.size();
    for (const EnteringWater& e : water) {
        while (next < end && next->node < e.node) ++next;
        const InflowClaim* last = next;
        while (last < end && last->node == e.node) ++last;
        const std::int32_t n = e.node, k = e.layer;
        if (!(e.water > 0.0 && e.volume > 0.0) || m.ACTIVE_LAYER(n, k) != 1 || m.WET_LAYER(n, k) != 1) continue;
        const double share = e.water / e.volume;
        double v = 0.0;
        if (density) {
            if (claimedValue(
                    next, last, densityKind, [&](const InflowClaim& c) { return m.TMP_BND_NODE(c.g, c.j, k); }, v)) {
                mix(&m.TEMPERATURE, n, k, share, v);
                mix(copies.temperature, n, k, share, v);
            }
            if (claimedValue(
                    next, last, densityKind, [&](const InflowClaim& c) { return m.SAL_BND_NODE(c.g, c.j, k); }, v)) {
                mix(&m.CHLORINITY, n, k, share, v);
                mix(copies.chlorinity, n, k, share, v);
            }
        }
        for (const Member& f : lists.members)
            if (claimedValue(
                    next, last, qualityMode, [&](const InflowClaim& c) { return (*f.value)(c.g, k); }, v))
                mix(f.c, n, k, share, v);
    }
}

} // namespace layerflow
