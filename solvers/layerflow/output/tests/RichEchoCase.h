#pragma once

// The rich case of the echo tests: every kind of open boundary, tides of 3
// and 12 constituents, a wind series, vegetation, inflow points and the
// density model, on the model record of OutputModel.

#include "OutputFixture.h"

#include "layerflow/core/Conditions.h"

namespace lftest {

using namespace layerflow;

// The counts of the rich case: seven boundary groups of two nodes, series
// of 12 points, three wind points, two inflow points, two heat points.
inline void richCounts(Dimensions& d)
{
    d.NBOUND = 7;
    d.NBND_NODE_MAX = 2;
    d.NSERIES = 13;
    d.NTIDE_CONST = 12;
    d.NWIND_SERIES = 3;
    d.NINFLOW_PT = 2;
    d.NHEAT_SERIES = 2;
}

// A run with every kind of open boundary, tides of 3 and 12 constituents,
// a wind series, vegetation and inflow points, on 11 layers.
inline void fillRichCase(OutputModel& r, GlobalConditions& gc)
{
    ModelArrays& m = *r.m;
    gc.TITLE = "河川 test run";
    gc.NCODE1 = 4, gc.NCODE2 = 3, gc.NBOUND = 7;
    gc.LAYER_MODE = 1;
    gc.START_TIME = 3600.0, gc.DT = 0.5, gc.NSTEP = 14400;
    gc.PRN_STEP1 = 1, gc.PRN_STEPN = 14400, gc.PRN_DSTEP = 720;
    gc.PLT_STEP1 = 2, gc.PLT_STEPN = 14000, gc.PLT_DSTEP = 360;
    gc.icon(3) = 1, gc.icon(4) = 1, gc.icon(5) = 1, gc.icon(6) = 1, gc.icon(9) = 1, gc.icon(10) = 1;
    gc.icon(14) = 2, gc.icon(15) = 1;
    gc.GRAVITY = static_cast<double>(9.8f), gc.LATITUDE = 35.25, gc.CORIOLIS = 8.4168e-5;
    for (int e = 1; e <= r.d.NELEM; ++e) m.VEG_COEF(e) = e % 2 == 0 ? 0.5 : 0.0;
    for (int k = 1; k <= r.d.NLAYER; ++k) m.LAY_DEP(k) = 0.5 * k, m.DEN_INT(k) = 1000.0 + 0.25 * k;
    for (int i = 1; i <= 3; ++i) {
        m.WIND_SER_TIME(i) = 3600.0 * (i - 1), m.WIND_SER_DIR(i) = 90.0 * i, m.WIND_SER_SPEED(i) = 1.5 * i;
    }
    const int kinds[] = {0, 1, 11, 2, 13, 25, 4, 9};
    for (int g = 1; g <= 7; ++g) {
        m.BND_TYPE(g) = kinds[g];
        m.BND_NNODE(g) = g == 7 ? 0 : 2;
        m.BND_NODES(g, 1) = g, m.BND_NODES(g, 2) = 100000 + g;
    }
    gc.NTIDE_BC = 2;
    for (int k = 1; k <= 2; ++k) {
        m.TIDE_GROUP(k) = k;
        m.TIDE_COUNT(k) = k == 1 ? 3 : 12;
        for (int c = 1; c <= m.TIDE_COUNT(k); ++c) {
            m.T_PERIOD(k, c) = 12.42 + c, m.AMPLITUDE(k, c) = 0.1 * c, m.AVRG_WELE(k, c) = -0.05 * c;
            for (int i = 1; i <= 2; ++i) m.TIDE_PHASE_NODE(k, i, c) = 10.0 * c + i;
        }
        m.TIDE_NODES(k, 1) = 11 * k, m.TIDE_NODES(k, 2) = 12 * k;
    }
    gc.NLEVEL_BC = 2;
    m.LEVEL_GROUP(1) = 3, m.LEVEL_GROUP(2) = 5, m.LEVEL_SER_LEN(1) = 3, m.LEVEL_SER_LEN(2) = 2;
    gc.NDISCH_BC = 2;
    m.DISCH_GROUP(1) = 4, m.DISCH_GROUP(2) = 5, m.DISCH_SER_LEN(1) = 3, m.DISCH_SER_LEN(2) = 2;
    for (int k = 1; k <= 2; ++k) {
        for (int j = 1; j <= 2; ++j) {
            m.TIME_EL_OUT(k, j) = 600.0 * j, m.ELV_OUT(k, j) = 1.25 - 0.5 * j;
            m.HYDRO_TIME(k, j) = 900.0 * j, m.HYDRO_QQ(k, j) = 12.34567 * j, m.DISCH_SERIES_LEVEL(k, j) = 0.75 * j;
        }
    }
    gc.NHQ_BC = 1;
    m.HQ_GROUP(1) = 6, m.H_Q_PARM_A(1) = 2.5, m.H_Q_PARM_B(1) = -0.125;
    gc.NINFLOW = 2;
    for (int p = 1; p <= 2; ++p) {
        m.INFLOW_NODE(p) = 3 + p, m.INFLOW_NQ(p) = p;
        for (int j = 1; j <= p; ++j) m.INFLOW_QTIME(p, j) = 60.0 * j, m.INFLOW_Q(p, j) = 0.5 * j;
        m.INFLOW_TEMP(p) = 15.0 + p, m.INFLOW_CHLOR(p) = 0.01 * p;
    }
    // Density: uniform initial fields, uniform diffusion, a heat series,
    // boundaries constant per layer (group 1) and per node (group 2).
    gc.DEN_INT_P = 0, gc.IDH_PARA = 0, gc.IDV_PARA = 1, gc.HEAT_SERIES_MODE = 1;
    for (int k = 1; k <= r.d.NLAYER; ++k) {
        m.TTT_INT(1, k) = 20.0 - 0.5 * k, m.SAL_INT(1, k) = 16.0 + 0.125 * k;
        m.DEN_DIFF_H1(1, k) = 0.05 * k, m.DEN_DIFF_V(1, k) = 0.001 * k;
        for (int g = 1; g <= 2; ++g) {
            m.TMP_BND(g, k) = 18.0 + k, m.SAL_BND(g, k) = 17.5;
            for (int i = 1; i <= 2; ++i) m.TMP_BND_NODE(g, i, k) = 10.0 + i + k, m.SAL_BND_NODE(g, i, k) = 0.5 * i;
        }
    }
    m.DEN_BND_TYPE(1) = 1, m.DEN_BND_TYPE(2) = 2;
    for (int i = 1; i <= r.d.NHEAT_SERIES; ++i) {
        m.HEAT_SER_TIME(i) = 3600.0 * i, m.HEAT_SER_QQS(i) = 0.25 * i, m.HEAT_SER_QCL(i) = 0.3;
        m.HEAT_SER_QTMP(i) = 21.5, m.HEAT_SER_QSDP(i) = 0.65;
    }
}

} // namespace lftest
