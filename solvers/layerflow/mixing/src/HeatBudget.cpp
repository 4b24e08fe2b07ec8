#include "layerflow/mixing/HeatBudget.h"

#include "layerflow/core/Extents.h"
#include "layerflow/core/Series.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <cmath>

namespace layerflow {

double SAT_VAPOR_PRESSURE(double T) { return widen(6.1078f) * std::pow(10.0, widen(7.5f) * T / (widen(237.3f) + T)); }

void heatBudgetTerms(double S, double C, double Ta, double RH, GlobalConditions& gc, const Constants& c)
{
    gc.SOLAR_RAD = widen(0.93f) * S * (1.0 - widen(0.67f) * C);
    gc.AIR_VAPOR = SAT_VAPOR_PRESSURE(Ta) * RH;
    // Brunt's net long-wave factor, with the square root of the air's vapour
    // pressure in hPa.
    gc.LW_COEF4 = (widen(0.49f) - widen(0.066f) * std::sqrt(gc.AIR_VAPOR)) * widen(0.97f) *
                  (1.0 - widen(0.65f) * C * C) * c.STEFAN_BOLTZMANN;
    gc.LW_COEF3 = widen(3.88f) * c.STEFAN_BOLTZMANN;
    gc.AIR_TEMP = Ta;
}

void clearHeatBudget(GlobalConditions& gc)
{
    gc.SOLAR_RAD = 0.0;
    gc.AIR_VAPOR = 0.0;
    gc.LW_COEF4 = 0.0;
    gc.LW_COEF3 = 0.0;
    gc.AIR_TEMP = 0.0;
}

bool heatBudgetCleared(const GlobalConditions& gc)
{
    return gc.SOLAR_RAD == 0.0 && gc.AIR_VAPOR == 0.0 && gc.LW_COEF4 == 0.0 && gc.LW_COEF3 == 0.0;
}

void startupHeatBudget(const ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    requireTable(m.HEAT_SER_QQS, "HEAT_SER_QQS", 1);
    requireTable(m.HEAT_SER_QCL, "HEAT_SER_QCL", 1);
    requireTable(m.HEAT_SER_QTMP, "HEAT_SER_QTMP", 1);
    requireTable(m.HEAT_SER_QSDP, "HEAT_SER_QSDP", 1);
    // A first solar value at or below 0 leaves the surface without exchange
    // (with the constant conditions for the whole run).
    if (!(m.HEAT_SER_QQS(1) > 0.0)) {
        clearHeatBudget(gc);
        return;
    }
    heatBudgetTerms(m.HEAT_SER_QQS(1), m.HEAT_SER_QCL(1), m.HEAT_SER_QTMP(1), m.HEAT_SER_QSDP(1), gc, c);
}

void HEAT_BUDGET_AT_TIME(const ModelArrays& m, GlobalConditions& gc, const Constants& c)
{
    const std::int32_t n = static_cast<std::int32_t>(m.HEAT_SER_TIME.extent(1));
    requireTable(m.HEAT_SER_QQS, "HEAT_SER_QQS", n);
    requireTable(m.HEAT_SER_QCL, "HEAT_SER_QCL", n);
    requireTable(m.HEAT_SER_QTMP, "HEAT_SER_QTMP", n);
    requireTable(m.HEAT_SER_QSDP, "HEAT_SER_QSDP", n);
    const SeriesPoint p = seriesPoint(m.HEAT_SER_TIME, n, gc.TIME, SeriesPick::First);
    if (!p.found) {
        clearHeatBudget(gc);
        return;
    }
    heatBudgetTerms(p.at(m.HEAT_SER_QQS), p.at(m.HEAT_SER_QCL), p.at(m.HEAT_SER_QTMP), p.at(m.HEAT_SER_QSDP), gc, c);
}

void SURFACE_HEAT_EXCHANGE(ModelArrays& m, const GlobalConditions& gc, const Constants& /*c*/,
                           const HeatExchangeInputs& in)
{
    const solver::FArray<double, 2>& T = in.temperature ? *in.temperature : m.TEMPERATURE;
    const solver::FArray<double, 2>& D = in.density ? *in.density : m.DENSITY;
    const std::int32_t nnode = static_cast<std::int32_t>(D.extent(1));
    requireTable(T, "TEMPERATURE", nnode, 1);
    requireTable(m.HEAT_FLUX_NODE, "HEAT_FLUX_NODE", nnode);
    if (in.nodeWind) requireTable(*in.nodeWind, "node wind speed", nnode);

    const auto sensible = [](double w) { return (widen(0.272f) * w + widen(0.48f)) * widen(2.77f); };
    const double hsRun = sensible(gc.WIND_SPEED);
    // Cleared budget terms (a constant solar input at or below 0, a time the
    // series does not cover): no exchange at all.
    const bool cleared = heatBudgetCleared(gc);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        const double rho = D(n, 1);
        if (rho == 0.0 || cleared) {
            m.HEAT_FLUX_NODE(n) = 0.0;
            continue;
        }
        const double hs = in.nodeWind ? sensible((*in.nodeWind)(n)) : hsRun;
        const double ts = T(n, 1);
        const double de = SAT_VAPOR_PRESSURE(ts) - gc.AIR_VAPOR;
        const double dt = ts - gc.AIR_TEMP;
        const double qh = hs * dt;
        const double qe = (de != 0.0 && dt != 0.0) ? qh / (widen(0.66f) * dt / de) : 0.0;
        const double tk = ts + widen(273.2f);
        const double tk3 = tk * tk * tk;
        // All terms in cal/m2/s (the solar input and STEFAN_BOLTZMANN are
        // already in those units); with budget terms the exchange runs by
        // night (a series' solar value of 0) as by day.
        m.HEAT_FLUX_NODE(n) =
            (gc.SOLAR_RAD - (gc.LW_COEF4 * (tk3 * tk) + gc.LW_COEF3 * tk3 * dt + qh + qe)) / rho / gc.RHO_WATER;
    }

    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.HEAT_FLUX_NODE, "HEAT_FLUX_NODE", x.maxNode);
    requireTable(m.HEAT_FORCE, "HEAT_FORCE", nact, 3);
    requireTable(m.ELEM_AREA3, "ELEM_AREA3", x.maxElem);
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = m.ELEM_LIST(i);
        for (int r = 1; r <= 3; ++r) m.HEAT_FORCE(i, r) = m.HEAT_FLUX_NODE(m.ELEM_LIST_NODES(i, r)) * m.ELEM_AREA3(e);
    }
    if (m.LAYER_NELEM.extent(1) > 1) layerTensor4(m, 1, 1, in.index, in.thick);
}

} // namespace layerflow
