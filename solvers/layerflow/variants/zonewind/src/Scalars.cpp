/*
 * Sets the start values of the scalars and gives boundary groups a return condition, under which
 * water that flows back in brings a stored value with it. setupReturnState has to run before the
 * first boundary call. From then on each call compares the flow with the direction the last call
 * left in BND_FLOW_DIR, stores new return values where the flow has turned inwards, and writes the
 * boundary nodes. Fields and return arrays are paired by position in two lists, so both must keep
 * the same order.
 */
#include "layerflow/zonewind/Scalars.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/Extents.h"
#include "layerflow/mixing/InitScalars.h"
#include "layerflow/mixing/ScalarDiffusion.h"

#include <algorithm>
#include <initializer_list>

namespace layerflow::zonewind {

namespace {

using Real2 = solver::FArray<double, 2>;
using Real3 = solver::FArray<double, 3>;
using Real4 = solver::FArray<double, 4>;

// The (group, node position, layer) view of plankton group g of a return
// array.
Real3 returnSlice(Real4& a, std::int64_t g)
{
    // Groups lie one after the other in storage. With first extents 2, 10 and 5 a group takes 100
    // values, so group 3 starts at offset 200.
    return Real3::view(a.data() + a.extent(1) * a.extent(2) * a.extent(3) * (g - 1), a.extent(1), a.extent(2),
                       a.extent(3));
}

// The return arrays of the model in the order of its boundary fields
// (BoundaryFields), nphyto and nzoo plankton groups first.
std::vector<Real3> returnArrays(ZonewindArrays& z, WaterQualityModel model, std::int64_t nphyto, std::int64_t nzoo)
{
    std::vector<Real3> r;
    // The list holds views, so what is written through it lands in z and lasts until the next
    // call.
    auto whole = [&r](Real3& a) { r.push_back(Real3::view(a.data(), a.extent(1), a.extent(2), a.extent(3))); };
    switch (model) {
    case WaterQualityModel::Single: {
        whole(z.BND_RETURN_COD);
        break;
    }
    case WaterQualityModel::Simple: {
        for (Real3* a : {&z.BND_RETURN_COD, &z.BND_RETURN_RIN6, &z.BND_RETURN_RON6, &z.BND_RETURN_TIN6,
                         &z.BND_RETURN_TON6, &z.BND_RETURN_DO6})
            whole(*a);
        break;
    }
    case WaterQualityModel::Detailed: {
        // Checked before slicing, because returnSlice computes its offset from g without a test of
        // its own.
        requireExtent(z.BND_RETURN_CHL10, "BND_RETURN_CHL10", 4, nphyto);
        requireExtent(z.BND_RETURN_ZPN10, "BND_RETURN_ZPN10", 4, nzoo);
        for (std::int64_t g = 1; g <= nphyto; ++g) r.push_back(returnSlice(z.BND_RETURN_CHL10, g));
        for (std::int64_t g = 1; g <= nzoo; ++g) r.push_back(returnSlice(z.BND_RETURN_ZPN10, g));
        for (Real3* a : {&z.BND_RETURN_RIN10, &z.BND_RETURN_RPO10, &z.BND_RETURN_RDO10, &z.BND_RETURN_TNI10,
                         &z.BND_RETURN_TNPO10, &z.BND_RETURN_TNDO10, &z.BND_RETURN_DO10, &z.BND_RETURN_SS10})
            whole(*a);
        break;
    }
    case WaterQualityModel::None: break;
    }
    return r;
}

// The return state covers group g's node positions and the layers of its
// nodes.
void requireReturnTables(const ModelArrays& m, const ZonewindArrays& z, const std::vector<Real3>& ret, std::int32_t g,
                         std::int32_t layers)
{
    const std::int32_t nn = m.BND_NNODE(g);
    requireExtent(z.BND_FLOW_DIR, "BND_FLOW_DIR", 1, g);
    requireExtent(z.BND_FLOW_DIR, "BND_FLOW_DIR", 2, nn);
    requireExtent(z.BND_FLOW_DIR, "BND_FLOW_DIR", 3, layers);
    for (const Real3& r : ret) {
        requireExtent(r, "BND_RETURN", 1, g);
        requireExtent(r, "BND_RETURN", 2, nn);
        requireExtent(r, "BND_RETURN", 3, layers);
    }
}

} // namespace

void INIT_SCALARS(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc)
{
    InitScalarsOptions o;
    o.densityAlways = true;
    o.planktonCod = PlanktonCod::Divide;
    layerflow::INIT_SCALARS(m, gc, o);
    // The working copies start at zero; startupWorkingCopies fills those the run uses from the
    // fields at a later stage.
    for (Real2* a :
         {&z.U_VEL_LAYER,  &z.V_VEL_LAYER, &z.W_VEL_LAYER, &z.LAYER_THICK_STEP, &z.TEMPERATURE_PREV, &z.CHLORINITY_PREV,
          &z.DENSITY_PREV, &z.COD_PREV,    &z.RIN6_PREV,   &z.RON6_PREV,        &z.TIN6_PREV,        &z.TON6_PREV,
          &z.DO6_PREV,     &z.RIN10_PREV,  &z.RPO10_PREV,  &z.RDO10_PREV,       &z.TNI10_PREV,       &z.TNPO10_PREV,
          &z.TNDO10_PREV,  &z.DO10_PREV,   &z.SS10_PREV})
        a->fill(0.0);
    for (Real3* a : {&z.CHL10_PREV, &z.ZPN10_PREV, &z.SUS_CONC_PREV}) a->fill(0.0);
}

// Starts every position as inflowing, with the node's own value as its return value. The first
// boundary call therefore sees no turn, and a wet inflowing position gets its start value back
// without the rate applied.
void setupReturnState(const ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc)
{
    const WaterQualityModel model = gc.qualityModel();
    if (gc.NBOUND < 1 || model == WaterQualityModel::None) return;
    ModelArrays& fields = const_cast<ModelArrays&>(m); // views only read below
    const bool detailed = model == WaterQualityModel::Detailed;
    const std::int64_t nphyto = detailed ? m.CHL10.extent(3) : 0, nzoo = detailed ? m.ZPN10.extent(3) : 0;
    std::vector<Real2> views;
    // The list f keeps pointers to elements of views, which a reallocation would leave dangling.
    // The reserve covers every element added: 3 phytoplankton and 2 zooplankton groups need 5.
    views.reserve(static_cast<std::size_t>(nphyto + nzoo));
    BoundaryFields f;
    switch (model) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: f = {&fields.COD}; break;
    case WaterQualityModel::Simple:
        f = {&fields.COD, &fields.RIN6, &fields.RON6, &fields.TIN6, &fields.TON6, &fields.DO6};
        break;
    case WaterQualityModel::Detailed:
        // Same order as in returnArrays: phytoplankton groups, zooplankton groups, then the single
        // fields.
        for (std::int64_t g = 1; g <= nphyto; ++g) f.push_back(&views.emplace_back(groupSlice(fields.CHL10, g)));
        for (std::int64_t g = 1; g <= nzoo; ++g) f.push_back(&views.emplace_back(groupSlice(fields.ZPN10, g)));
        for (Real2* a : {&fields.RIN10, &fields.RPO10, &fields.RDO10, &fields.TNI10, &fields.TNPO10, &fields.TNDO10,
                         &fields.DO10, &fields.SS10})
            f.push_back(a);
        break;
    }
    std::vector<Real3> ret = returnArrays(z, model, nphyto, nzoo);
    const std::int32_t nlayer = gc.NLAYER;
    requireTable(m.BND_NNODE, "BND_NNODE", gc.NBOUND);
    for (std::int32_t w = 1; w <= gc.NBOUND; ++w) {
        requireReturnTables(m, z, ret, w, nlayer);
        for (std::int32_t i = 1; i <= m.BND_NNODE(w); ++i) {
            const std::int32_t n = m.BND_NODES(w, i);
            for (const Real2* c : f)
                if (n < 1 || n > c->extent(1))
                    stopWith({" Boundary group" + iw(w, 5) + " lists node" + iw(n, 10) + " outside the node fields."});
            // Runs over all layers, not just the present ones, so that a layer a node gains later
            // already has a direction and a value.
            for (std::int32_t k = 1; k <= nlayer; ++k) {
                z.BND_FLOW_DIR(w, i, k) = 1;
                for (std::size_t s = 0; s < f.size(); ++s) ret[s](w, i, k) = (*f[s])(n, k);
            }
        }
    }
}

ReturnBranch returnBranch(ZonewindArrays& z, const GlobalConditions& gc, WaterQualityModel model)
{
    // The function keeps z and gc by reference and must not outlive them.
    return [&z, &gc, model](ModelArrays& m, std::int32_t g, const BoundaryFields& fields) {
        const bool detailed = model == WaterQualityModel::Detailed;
        std::vector<Real3> ret =
            returnArrays(z, model, detailed ? m.CHL10.extent(3) : 0, detailed ? m.ZPN10.extent(3) : 0);
        // The loops below use one index for both lists, so a difference in length would read past
        // the end of one of them.
        if (ret.size() != fields.size())
            stopWith({" Return groups: " + std::to_string(fields.size()) + " boundary fields, " +
                      std::to_string(ret.size()) + " return arrays."});
        const std::int32_t nn = m.BND_NNODE(g);
        std::int32_t top = 0;
        // For nodes with 3, 5 and 4 layers top is 5, and the first node is skipped at layers 4 and
        // 5. An empty group leaves top at 0 and nothing is done.
        for (std::int32_t i = 1; i <= nn; ++i) top = std::max(top, m.NODE_NLAYER(m.BND_NODES(g, i)));
        requireReturnTables(m, z, ret, g, top);
        const double rate = m.WQ_BND_RATE(g);
        // Pass 1: the direction of every node position and present layer,
        // and what each takes. The list is kept between calls, so that no
        // call allocates once the largest group has been seen.
        struct Entry {
            std::int32_t n, k, i;
            bool turned; // the flow has just turned inwards
            bool dry;
            bool inflow;
        };
        thread_local std::vector<Entry> list;
        list.clear();
        const GroupInflow in(m, gc, g);
        for (std::int32_t k = 1; k <= top; ++k) {
            for (std::int32_t i = 1; i <= nn; ++i) {
                const std::int32_t n = m.BND_NODES(g, i);
                if (k > m.NODE_NLAYER(n)) continue;
                const bool inflow = in.enters(m, i, n, k);
                std::int32_t& dir = z.BND_FLOW_DIR(g, i, k);
                // The turn is judged before dir is overwritten. A stored -1 followed by inflow
                // counts as a turn; at the next call dir is 1, so continued inflow keeps the value
                // already stored.
                list.push_back({n, k, i, inflow && dir == -1, m.WET_LAYER(n, k) != 1, inflow});
                dir = inflow ? 1 : -1;
            }
        }
        // ... the return values of every field where the flow turned, then
        // pass 2: dry layers 0, wet inflowing ones their return values. The
        // fields are independent of each other: each is taken whole.
        for (std::size_t s = 0; s < fields.size(); ++s) {
            Real2& c = *fields[s];
            Real3& r = ret[s];
            // All return values of a field are stored before any node is written, since a node
            // listed at two positions would otherwise pass on a changed value. With rate 0.5 and a
            // node value of 8, 4 is stored, and the node gets 4 at each call while the inflow
            // lasts, not 4, 2, 1.
            for (const Entry& e : list)
                if (e.turned) r(g, e.i, e.k) = rate * c(e.n, e.k);
            for (const Entry& e : list) {
                // Dry is tested first, so a dry inflowing layer gets 0 while its return value
                // stays stored. Wet layers with outflow keep the value they have.
                if (e.dry) {
                    c(e.n, e.k) = 0.0;
                } else if (e.inflow) {
                    c(e.n, e.k) = r(g, e.i, e.k);
                }
            }
        }
    };
}

void WQ1_BOUNDARY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc)
{
    // The model named here selects the return arrays, so it must match the fields that the shared
    // routine hands to the branch.
    layerflow::WQ1_BOUNDARY(m, gc, returnBranch(z, gc, WaterQualityModel::Single));
}

void WQ6_BOUNDARY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc)
{
    layerflow::WQ6_BOUNDARY(m, gc, returnBranch(z, gc, WaterQualityModel::Simple));
}

void WQ10_BOUNDARY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc)
{
    layerflow::WQ10_BOUNDARY(m, gc, returnBranch(z, gc, WaterQualityModel::Detailed));
}

void WQ10_KINETICS(ModelArrays& m, const GlobalConditions& gc)
{
    layerflow::WQ10_KINETICS(m, gc, ZooplanktonGain::OwnGrazing);
}

} // namespace layerflow::zonewind
