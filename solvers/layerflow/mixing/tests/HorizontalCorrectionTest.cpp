// The horizontal terms of the scalar transport against what the scheme
// itself holds: a Gaussian pulse carried by a steady, uniform current must
// spread with the scheme's own diffusivity E = K + a L(a / K) (a = |u| dx,
// L the upwind factor), on a mesh whose triangles' diagonals cross the
// current and on one whose triangles have no such pair of corners; the
// bounded operator alone adds its exchange across the diagonals, the flux
// correction takes it back. The correction keeps the content, a uniform
// field, and every node within the values around it.
#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using Real2 = solver::FArray<double, 2>;

// A mesh of nx x ny nodes dx apart in x whose rows are offset by half a
// spacing in turn, dy = dx sqrt(3) / 2 apart: equilateral triangles, each
// with one side along x.
lftest::Mesh equilateralMesh(int nx, int ny, double dx)
{
    lftest::Mesh m;
    const double dy = dx * std::sqrt(3.0) / 2.0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            m.x.push_back(dx * i + (j % 2 == 1 ? 0.5 * dx : 0.0));
            m.y.push_back(dy * j);
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = j * nx + i + 1, b = a + 1, c = a + nx, d = c + 1;
            if (j % 2 == 0)
                m.triangles.insert(m.triangles.end(), {a, b, c, b, d, c});
            else
                m.triangles.insert(m.triangles.end(), {a, b, d, a, d, c});
        }
    return m;
}

// One transport case: the single-substance model (COD) in three equal
// layers of 1 m carried at u along x, the horizontal value K in both
// directions (the upwind form: E = K + a L(a / K)), no vertical exchange.
class Pulse {
public:
    Pulse(const lftest::Mesh& mesh, double u, double K, double dt)
    {
        lftest::buildLayeredModel(lm_, mesh, 1e30, 3, false, [](Dimensions& d) {
            d.NNODE_WQ = d.NNODE;
            d.NELEM_WQ = d.NELEM;
        });
        ModelArrays& m = *lm_.m;
        GlobalConditions& gc = conditions();
        gc.DT = dt;
        gc.icon(7) = 1;
        gc.IDHP_PARA = 0;
        gc.IDVP_PARA = 1;
        lm_.setColumns([](double, double, int) { return 1.0; });
        lm_.setStepFriction(gc);
        INIT_STEP_COEFFICIENTS(lm_.grid, m, gc, constants());
        m.U_VEL.fill(u);
        m.V_VEL.fill(0.0);
        m.W_VEL.fill(0.0);
        scalarAdvectionMatrices(m);
        for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
            for (int k = 1; k <= 3; ++k) {
                m.ELEM_UPEAK(i, k) = std::fabs(u) * m.ELEM_SPAN_X(m.ELEM_LIST(i));
                m.ELEM_VPEAK(i, k) = 0.0;
            }
        m.WQ_DIFF_HX.fill(K);
        m.WQ_DIFF_HY.fill(K);
        m.WQ_DIFF_V.fill(0.0);
    }

    ModelArrays& m() { return *lm_.m; }
    const lftest::LayeredModel& model() const { return lm_; }

    // Steps of the transport and the update with the given horizontal terms.
    void run(int steps, HorizontalTerms form)
    {
        ModelArrays& m = *lm_.m;
        const GlobalConditions& gc = conditions();
        TransportBatch b;
        b.vertical = {{&m.COD_LOSS, &m.COD, &m.COD_VERT}};
        b.nodes = lm_.nnode();
        TransportCoefficients co{gc.qualityHorizontal(), gc.qualityVertical(), &m.WQ_DIFF_HX, &m.WQ_DIFF_HY,
                                 &m.WQ_DIFF_V,           &m.WQ_DIFF_EX,        &m.WQ_DIFF_EY};
        co.horizontalTerms = form;
        for (int s = 0; s < steps; ++s) {
            clearLosses(m, WaterQualityModel::Single);
            diffuseScalars(m, co, b);
            WQ1_UPDATE(m);
        }
    }

    // The content of layer 1 (lumped volume times value), its centre and
    // its variance along x.
    struct Moments {
        double content, centre, variance;
    };
    Moments moments() const
    {
        const ModelArrays& m = *lm_.m;
        double s = 0.0, sx = 0.0, sxx = 0.0;
        // (The ends are open: the content is kept to round-off only in a
        // closed basin.)
        for (int n = 1; n <= lm_.nnode(); ++n) {
            const double w = m.NODE_VOLUME(n, 1) * m.COD(n, 1), x = lm_.x(n);
            s += w;
            sx += w * x;
            sxx += w * x * x;
        }
        const double centre = sx / s;
        return {s, centre, sxx / s - centre * centre};
    }

private:
    lftest::LayeredModel lm_;
};

struct PulseCase {
    const char* mesh;
    bool diagonals; // the triangles' diagonals cross the current
    double dx;
};

// The pulse's diffusivity over 1500 s (the rate of growth of its variance
// along x, halved) against E of the operator, with each form of the
// horizontal terms: 0.5 m/s, K = 1 m2/s, 1-s steps (the explicit step
// takes u^2 DT / 2 = 0.125 m2/s off), the pulse 4 spacings wide at the
// start and 6 of its widths from the inflow end, the outflow end 8 of its
// widths at the end away.
TEST(HorizontalCorrection, APulseInASteadyCurrentSpreadsWithTheSchemesDiffusivity)
{
    const double u = 0.5, K = 1.0, dt = 1.0, first = 100.0, time = 1500.0;
    for (const PulseCase pc :
         {PulseCase{"right triangles, 20 m", true, 20.0}, PulseCase{"right triangles, 50 m", true, 50.0},
          PulseCase{"equilateral triangles, 20 m", false, 20.0}}) {
        SCOPED_TRACE(pc.mesh);
        const double sigma = 4.0 * pc.dx, x0 = 6.0 * sigma, E0 = K + u * pc.dx; // E0 above E
        const double length = x0 + u * (first + time) + 8.0 * std::sqrt(sigma * sigma + 2.0 * E0 * (first + time));
        const int nx = static_cast<int>(std::ceil(length / pc.dx)) + 1;
        const lftest::Mesh mesh = pc.diagonals ? lftest::gridMesh(nx, 5, pc.dx, pc.dx) : equilateralMesh(nx, 6, pc.dx);
        double spread[2] = {0.0, 0.0}, E = 0.0;
        for (const HorizontalTerms form : {HorizontalTerms::Bounded, HorizontalTerms::FluxCorrected}) {
            Pulse p(mesh, u, K, dt);
            for (int k = 1; k <= 3; ++k)
                for (int n = 1; n <= p.model().nnode(); ++n)
                    p.m().COD(n, k) = 10.0 * std::exp(-0.5 * std::pow((p.model().x(n) - x0) / sigma, 2));
            p.run(static_cast<int>(first / dt), form);
            const Pulse::Moments a = p.moments();
            p.run(static_cast<int>(time / dt), form);
            const Pulse::Moments b = p.moments();
            E = p.m().WQ_DIFF_EX(1, 1);
            const int f = form == HorizontalTerms::Bounded ? 0 : 1;
            spread[f] = (b.variance - a.variance) / (2.0 * time);
            std::printf("%s, %s: diffusivity %.3f m2/s, E %.3f m2/s (%.3f), centre moved %.2f m of %.2f\n", pc.mesh,
                        f == 0 ? "bounded" : "flux-corrected", spread[f], E, spread[f] / E, b.centre - a.centre,
                        u * time);
            EXPECT_NEAR(b.centre - a.centre, u * time, 1e-3 * u * time);
        }
        EXPECT_NEAR(spread[1], E, 0.05 * E);
        EXPECT_GT(spread[0], 1.05 * E);
    }
}

// A square pulse (1 in 200 m of 0) carried 1000 m by 0.5 m/s with almost no
// diffusivity of its own (K = 0.01 m2/s: E is the upwind part, about
// |u| dx = 10 m2/s): with either form it stays within 0 and 1 in every step
// and keeps its content; the correction keeps more of its peak (0.361
// against 0.338) and a smaller spread (204 m against 213 m).
TEST(HorizontalCorrection, ASquarePulseStaysWithinItsValuesAndKeepsSharper)
{
    const double u = 0.5, dx = 20.0, x0 = 600.0, width = 200.0;
    const int nx = 161; // the outflow end 8 of the final spread beyond the pulse
    const lftest::Mesh mesh = lftest::gridMesh(nx, 5, dx, dx);
    double peak[2] = {0.0, 0.0}, spread[2] = {0.0, 0.0};
    for (const HorizontalTerms form : {HorizontalTerms::Bounded, HorizontalTerms::FluxCorrected}) {
        const int f = form == HorizontalTerms::Bounded ? 0 : 1;
        Pulse p(mesh, u, 0.01, 2.0);
        for (int k = 1; k <= 3; ++k)
            for (int n = 1; n <= p.model().nnode(); ++n)
                p.m().COD(n, k) = std::fabs(p.model().x(n) - x0) < 0.5 * width ? 1.0 : 0.0;
        const double before = p.moments().content;
        for (int step = 0; step < 1000; ++step) {
            p.run(1, form);
            for (int k = 1; k <= 3; ++k)
                for (int n = 1; n <= p.model().nnode(); ++n) {
                    ASSERT_GE(p.m().COD(n, k), -1e-12) << step << ": " << n << ", " << k;
                    ASSERT_LE(p.m().COD(n, k), 1.0 + 1e-12) << step << ": " << n << ", " << k;
                }
        }
        const Pulse::Moments after = p.moments();
        EXPECT_NEAR(after.content, before, 1e-9 * before);
        for (int n = 1; n <= p.model().nnode(); ++n) peak[f] = std::max(peak[f], p.m().COD(n, 1));
        spread[f] = std::sqrt(after.variance);
    }
    std::printf("square pulse after 1000 m: peak %.3f bounded, %.3f corrected; spread %.1f m, %.1f m (%.1f m at "
                "the start)\n",
                peak[0], peak[1], spread[0], spread[1], width / std::sqrt(12.0));
    EXPECT_GT(peak[1], peak[0] + 0.015);
    EXPECT_LT(spread[1], 0.98 * spread[0]);
}

} // namespace
