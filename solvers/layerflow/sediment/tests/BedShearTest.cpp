// Bed shear on meshes with analytic flows: Manning's friction velocity of a
// uniform flow, the cap of the near-bed speed, the bed slopes of inclined
// planes, the streamline curvature of a solid-body rotation and the
// deflection of the near-bed flow.
#include "FlowMesh.h"

#include "layerflow/sediment/BedShear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layerflow;
using sedtest::FlowMesh;

constexpr double kPi = 3.141592653589793;

// Keeps a reference to the mesh, so the FlowMesh must outlive it. The fields are sized once from
// the mesh dimensions, and run() may be called again after a change of settings, as the rotation
// test does.
struct Shear {
    FlowMesh& f;
    BedShearFields fields;
    explicit Shear(FlowMesh& mesh) : f(mesh) { fields.allocate(f.s->d); }
    void run() { BED_SHEAR(f.s->d, f.s->grid, f.m(), fields, f.gc(), f.s->c); }
};

TEST(BedShear, UniformFlowFollowsManning)
{
    const double n = 0.02, U = 0.8, th = kPi / 6;
    for (const double h : {1.0, 2.5}) {
        SCOPED_TRACE(h);
        FlowMesh f(lftest::gridMesh(6, 5, 2.0, 1.5), h, n);
        f.velocity([&](double, double, double& u, double& v) { u = U * std::cos(th), v = U * std::sin(th); });
        Shear s(f);
        s.run();
        // The exponent 1/3 of the depth is the single-precision value.
        const double want = U * n * std::sqrt(f.gc().GRAVITY) * std::pow(h, -1.0 / 6.0);
        // At a depth of 1 the power is 1 whatever the exponent, so rounding error is the limit. At
        // 2.5 the single-precision 1/3 is off by about 1e-8, which shifts u* by about 5e-9 of its
        // value.
        const double tol = h == 1.0 ? 1e-12 : 1e-8;
        for (int i = 1; i <= f.s->d.NNODE; ++i) {
            EXPECT_NEAR(f.m().USTAR(i), want, tol * want) << i;
            EXPECT_NEAR(s.fields.DEPTH_MEAN_SPEED(i), U, 1e-15);
            // The across direction is the flow turned a quarter clockwise, (cos, sin) to (sin,
            // -cos), so it points to the right of the flow.
            EXPECT_NEAR(s.fields.TRANS_DIR_X(i), std::sin(th), 1e-15);
            EXPECT_NEAR(s.fields.TRANS_DIR_Y(i), -std::cos(th), 1e-15);
            EXPECT_EQ(s.fields.STREAM_CURVATURE(i), 0.0);
            EXPECT_EQ(s.fields.NEAR_BED_COS(i), 1.0);
            EXPECT_EQ(s.fields.NEAR_BED_SIN(i), 0.0);
            // The cap stays out of play here: u* is about 0.05 at depth 1, so 8.5 u* is about
            // 0.43, well below 1.25 U = 1.0.
            EXPECT_NEAR(s.fields.NEAR_BED_SPEED(i), 8.5 * f.m().USTAR(i), 1e-15);
            EXPECT_NEAR(f.m().VEL_BOTTOM_X(i), 8.5 * f.m().USTAR(i) * std::cos(th), 1e-14);
            EXPECT_NEAR(f.m().VEL_BOTTOM_Y(i), 8.5 * f.m().USTAR(i) * std::sin(th), 1e-14);
            EXPECT_DOUBLE_EQ(s.fields.TAU_STAR(i, 1), f.m().USTAR(i) * f.m().USTAR(i) / f.m().GRAIN_SGD(1));
        }
    }
}

TEST(BedShear, NearBedSpeedIsCappedAtOneAndAQuarterOfTheMeanSpeed)
{
    const double U = 0.5;
    FlowMesh f(lftest::gridMesh(4, 4, 1.0, 1.0), 1.0, 0.1, 2); // 8.5 u* = 2.66 U
    f.velocity([&](double, double, double& u, double& v) { u = 0.0, v = U; });
    f.gc().icon(12) = 1;
    Shear s(f);
    s.run();
    for (int i = 1; i <= f.s->d.NNODE; ++i) {
        // The cap lowers u* itself, to 0.625 / 8.5 = 0.0735, and not just the near-bed speed. The
        // shear and the ratio below must be formed from the lowered value; with the uncapped u*
        // the shear would be about 4.5 times as large.
        EXPECT_EQ(f.m().USTAR(i), 1.25 * U / 8.5);
        EXPECT_EQ(s.fields.NEAR_BED_SPEED(i), 1.25 * U);
        for (int k = 1; k <= 2; ++k) {
            EXPECT_DOUBLE_EQ(s.fields.TAU_STAR(i, k), std::pow(1.25 * U / 8.5, 2) / f.m().GRAIN_SGD(k));
            // EntrainmentTest fills this array with u* over the fall velocity; the divisors
            // expected here are 0.1 for class 1 and 0.2 for class 2.
            EXPECT_DOUBLE_EQ(f.m().SEDIMENT_TRANSPORT_A78(i, k), f.m().USTAR(i) / (0.1 * k));
        }
    }
}

TEST(BedShear, InclinedPlanesGiveTheSineOfTheirSlope)
{
    struct Case {
        double flow, rise, q; // flow direction, direction of steepest rise (radians), gradient
    };
    const double q = 0.3;
    // In order: straight uphill along x, the same oblique to the mesh, a gentle slope, a rise
    // purely to the right of the flow, that again at an oblique angle, and a flow straight
    // downhill, where the slope along the flow is negative.
    for (const Case& c : {Case{0.0, 0.0, q}, Case{kPi / 6, kPi / 6, q}, Case{2.0, 2.0, 0.05}, Case{0.0, -kPi / 2, q},
                          Case{1.0, 1.0 - kPi / 2, q}, Case{0.4, 0.4 + kPi, q}}) {
        SCOPED_TRACE(std::to_string(c.flow) + " " + std::to_string(c.rise));
        lftest::Mesh mesh = lftest::gridMesh(5, 5, 1.0, 1.3);
        FlowMesh f(mesh, 1.0, 0.02);
        for (int i = 1; i <= f.s->d.NNODE; ++i) {
            // A plane is linear in x and y, so linear triangles reproduce its gradient exactly;
            // that is why boundary nodes are held to 1e-12 as well.
            f.m().BED_ELEV(i) = c.q * (std::cos(c.rise) * f.s->grid.NODE_X(i) + std::sin(c.rise) * f.s->grid.NODE_Y(i));
        }
        f.velocity([&](double, double, double& u, double& v) { u = std::cos(c.flow), v = std::sin(c.flow); });
        Shear s(f);
        s.run();
        // The gradient is projected on the flow and on the direction a quarter turn to its right,
        // so a bed rising to the right counts as positive across.
        const double along = c.q * std::cos(c.rise - c.flow), across = c.q * std::cos(c.rise - (c.flow - kPi / 2));
        for (int i = 1; i <= f.s->d.NNODE; ++i) {
            // The projected gradient is a tangent and the field holds the sine: 0.3 becomes 0.3 /
            // sqrt(1.09) = 0.2873.
            EXPECT_NEAR(s.fields.BED_SLOPE_S(i), along / std::sqrt(1 + along * along), 1e-12) << i;
            EXPECT_NEAR(s.fields.BED_SLOPE_N(i), across / std::sqrt(1 + across * across), 1e-12) << i;
        }
    }
}

// Points run counter-clockwise, and the first one is not repeated at the end.
lftest::Ring circle(double r, int n)
{
    lftest::Ring ring;
    for (int j = 0; j < n; ++j) ring.push_back({r * std::cos(2 * kPi * j / n), r * std::sin(2 * kPi * j / n)});
    return ring;
}

TEST(BedShear, SolidBodyRotationHasTheCurvatureOfItsCircles)
{
    lftest::Ring inner = circle(5.0, 128);
    // The hole's ring runs clockwise, opposite to the outer one. With 128 and 256 points both
    // rings have segments about 0.245 long.
    std::reverse(inner.begin(), inner.end());
    FlowMesh f(lftest::meshRegion({circle(10.0, 256), inner}, {{0.0, 0.0}}, 0.0125), 2.0, 0.02);
    const double w = 0.1;
    f.velocity([&](double x, double y, double& u, double& v) { u = -w * y, v = w * x; });
    f.gc().SNS_PAR = 1;
    // With a depth of 2 the product SNS h is 1, so the tangent equals the curvature in size, about
    // 0.2 at most, and stays clear of the 0.5 limit tested further down.
    f.gc().SNS = 0.5;
    Shear s(f);
    s.run();
    int interior = 0;
    for (int i = 1; i <= f.s->d.NNODE; ++i) {
        const double r = std::hypot(f.s->grid.NODE_X(i), f.s->grid.NODE_Y(i));
        // Leaves out the nodes on the two rings, which have triangles on one side only.
        if (r < 5.05 || r > 9.95) continue;
        ++interior;
        // The deflection is checked against this computed curvature, not 1/r, so the 3 % mesh
        // error does not enter the tight tolerances below.
        const double kappa = s.fields.STREAM_CURVATURE(i);
        ASSERT_NEAR(kappa, 1.0 / r, 0.03 / r) << "node " << i << " at r = " << r;
        // The near-bed flow turns towards the centre by atan(SNS h kappa).
        const double t = -kappa * 0.5 * 2.0;
        EXPECT_DOUBLE_EQ(s.fields.TAN_DEFLECT(i), t);
        EXPECT_NEAR(s.fields.NEAR_BED_SIN(i) / s.fields.NEAR_BED_COS(i), t, 1e-12);
        const double radial =
            (f.m().VEL_BOTTOM_X(i) * f.s->grid.NODE_X(i) + f.m().VEL_BOTTOM_Y(i) * f.s->grid.NODE_Y(i)) / r;
        // The rotation is counter-clockwise, so the centre lies to the left, the negative across
        // direction.
        EXPECT_LT(radial, 0.0);
    }
    // Guards against a mesh or radius filter that leaves the loop with next to nothing to check.
    EXPECT_GT(interior, 100);

    // A strong secondary flow: the deflection is held at 0.5.
    f.gc().SNS = 100.0;
    // SNS h kappa is now 200 / r, at least 20 in the ring, so the limit acts at each node checked.
    s.run();
    for (int i = 1; i <= f.s->d.NNODE; ++i) {
        const double r = std::hypot(f.s->grid.NODE_X(i), f.s->grid.NODE_Y(i));
        if (r > 5.05 && r < 9.95) {
            EXPECT_EQ(s.fields.TAN_DEFLECT(i), -0.5);
        }
    }
}

TEST(BedShear, StillWaterAndDryNodes)
{
    FlowMesh f(lftest::gridMesh(3, 3, 1.0, 1.0), 1.0, 0.02);
    f.velocity([&](double, double, double& u, double& v) { u = 0.3, v = 0.0; });
    for (int i : {1, 2}) f.m().U_VEL(i, 1) = 0.0;
    f.m().LAYER_THICK(1, 1) = 0.0; // no depth: no infinity from depth^(-1/3)
    // Node 9 keeps its velocity and thickness, so its zeros below must come from the dry flag.
    f.m().ACTIVE_LAYER(9, 1) = 0;
    Shear s(f);
    s.run();
    for (int i : {1, 2}) { // no flow: across-direction (1, 0), nothing moves
        EXPECT_EQ(s.fields.TRANS_DIR_X(i), 1.0);
        EXPECT_EQ(s.fields.TRANS_DIR_Y(i), 0.0);
        EXPECT_EQ(f.m().USTAR(i), 0.0);
        EXPECT_EQ(s.fields.NEAR_BED_SPEED(i), 0.0);
        EXPECT_EQ(s.fields.NEAR_BED_COS(i), 0.0);
    }
    EXPECT_EQ(s.fields.TRANS_DIR_Y(3), -1.0); // flow along +x, cosine below 1e-15 cut
    EXPECT_EQ(s.fields.TRANS_DIR_X(3), 0.0);
    EXPECT_EQ(f.m().USTAR(9), 0.0);
    EXPECT_EQ(s.fields.DEPTH_MEAN_U(9), 0.0);
    EXPECT_EQ(f.m().VEL_BOTTOM_X(9), 0.0);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(std::isfinite(s.fields.STREAM_CURVATURE(i)));
        EXPECT_TRUE(std::isfinite(f.m().USTAR(i)));
    }
}

TEST(BedShear, FrictionVelocityOfANodeWithoutDepthOrSpeedIsZero)
{
    // The start-up call: speeds of the bottom layer and the initial depths;
    // node 1 has neither (depth^(-1/3) is infinite there).
    FlowMesh f(lftest::gridMesh(3, 3, 1.0, 1.0), 1.0, 0.02);
    solver::FArray<double, 1> ustar(9), speed(9), depth(9);
    speed.fill(0.4);
    depth.fill(1.0);
    speed(1) = depth(1) = 0.0;
    // Speed and depth come in as arguments, so no BED_SHEAR call is needed first.
    FRICTION_VELOCITY(f.m(), 9, ustar, speed, depth, f.s->c);
    EXPECT_EQ(ustar(1), 0.0);
    EXPECT_NEAR(ustar(9), 0.4 * 0.02 * std::sqrt(f.gc().GRAVITY), 1e-12);
}

TEST(BedShear, WithoutSecondaryFlowMultiLayerNodesTakeTheirBottomLayer)
{
    // Two layers (interface 0.5 m below the surface, depth 2 m): the surface
    // layer runs along x, the bottom layer along y.
    for (const int sns : {0, 1}) {
        SCOPED_TRACE("SNS_PAR " + std::to_string(sns));
        FlowMesh f(lftest::gridMesh(3, 3, 1.0, 1.0), 2.0, 0.02, 1, {0.5});
        // The checks below read layer 2 of the centre node, so the test stops if the layering
        // differs.
        ASSERT_EQ(f.m().NODE_NLAYER(5), 2);
        for (int i = 1; i <= 9; ++i) {
            f.m().U_VEL(i, 1) = 0.8, f.m().V_VEL(i, 1) = 0.0;
            f.m().U_VEL(i, 2) = 0.0, f.m().V_VEL(i, 2) = 0.3;
        }
        f.gc().SNS_PAR = sns;
        Shear s(f);
        s.run();
        const int i = 5;
        EXPECT_EQ(s.fields.BOTTOM_LAYER(i), 2);
        const double h1 = f.m().LAYER_THICK(i, 1), h2 = f.m().LAYER_THICK(i, 2);
        // Thicknesses 0.5 and 1.5 give a mean of (0.2, 0.225), about 48 degrees from x.
        EXPECT_DOUBLE_EQ(s.fields.DEPTH_MEAN_U(i), 0.8 * h1 / (h1 + h2));
        EXPECT_DOUBLE_EQ(s.fields.DEPTH_MEAN_V(i), 0.3 * h2 / (h1 + h2));
        if (sns == 0) {
            EXPECT_EQ(f.m().VEL_BOTTOM_X(i), 0.0);
            EXPECT_EQ(f.m().VEL_BOTTOM_Y(i), 0.3);
            // Here u* follows from the bottom speed, 0.3 / 8.5 = 0.0353; Manning with the mean
            // speed would give about 0.017. The cap, 1.25 times 0.301, is not reached.
            EXPECT_DOUBLE_EQ(f.m().USTAR(i), 0.3 / 8.5);
            EXPECT_DOUBLE_EQ(s.fields.TAU_STAR(i, 1), std::pow(0.3 / 8.5, 2) / f.m().GRAIN_SGD(1));
            // The bottom flow turns to the left of the depth-mean flow.
            const double th = std::atan2(s.fields.DEPTH_MEAN_V(i), s.fields.DEPTH_MEAN_U(i));
            EXPECT_NEAR(s.fields.NEAR_BED_COS(i), std::cos(kPi / 2 - th), 1e-12);
            EXPECT_NEAR(s.fields.NEAR_BED_SIN(i), -std::sin(kPi / 2 - th), 1e-12);
        } else {
            // The deflection model: the near-bed flow along the depth-mean flow.
            EXPECT_EQ(s.fields.NEAR_BED_COS(i), 1.0);
            // Compares directions by their ratio, 0.225 / 0.2 = 1.125, and leaves the magnitude
            // open. The flow is uniform, so there is no curvature to deflect it.
            EXPECT_NEAR(f.m().VEL_BOTTOM_Y(i) / f.m().VEL_BOTTOM_X(i),
                        s.fields.DEPTH_MEAN_V(i) / s.fields.DEPTH_MEAN_U(i), 1e-12);
        }
    }
}

} // namespace
