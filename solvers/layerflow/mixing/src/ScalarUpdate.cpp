#include "layerflow/mixing/ScalarUpdate.h"

#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/ScalarDiffusion.h"

#include <algorithm>
#include <initializer_list>

namespace layerflow {

namespace {

using Real2 = solver::FArray<double, 2>;
using Real3 = solver::FArray<double, 3>;

std::int32_t rows(const Real2& a) { return static_cast<std::int32_t>(a.extent(1)); }

// Every constituent with a gain array, floored at 0.
ScalarRates gaining(Real2& c, const Real2& loss, const Real2& gain) { return {&c, &loss, &gain, true}; }

} // namespace

// The lists of the routines below are kept between calls, so that a step
// allocates nothing.

void WQ1_UPDATE(ModelArrays& m, UpdateLayers layers)
{
    thread_local std::vector<ScalarRates> s;
    s.assign({gaining(m.COD, m.COD_LOSS, m.COD_GAIN)});
    advanceScalars(m, rows(m.COD), s, layers);
}

void WQ6_UPDATE(ModelArrays& m, UpdateLayers layers)
{
    thread_local std::vector<ScalarRates> s;
    s.assign({gaining(m.COD, m.COD_LOSS, m.COD_GAIN), gaining(m.RIN6, m.RIN6_LOSS, m.RIN6_GAIN),
              gaining(m.RON6, m.RON6_LOSS, m.RON6_GAIN), gaining(m.TIN6, m.TIN6_LOSS, m.TIN6_GAIN),
              gaining(m.TON6, m.TON6_LOSS, m.TON6_GAIN), ScalarRates{&m.DO6, &m.DO6_LOSS, nullptr, true}});
    advanceScalars(m, rows(m.RIN6), s, layers);
}

void WQ10_UPDATE(ModelArrays& m, UpdateLayers layers)
{
    // The group views are reserved up front so that they stay put.
    thread_local std::vector<Real2> views;
    thread_local std::vector<ScalarRates> s;
    views.clear();
    s.clear();
    const std::int64_t nphyto = m.CHL10.extent(3), nzoo = m.ZPN10.extent(3);
    views.reserve(static_cast<std::size_t>(3 * (nphyto + nzoo)));
    // The plankton gains are 0 in a run and held as one entry: a group is
    // then advanced by its loss alone (c - loss f, the same value as
    // c - (loss - 0) f); a record holding them in full has them applied.
    auto groups = [&](Real3& c, const Real3& loss, const Real3& gain, std::int64_t count) {
        const bool held = gain.extent(1) >= c.extent(1) && gain.extent(2) >= c.extent(2) && gain.extent(3) >= count;
        for (std::int64_t g = 1; g <= count; ++g) {
            views.push_back(groupSlice(c, g));
            Real2* cg = &views.back();
            views.push_back(groupSlice(loss, g));
            const Real2* lg = &views.back();
            const Real2* gg = nullptr;
            if (held) {
                views.push_back(groupSlice(gain, g));
                gg = &views.back();
            }
            s.push_back({cg, lg, gg, true});
        }
    };
    groups(m.CHL10, m.CHL10_LOSS, m.CHL10_GAIN, std::min(nphyto, m.CHL10_LOSS.extent(3)));
    groups(m.ZPN10, m.ZPN10_LOSS, m.ZPN10_GAIN, std::min(nzoo, m.ZPN10_LOSS.extent(3)));
    for (ScalarRates r :
         {gaining(m.RIN10, m.RIN10_LOSS, m.RIN10_GAIN), gaining(m.RPO10, m.RPO10_LOSS, m.RPO10_GAIN),
          gaining(m.RDO10, m.RDO10_LOSS, m.RDO10_GAIN), gaining(m.TNI10, m.TNI10_LOSS, m.TNI10_GAIN),
          gaining(m.TNPO10, m.TNPO10_LOSS, m.TNPO10_GAIN), gaining(m.TNDO10, m.TNDO10_LOSS, m.TNDO10_GAIN),
          ScalarRates{&m.DO10, &m.DO10_LOSS, nullptr, true}, gaining(m.SS10, m.SS10_LOSS, m.SS10_GAIN)})
        s.push_back(r);
    advanceScalars(m, rows(m.RIN10), s, layers);
    // No view outlives the call.
    s.clear();
    views.clear();
}

void clearLosses(ModelArrays& m, WaterQualityModel model)
{
    switch (model) {
    case WaterQualityModel::Single: m.COD_LOSS.fill(0.0); break;
    case WaterQualityModel::Simple:
        for (Real2* a : {&m.COD_LOSS, &m.RIN6_LOSS, &m.RON6_LOSS, &m.TIN6_LOSS, &m.TON6_LOSS, &m.DO6_LOSS})
            a->fill(0.0);
        break;
    case WaterQualityModel::Detailed:
        m.CHL10_LOSS.fill(0.0);
        m.ZPN10_LOSS.fill(0.0);
        for (Real2* a : {&m.RIN10_LOSS, &m.RPO10_LOSS, &m.RDO10_LOSS, &m.TNI10_LOSS, &m.TNPO10_LOSS, &m.TNDO10_LOSS,
                         &m.DO10_LOSS, &m.SS10_LOSS})
            a->fill(0.0);
        break;
    case WaterQualityModel::None: break;
    }
}

void clearGains(ModelArrays& m, WaterQualityModel model)
{
    switch (model) {
    case WaterQualityModel::Single: m.COD_GAIN.fill(0.0); break;
    case WaterQualityModel::Simple:
        for (Real2* a : {&m.COD_GAIN, &m.RIN6_GAIN, &m.RON6_GAIN, &m.TIN6_GAIN, &m.TON6_GAIN}) a->fill(0.0);
        break;
    case WaterQualityModel::Detailed:
        m.CHL10_GAIN.fill(0.0);
        m.ZPN10_GAIN.fill(0.0);
        for (Real2* a :
             {&m.RIN10_GAIN, &m.RPO10_GAIN, &m.RDO10_GAIN, &m.TNI10_GAIN, &m.TNPO10_GAIN, &m.TNDO10_GAIN, &m.SS10_GAIN})
            a->fill(0.0);
        break;
    case WaterQualityModel::None: break;
    }
}

} // namespace layerflow
