/*
 * Derives, for one bed step, the shear and the near-bed flow that drive sediment at each active
 * node. Layer velocities are averaged over depth, and the mean direction sets a local frame in
 * which the bed slopes are measured. The mean speed then gives the friction velocity and, through
 * the velocity gradients, the streamline curvature, which turns the near-bed flow away from the
 * mean flow. The passes share BedShearFields and USTAR and must run in the order of BED_SHEAR,
 * since each reads what earlier ones left. USTAR is final only after the near-bed pass, which may
 * lower or replace it.
 */
#include "layerflow/sediment/BedShear.h"

#include "layerflow/mesh/Geometry.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// The per-class shear of node i from its friction velocity.
void classShear(ModelArrays& m, BedShearFields& f, I32 i, I32 ngrain)
{
    // The values hold for the present USTAR only, so each later change of USTAR in nearBedFlow is
    // followed by another call.
    for (I32 k = 1; k <= ngrain; ++k) f.TAU_STAR(i, k) = m.USTAR(i) * m.USTAR(i) / m.GRAIN_SGD(k);
}

bool isActive(const ModelArrays& m, I32 i) { return m.ACTIVE_LAYER(i, 1) == 1; }

// Turns a component of rounding size, such as 1e-16, into an exact 0 so that later tests against 0
// work.
double cut(double v) { return std::fabs(v) < 1e-15 ? 0.0 : v; }

// Clears the fields and the near-bed values of the step.
void clearShearFields(ModelArrays& m, BedShearFields& f, I32 ns)
{
    // Clearing is required, not just tidy: depth, velocity, slope and curvature are built up with
    // += and inactive nodes are skipped. TAU_STAR is not cleared; an inactive node keeps its old
    // value there, but its USTAR of 0 makes BEDLOAD_RATES pass it over.
    for (solver::FArray<double, 1>* a :
         {&f.DEPTH_MEAN_U, &f.DEPTH_MEAN_V, &f.DEPTH_MEAN_SPEED, &f.TRANS_DIR_X, &f.TRANS_DIR_Y, &f.BED_SLOPE_N,
          &f.BED_SLOPE_S, &f.NEAR_BED_SPEED, &f.NEAR_BED_COS, &f.NEAR_BED_SIN, &f.STREAM_CURVATURE, &f.TAN_DEFLECT,
          &f.FLOW_DEPTH}) {
        a->fill(0.0);
    }
    f.BOTTOM_LAYER.fill(0);
    for (I32 i = 1; i <= ns; ++i) {
        m.USTAR(i) = 0.0;
        m.VEL_BOTTOM_X(i) = 0.0;
        m.VEL_BOTTOM_Y(i) = 0.0;
    }
}

// The bottom layer of the depth mean and the depth-mean velocity.
void depthMeanVelocity(const ModelArrays& m, BedShearFields& f, I32 ns)
{
    // Bottom layer of the depth mean.
    for (I32 i = 1; i <= ns; ++i) {
        if (!isActive(m, i)) continue;
        const I32 k = m.NODE_NLAYER(i);
        // The deepest layer k is used unless it is inactive or, with its edge flag set, the layer
        // above is not flagged as well; then k - 1 is taken. A node with three layers, flagged in
        // layer 3 but not in layer 2, gets 2. Inactive nodes stay at 0, which later loops treat as
        // having no layers.
        if (k == 1) {
            f.BOTTOM_LAYER(i) = 1;
        } else if (m.LAYER_EDGE_FLAG(i, k) == 0) {
            f.BOTTOM_LAYER(i) = m.ACTIVE_LAYER(i, k) == 1 ? k : k - 1;
        } else {
            f.BOTTOM_LAYER(i) = m.LAYER_EDGE_FLAG(i, k - 1) == 1 ? k : k - 1;
        }
    }

    // Depth-mean velocity.
    for (I32 i = 1; i <= ns; ++i) {
        if (!isActive(m, i)) continue;
        for (I32 j = 1; j <= f.BOTTOM_LAYER(i); ++j) {
            f.FLOW_DEPTH(i) += m.LAYER_THICK(i, j);
            f.DEPTH_MEAN_U(i) += m.U_VEL(i, j) * m.LAYER_THICK(i, j);
            f.DEPTH_MEAN_V(i) += m.V_VEL(i, j) * m.LAYER_THICK(i, j);
        }
        // A node without depth gets zero velocity, hence zero speed, and so also skips the
        // negative power of the depth in FRICTION_VELOCITY.
        if (f.FLOW_DEPTH(i) == 0.0) {
            f.DEPTH_MEAN_U(i) = f.DEPTH_MEAN_V(i) = 0.0;
        } else {
            f.DEPTH_MEAN_U(i) /= f.FLOW_DEPTH(i);
            f.DEPTH_MEAN_V(i) /= f.FLOW_DEPTH(i);
        }
    }
}

// Direction across the flow and the bed slopes in the turned frame.
void crossFlowBedSlopes(const Grid& grid, const ModelArrays& m, BedShearFields& f, const Constants& c, I32 ns)
{
    for (I32 i = 1; i <= ns; ++i) {
        if (!isActive(m, i)) continue;
        // The direction is the mean flow turned clockwise by a right angle, so it points to the
        // right of the flow. Flow along +x gives (0, -1); the flow direction itself is
        // (-TRANS_DIR_Y, TRANS_DIR_X).
        const double theta = SAFE_ATAN2(f.DEPTH_MEAN_V(i), f.DEPTH_MEAN_U(i), c.HALF_PI);
        f.TRANS_DIR_X(i) = cut(std::cos(theta - c.HALF_PI));
        f.TRANS_DIR_Y(i) = cut(std::sin(theta - c.HALF_PI));
        const double cs = f.TRANS_DIR_X(i), sn = f.TRANS_DIR_Y(i);
        I32 counted = 0;
        for (I32 s = 1; s <= m.NODE_ELEM_COUNT(i); ++s) {
            const I32 e = m.NODE_ELEM_LIST(i, s);
            const I32 p[3] = {grid.ELEM_N1(e), grid.ELEM_N2(e), grid.ELEM_N3(e)};
            if (m.ACTIVE_LAYER(p[0], 1) * m.ACTIVE_LAYER(p[1], 1) * m.ACTIVE_LAYER(p[2], 1) != 1) continue;
            double xi[3], eta[3], z[3];
            for (int a = 0; a < 3; ++a) {
                const double x = grid.NODE_X(p[a]), y = grid.NODE_Y(p[a]);
                // xi runs across the flow to the right and eta along the flow.
                xi[a] = cs * x + sn * y;
                eta[a] = cs * y - sn * x;
                z[a] = m.BED_ELEV(p[a]);
            }
            double A = (z[1] - z[2]) * eta[0] + (z[2] - z[0]) * eta[1] + (z[0] - z[1]) * eta[2];
            double B = z[2] * (xi[0] - xi[1]) + z[0] * (xi[1] - xi[2]) + z[1] * (xi[2] - xi[0]);
            double C = xi[2] * (eta[0] - eta[1]) + xi[0] * (eta[1] - eta[2]) + xi[1] * (eta[2] - eta[0]);
            // The square roots below lose the sign of C. Flipping all three together keeps the
            // plane's slope the same for corners numbered in either sense.
            if (C < 0.0) A = -A, B = -B, C = -C;
            // A and B are minus C times the bed gradient across and along the flow, so each term
            // is the sine of the slope angle, positive where the bed rises to the right or
            // downstream. A rise of 0.1 per unit length gives 0.1 / sqrt(1.01) = 0.0995.
            f.BED_SLOPE_N(i) += std::fabs(A / C) < 1e-15 ? 0.0 : -A / std::sqrt(A * A + C * C);
            f.BED_SLOPE_S(i) += std::fabs(B / C) < 1e-15 ? 0.0 : -B / std::sqrt(B * B + C * C);
            ++counted;
        }
        // This is a plain mean over the triangles with three active corners; a node without one
        // keeps slope 0.
        if (counted > 0) {
            f.BED_SLOPE_N(i) /= counted;
            f.BED_SLOPE_S(i) /= counted;
        }
    }
}

// Streamline curvature, Galerkin over the active layer-1 triangles.
void streamlineCurvature(const ModelArrays& m, BedShearFields& f, I32 ns)
{
    const I32 nlist = m.LAYER_NELEM(1);
    for (I32 l = 1; l <= nlist; ++l) {
        const I32 e = m.ELEM_LIST(l);
        I32 p[4];
        double u[4], v[4];
        for (int a = 1; a <= 3; ++a) {
            p[a] = m.ELEM_LIST_NODES(l, a);
            u[a] = f.DEPTH_MEAN_U(p[a]);
            v[a] = f.DEPTH_MEAN_V(p[a]);
        }
        // The velocity is linear within a triangle, so its gradients are constant there and are
        // needed once for all three corners.
        double dudx = 0.0, dudy = 0.0, dvdx = 0.0, dvdy = 0.0;
        for (int a = 1; a <= 3; ++a) {
            dudx += m.ELEM_DNDX(e, a) * u[a];
            dudy += m.ELEM_DNDY(e, a) * u[a];
            dvdx += m.ELEM_DNDX(e, a) * v[a];
            dvdy += m.ELEM_DNDY(e, a) * v[a];
        }
        for (int b = 1; b <= 3; ++b) {
            double Puu = 0.0, Pvu = 0.0, Puv = 0.0, Pvv = 0.0;
            for (int a = 1; a <= 3; ++a) {
                double UU = 0.0, VV = 0.0;
                for (int cc = 1; cc <= 3; ++cc) {
                    UU += m.ELEM_MASS3(e, b, a, cc) * u[cc];
                    VV += m.ELEM_MASS3(e, b, a, cc) * v[cc];
                }
                Puu += u[a] * UU;
                Pvu += v[a] * UU;
                Puv += u[a] * VV;
                Pvv += v[a] * VV;
            }
            // A corner at rest has no flow direction and takes no contribution, which also avoids
            // dividing by 0. This needs DEPTH_MEAN_SPEED filled before the pass.
            const double speed = f.DEPTH_MEAN_SPEED(p[b]);
            if (speed != 0.0) {
                f.STREAM_CURVATURE(p[b]) +=
                    (Puu * dvdx - Puv * dudx + Pvu * dvdy - Pvv * dudy) / (speed * speed * speed);
            }
        }
    }
    for (I32 i = 1; i <= ns; ++i) {
        // Dividing by the node's lumped area turns the sum into curvature, positive where the flow
        // bends to the left. Flow circling counterclockwise at radius 50 gives 1 / 50 = 0.02.
        if (isActive(m, i) && m.LUMPED_AREA(i, 1) != 0.0) {
            f.STREAM_CURVATURE(i) = cut(f.STREAM_CURVATURE(i) / m.LUMPED_AREA(i, 1));
        } else {
            f.STREAM_CURVATURE(i) = 0.0;
        }
    }
}

// The deflection of the near-bed flow, the dimensionless shear and the
// near-bed velocity.
void nearBedFlow(ModelArrays& m, BedShearFields& f, const GlobalConditions& gc, I32 ns, I32 ngrain)
{
    // Deflection of the near-bed flow.
    for (I32 i = 1; i <= ns; ++i) {
        const double t = isActive(m, i) ? cut(-f.STREAM_CURVATURE(i) * gc.SNS * m.COLUMN_HEIGHT(i, 1)) : 0.0;
        // The tangent is limited to 0.5 either way, a deflection of about 27 degrees. The minus
        // sign turns the near-bed flow towards the inside of the bend.
        f.TAN_DEFLECT(i) = std::min(std::max(t, -0.5), 0.5);
    }

    // Dimensionless shear.
    for (I32 i = 1; i <= ns; ++i) {
        if (isActive(m, i)) classShear(m, f, i, ngrain);
    }

    // Near-bed velocity, capped at 1.25 times the depth-mean speed.
    for (I32 i = 1; i <= ns; ++i) {
        if (!isActive(m, i)) continue;
        // With a mean speed of 1, USTAR = 0.1 gives 0.85 and stands. USTAR = 0.2 would give 1.7,
        // so the speed becomes 1.25 and USTAR is lowered to 0.147 to match.
        const double cap = 1.25 * f.DEPTH_MEAN_SPEED(i), ub = 8.5 * m.USTAR(i);
        if (ub <= cap) {
            f.NEAR_BED_SPEED(i) = ub;
        } else {
            f.NEAR_BED_SPEED(i) = cap;
            m.USTAR(i) = cap / 8.5;
            classShear(m, f, i, ngrain);
        }
        const double V = f.NEAR_BED_SPEED(i), t = f.TAN_DEFLECT(i);
        // Splits V into a part along the flow and one across it with ratio t, keeping its size: V
        // = 1 and t = 0.5 give 0.894 and 0.447.
        const double ubs = V / std::sqrt(t * t + 1.0), ubn = t * ubs;
        if (V != 0.0) {
            f.NEAR_BED_COS(i) = ubs / V;
            f.NEAR_BED_SIN(i) = ubn / V;
            m.VEL_BOTTOM_X(i) = ubn * f.TRANS_DIR_X(i) - ubs * f.TRANS_DIR_Y(i);
            m.VEL_BOTTOM_Y(i) = ubs * f.TRANS_DIR_X(i) + ubn * f.TRANS_DIR_Y(i);
        }
    }

    // Without the secondary-flow model, multi-layer nodes take the
    // near-bed flow from their bottom layer.
    if (gc.secondaryFlowOff()) {
        // Running last, this replaces the deflected and capped values. USTAR follows from the
        // layer speed without the cap, and a node whose bottom layer is at rest keeps what the
        // passes above gave it.
        for (I32 i = 1; i <= ns; ++i) {
            const I32 b = f.BOTTOM_LAYER(i);
            if (b < 2) continue;
            const double ux = m.U_VEL(i, b), uy = m.V_VEL(i, b);
            if (ux == 0.0 && uy == 0.0) continue;
            const double V = std::sqrt(ux * ux + uy * uy), tx = f.TRANS_DIR_X(i), ty = f.TRANS_DIR_Y(i);
            f.NEAR_BED_SPEED(i) = V;
            f.NEAR_BED_COS(i) = (uy * tx - ux * ty) / V;
            f.NEAR_BED_SIN(i) = (ux * tx + uy * ty) / V;
            m.VEL_BOTTOM_X(i) = ux;
            m.VEL_BOTTOM_Y(i) = uy;
            m.USTAR(i) = V / 8.5;
            classShear(m, f, i, ngrain);
        }
    }
}

} // namespace

void BedShearFields::allocate(const Dimensions& d)
{
    for (solver::FArray<double, 1>* a :
         {&DEPTH_MEAN_U, &DEPTH_MEAN_V, &DEPTH_MEAN_SPEED, &TRANS_DIR_X, &TRANS_DIR_Y, &BED_SLOPE_N, &BED_SLOPE_S,
          &NEAR_BED_SPEED, &NEAR_BED_COS, &NEAR_BED_SIN, &STREAM_CURVATURE, &TAN_DEFLECT, &FLOW_DEPTH}) {
        a->allocate(d.NNODE);
    }
    BOTTOM_LAYER.allocate(d.NNODE);
    TAU_STAR.allocate(d.NNODE, d.NGRAIN_SED);
}

void FRICTION_VELOCITY(const ModelArrays& m, std::int32_t n, solver::FArray<double, 1>& ustar,
                       const solver::FArray<double, 1>& speed, const solver::FArray<double, 1>& depth,
                       const Constants& c)
{
    const I32 nlist = m.LAYER_NELEM(1);
    for (I32 l = 1; l <= nlist; ++l) {
        const I32 e = m.ELEM_LIST(l);
        for (int corner = 1; corner <= 3; ++corner) {
            const I32 p = m.ELEM_LIST_NODES(l, corner);
            if (speed(p) == 0.0) continue;
            // Contributions are added to ustar, so the caller must pass it cleared, as BED_SHEAR
            // does. ELEM_GN2 = 0.006 and a depth of 8 give the root of 0.006 * 0.5, or 0.055 times
            // the speed, which is then averaged by area over the node's triangles.
            ustar(p) += m.ELEM_AREA3(e) * speed(p) * std::sqrt(m.ELEM_GN2(e) * std::pow(depth(p), -c.ONE_THIRD));
        }
    }
    for (I32 i = 1; i <= n; ++i) {
        if (m.ACTIVE_LAYER(i, 1) == 1 && m.LUMPED_AREA(i, 1) != 0.0) {
            ustar(i) = ustar(i) / m.LUMPED_AREA(i, 1);
        } else {
            ustar(i) = 0.0;
        }
    }
}

void BED_SHEAR(const Dimensions& d, const Grid& grid, ModelArrays& m, BedShearFields& f, const GlobalConditions& gc,
               const Constants& c)
{
    const I32 ns = d.NNODE_SED, ngrain = gc.NGRAIN;

    clearShearFields(m, f, ns);
    depthMeanVelocity(m, f, ns);
    crossFlowBedSlopes(grid, m, f, c, ns);

    // Speed.
    for (I32 i = 1; i <= ns; ++i) {
        if (f.DEPTH_MEAN_U(i) != 0.0 || f.DEPTH_MEAN_V(i) != 0.0) {
            f.DEPTH_MEAN_SPEED(i) =
                std::sqrt(f.DEPTH_MEAN_U(i) * f.DEPTH_MEAN_U(i) + f.DEPTH_MEAN_V(i) * f.DEPTH_MEAN_V(i));
        }
    }

    // Friction velocity.
    FRICTION_VELOCITY(m, ns, m.USTAR, f.DEPTH_MEAN_SPEED, f.FLOW_DEPTH, c);

    streamlineCurvature(m, f, ns);
    nearBedFlow(m, f, gc, ns, ngrain);

    // 12. u* / w0 of the suspended load.
    if (gc.suspendedLoad()) {
        // Taken only now because nearBedFlow can still change USTAR.
        for (I32 i = 1; i <= ns; ++i) {
            for (I32 k = 1; k <= ngrain; ++k) m.SEDIMENT_TRANSPORT_A78(i, k) = m.USTAR(i) / m.FALL_VELOCITY(k);
        }
    }
}

} // namespace layerflow
