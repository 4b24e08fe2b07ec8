#pragma once

// A flume for the bed step: the rectangle 0..10 x 0..2 meshed by the
// triangulation engine, water depth h over a flat bed (one layer, or the
// layers of layerDepths), Manning 0.03, ngrain classes of 1, 2, 3 mm with
// a bed of |MOVABLE_DEPTH| = 5 m (shares 50, 30, 20 percent of the first
// three classes), Ashida-Michiue bedload, porosity 40 %, no open
// boundaries unless groupEnds names ends of the flume; put through the bed set-up, the start-up of the bed step and
// the initial state.

#include "FlowMesh.h"

#include "layerflow/sediment/Stage.h"

#include <functional>

namespace sedtest {

struct StageCase {
    FlowMesh f;
    layerflow::SedimentWork w;

    static lftest::Mesh flume(double maxArea)
    {
        return lftest::meshPolygon({{0, 0}, {10, 0}, {10, 2}, {0, 2}}, maxArea);
    }

    // One open-boundary group per x in ends: the nodes of the flume's end
    // at that x (0 or 10).
    static std::vector<std::vector<int>> endGroups(const lftest::Mesh& mesh, const std::vector<double>& ends)
    {
        std::vector<std::vector<int>> groups;
        for (double x : ends) {
            groups.emplace_back();
            for (int n = 1; n <= mesh.nnode(); ++n)
                if (mesh.x[static_cast<std::size_t>(n - 1)] == x) groups.back().push_back(n);
        }
        return groups;
    }

    StageCase(int ngrain, std::vector<double> layerDepths = {}, double h = 1.0, double maxArea = 0.1,
              const std::function<void(StageCase&)>& conditions = {}, const std::vector<double>& groupEnds = {})
        : f(flume(maxArea), h, 0.03, ngrain, layerDepths, endGroups(flume(maxArea), groupEnds))
    {
        layerflow::GlobalConditions& gc = f.gc();
        layerflow::ModelArrays& m = f.m();
        const layerflow::Dimensions& d = f.s->d;
        gc.SED_STEP_INTERVAL = 100;
        gc.SED_STEP_COUNT = 0;
        gc.BED_ACCEL_FACTOR = 1.0;
        gc.STATIC_FRICTION = layerflow::widen(0.4f);
        gc.KINETIC_FRICTION = layerflow::widen(0.7f);
        gc.RAMDA = 40.0;
        gc.IFCS_00 = 1;
        const double shares[3] = {50.0, 30.0, 20.0};
        for (int k = 1; k <= ngrain; ++k) {
            const double dk = m.GRAIN_DIAM(k);
            m.GRAIN_SQRT_SGD3(k) = std::sqrt(m.GRAIN_SGD(k) * dk * dk);
            m.GRAIN_INV2D(k) = 1.0 / (2.0 * dk);
        }
        for (std::int32_t i = 1; i <= d.NNODE_SED; ++i) {
            m.MOVABLE_DEPTH(i) = -5.0;
            for (int l = 1; l <= 3; ++l)
                for (int k = 1; k <= ngrain; ++k) m.BED_FRACTION(i, k, l) = ngrain == 1 ? 100.0 : shares[k - 1];
        }
        if (conditions) conditions(*this);
        layerflow::sedimentBedSetup(d, m, gc);
        layerflow::sedimentShearSetup(d, m, gc, f.s->c);
        w.allocate(d, f.s->grid, m, gc);
        layerflow::sedimentInitialState(d, m, w, gc, f.s->c);
    }

    layerflow::ModelArrays& m() { return f.m(); }
    layerflow::GlobalConditions& gc() { return f.gc(); }
    const layerflow::Dimensions& d() const { return f.s->d; }
    double x(std::int32_t n) const { return f.s->grid.NODE_X(n); }
    double y(std::int32_t n) const { return f.s->grid.NODE_Y(n); }

    // The same velocity in every layer.
    void velocity(const std::function<void(double, double, double&, double&)>& uv)
    {
        for (std::int32_t n = 1; n <= d().NNODE; ++n)
            for (std::int32_t k = 1; k <= d().NLAYER; ++k) uv(x(n), y(n), m().U_VEL(n, k), m().V_VEL(n, k));
    }

    // One time step of the sediment model.
    void step() { layerflow::sedimentTimeStep(d(), f.s->grid, m(), w, gc(), f.s->c); }
    // Steps up to and including the next bed step.
    void bedStep()
    {
        for (int s = 0; s < gc().SED_STEP_INTERVAL; ++s) step();
    }
};

} // namespace sedtest
