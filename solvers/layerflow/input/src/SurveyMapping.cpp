// Placement of the survey sections on the mesh and the bed elevations
// rebuilt from the survey profiles.

#include "layerflow/core/Messages.h"
#include "layerflow/input/SurveySections.h"

#include "layerflow/mesh/SectionIntervals.h"

#include <layerflow/core/Constants.h>
#include <layerflow/mesh/Geometry.h>

#include <solver/Format.h>
#include <solver/Stop.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace layerflow {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Profile points closer than this to the first point of their group are merged into it.
constexpr double kMergeDistance = 1.0;
// Start value for the search of a group's lowest point, so elevations have to lie below it. The
// cast keeps the single-precision value, 99999.8984375.
constexpr double kLowStart = static_cast<double>(99999.9f);
constexpr double kProfileTolerance = static_cast<double>(1.0e-4f);

// True when the lines of an interval meet in a point. Parallel lines are marked by both
// coordinates lying above the limit, so one coordinate at or below it is enough for a real
// crossing point.
bool crosses(double xc, double yc) { return xc <= kSectionMarkLimit || yc <= kSectionMarkLimit; }

double norm(double x, double y) { return std::sqrt(x * x + y * y); }

// Called where the gap or angle about to be used as a divisor is zero.
[[noreturn]] void coincidentSections(std::int32_t i, const char* which)
{
    stopWith({std::string(" SURVEY SECTIONS") + iw(i, 5) + " AND" + iw(i + 1, 5) + ": THE " + which +
              " SECTION LINES COINCIDE (NO GAP BETWEEN THEM)"});
}

} // namespace

// Sizes the workspace that one set after another reuses. The slots argument affects just the node
// lists, which MAP_SURVEY_SECTIONS allocates again once it knows the fullest interval of a set.
void SectionWork::allocate(std::int32_t nnode, std::int32_t maxrow, std::int32_t maxpt, std::int32_t slots)
{
    const std::int32_t n = std::max(nnode, 1), r = std::max(maxrow, 1), p = std::max(maxpt, 1), sl = std::max(slots, 1);
    for (auto* a : {&MRG_DIST, &MRG_ELEV, &PRF_DIST, &PRF_ELEV}) a->allocate(r, p);
    for (auto* a : {&MRG_MARK1, &MRG_MARK2, &MRG_MARK3, &MRG_MARK4, &PRF_NPT, &IVL_NNODE}) a->allocate(r);
    for (auto* a : {&PRF_W12, &PRF_W23, &PRF_W34, &SEC_XL,     &SEC_YL,    &SEC_XR,    &SEC_YR,    &SEC_XM2,
                    &SEC_YM2, &SEC_XM3, &SEC_YM3, &LINE_SLOPE, &LINE_ICPT, &LINE_XMID, &LINE_YMID, &IVL_D1X,
                    &IVL_D1Y, &IVL_D2X, &IVL_D2Y, &IVL_R1,     &IVL_R2,    &IVL_XC,    &IVL_YC,    &IVL_ANGLE,
                    &SEC_GAP, &IVL_XC2, &IVL_YC2, &IVL_ANGLE2, &SEC_GAP2,  &SEC_LEVEL})
        a->allocate(r);
    IPAT.allocate(n);
    NODE_LEVEL.allocate(n);
    BED_RULE_FLAG.allocate(n);
    IVL_NODES.allocate(r, sl);
    IVL_OFFSET1.allocate(r, sl);
    IVL_OFFSET2.allocate(r, sl);
}

// For a node between sections i and i+1, a section line is interpolated through the node, with its
// two ends and two inner points. The node's place across that line is carried over to both
// measured profiles, and the two elevations found there are blended by the node's place between
// the sections. The workspace must hold the finished geometry, profiles and node offsets of a
// single set.
void PROFILE_BED_ELEVATIONS(std::int32_t /*NNODE*/, std::int32_t NS, solver::FArray<double, 1>& BED_ELEV,
                            std::int32_t N, const SectionWork& w, const solver::FArray<double, 1>& X,
                            const solver::FArray<double, 1>& Y)
{
    // Positions relative to the crossing points (or the points themselves
    // for parallel lines), per interval.
    const std::int32_t ns = std::max(NS, 1);
    solver::FArray<double, 1> m2x(ns), m2y(ns), m3x(ns), m3y(ns), m2nx(ns), m2ny(ns), m3nx(ns), m3ny(ns);
    solver::FArray<double, 1> lx(ns), ly(ns), rx(ns), ry(ns), lnx(ns), lny(ns), rnx(ns), rny(ns);
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        // Subtracting the crossing point makes the later norms radii about it. For parallel lines
        // nothing is subtracted, and the branches for them use the section points directly.
        const double cx2 = crosses(w.IVL_XC2(i), w.IVL_YC2(i)) ? w.IVL_XC2(i) : 0.0;
        const double cy2 = crosses(w.IVL_XC2(i), w.IVL_YC2(i)) ? w.IVL_YC2(i) : 0.0;
        m2x(i) = w.SEC_XM2(i) - cx2, m2y(i) = w.SEC_YM2(i) - cy2;
        m3x(i) = w.SEC_XM3(i) - cx2, m3y(i) = w.SEC_YM3(i) - cy2;
        m2nx(i) = w.SEC_XM2(i + 1) - cx2, m2ny(i) = w.SEC_YM2(i + 1) - cy2;
        m3nx(i) = w.SEC_XM3(i + 1) - cx2, m3ny(i) = w.SEC_YM3(i + 1) - cy2;
        const double cx = crosses(w.IVL_XC(i), w.IVL_YC(i)) ? w.IVL_XC(i) : 0.0;
        const double cy = crosses(w.IVL_XC(i), w.IVL_YC(i)) ? w.IVL_YC(i) : 0.0;
        lx(i) = w.SEC_XL(i) - cx, ly(i) = w.SEC_YL(i) - cy;
        rx(i) = w.SEC_XR(i) - cx, ry(i) = w.SEC_YR(i) - cy;
        lnx(i) = w.SEC_XL(i + 1) - cx, lny(i) = w.SEC_YL(i + 1) - cy;
        rnx(i) = w.SEC_XR(i + 1) - cx, rny(i) = w.SEC_YR(i + 1) - cy;
    }

    // Profile elevation at position e: the last segment that holds it.
    auto profileAt = [&](std::int32_t k, double e, bool& found) {
        double z = 0.0;
        found = false;
        // The loop runs on after a match, so at a shared point the later segment wins: with
        // segments 0 to 5 and 5 to 8, position 5 is taken from the second one.
        for (std::int32_t q = 1; q <= w.PRF_NPT(k) - 1; ++q) {
            const double d0 = w.PRF_DIST(k, q), d1 = w.PRF_DIST(k, q + 1);
            // The tolerance accepts positions that rounding has pushed just past an end, such as
            // 10.00005 on a profile ending at 10.
            if (d0 <= e + kProfileTolerance && e - kProfileTolerance <= d1) {
                // A segment of no length gives the elevation of its far point instead of a
                // division by zero.
                const double span = d1 - d0;
                z = span != 0.0 ? w.PRF_ELEV(k, q) + (w.PRF_ELEV(k, q + 1) - w.PRF_ELEV(k, q)) * (e - d0) / span
                                : w.PRF_ELEV(k, q + 1);
                found = true;
            }
        }
        return z;
    };

    for (std::int32_t i = 1; i <= N - 1; ++i) {
        for (std::int32_t m = 1; m <= w.IVL_NNODE(i); ++m) {
            const std::int32_t p = w.IVL_NODES(i, m);
            const double px = X(p), py = Y(p);

            // Outer ends of the section line through the node.
            double t, lpx, lpy, rpx, rpy;
            // A zero angle stands for parallel outer lines, where the position between the
            // sections is a share of the gap. An offset of 10 in a gap of 40 gives t = 0.25, and
            // both ends move a quarter of the way to section i+1.
            if (w.IVL_ANGLE(i) == 0.0) {
                if (w.SEC_GAP(i + 1) == 0.0) coincidentSections(i, "OUTER");
                t = std::fabs(w.IVL_OFFSET1(i, m) / w.SEC_GAP(i + 1));
                lpx = w.SEC_XL(i) + t * (w.SEC_XL(i + 1) - w.SEC_XL(i));
                lpy = w.SEC_YL(i) + t * (w.SEC_YL(i + 1) - w.SEC_YL(i));
                rpx = w.SEC_XR(i) + t * (w.SEC_XR(i + 1) - w.SEC_XR(i));
                rpy = w.SEC_YR(i) + t * (w.SEC_YR(i + 1) - w.SEC_YR(i));
            } else {
                // For crossing lines the share is one of angle, and the ends keep an interpolated
                // distance from the crossing point. Radii of 100 and 140 with t = 0.25 give 110.
                t = std::fabs(w.IVL_OFFSET1(i, m) / w.IVL_ANGLE(i));
                const double rL = norm(lx(i), ly(i)) + t * (norm(lnx(i), lny(i)) - norm(lx(i), ly(i)));
                const double rR = norm(rx(i), ry(i)) + t * (norm(rnx(i), rny(i)) - norm(rx(i), ry(i)));
                // Both ends are set along the direction from the crossing point to the node, which
                // puts the node and the ends on one line.
                const double phi = SAFE_ATAN2(py - w.IVL_YC(i), px - w.IVL_XC(i), kHalfPi);
                const double c = std::cos(phi), s = std::sin(phi);
                lpx = w.IVL_XC(i) + rL * c, lpy = w.IVL_YC(i) + rL * s;
                rpx = w.IVL_XC(i) + rR * c, rpy = w.IVL_YC(i) + rR * s;
            }

            // Inner points through the node.
            double m2px, m2py, m3px, m3py;
            // The inner lines have their own crossing point, gap and angle, so their share u can
            // differ from t. The case is chosen here by the crossing point and not by a zero angle
            // as above.
            if (crosses(w.IVL_XC2(i), w.IVL_YC2(i))) {
                if (w.IVL_ANGLE2(i) == 0.0) coincidentSections(i, "INNER");
                const double u = std::fabs(w.IVL_OFFSET2(i, m) / w.IVL_ANGLE2(i));
                const double r2 = norm(m2x(i), m2y(i)) + u * (norm(m2nx(i), m2ny(i)) - norm(m2x(i), m2y(i)));
                const double r3 = norm(m3x(i), m3y(i)) + u * (norm(m3nx(i), m3ny(i)) - norm(m3x(i), m3y(i)));
                const double phi2 = SAFE_ATAN2(py - w.IVL_YC2(i), px - w.IVL_XC2(i), kHalfPi);
                const double c = std::cos(phi2), s = std::sin(phi2);
                m2px = w.IVL_XC2(i) + r2 * c, m2py = w.IVL_YC2(i) + r2 * s;
                m3px = w.IVL_XC2(i) + r3 * c, m3py = w.IVL_YC2(i) + r3 * s;
            } else {
                if (w.SEC_GAP2(i + 1) == 0.0) coincidentSections(i, "INNER");
                const double u = std::fabs(w.IVL_OFFSET2(i, m) / w.SEC_GAP2(i + 1));
                m2px = w.SEC_XM2(i) + u * (w.SEC_XM2(i + 1) - w.SEC_XM2(i));
                m2py = w.SEC_YM2(i) + u * (w.SEC_YM2(i + 1) - w.SEC_YM2(i));
                m3px = w.SEC_XM3(i) + u * (w.SEC_XM3(i + 1) - w.SEC_XM3(i));
                m3py = w.SEC_YM3(i) + u * (w.SEC_YM3(i + 1) - w.SEC_YM3(i));
            }

            // W is the full width of the interpolated line, a2 its left part and a3 its right
            // part; dL and dR are the node's distances from the two ends.
            const double W = norm(lpx - rpx, lpy - rpy);
            const double a2 = norm(lpx - m2px, lpy - m2py);
            const double a3 = norm(rpx - m3px, rpy - m3py);
            double dL = norm(px - lpx, py - lpy), dR = norm(px - rpx, py - rpy);
            // A node beyond an end is moved onto that end. With W = 50, a node 53 from the left
            // end and 3 from the right gets dL = 50 and dR = 0.
            if (dL > W) {
                dL = W;
                dR = 0.0;
            } else if (dR > W) {
                dL = 0.0;
                dR = W;
            }

            // Flagged nodes skip the profile interpolation and take their elevation from the end
            // points of the nearer side. When both sides are equally near, the left one is used.
            if (w.BED_RULE_FLAG(p) == 1) {
                double d1, d2, ei, ej;
                if (dR < dL) {
                    d1 = norm(px - w.SEC_XR(i), py - w.SEC_YR(i));
                    d2 = norm(px - w.SEC_XR(i + 1), py - w.SEC_YR(i + 1));
                    ei = w.PRF_ELEV(i, w.PRF_NPT(i));
                    ej = w.PRF_ELEV(i + 1, w.PRF_NPT(i + 1));
                } else {
                    d1 = norm(px - w.SEC_XL(i), py - w.SEC_YL(i));
                    d2 = norm(px - w.SEC_XL(i + 1), py - w.SEC_YL(i + 1));
                    ei = w.PRF_ELEV(i, 1);
                    ej = w.PRF_ELEV(i + 1, 1);
                }
                // Weighted by the distances to the two end points: elevations 2 and 4 at distances
                // 10 and 30 give 2 + 2 * 10 / 40 = 2.5. If both distances are zero the first
                // elevation is taken, which avoids 0 / 0.
                BED_ELEV(p) = d1 + d2 > 0.0 ? ei + (ej - ei) * d1 / (d1 + d2) : ei;
                continue;
            }

            double e1, e2;
            // Positions are scaled part by part, so that the dividing points of the interpolated
            // line fall on those of both profiles. With dL = 3, a2 = 15 and left widths of 10 and
            // 20, the positions are 2 and 4. A side part of no width can't be entered, as
            // distances are not negative, so a2 and a3 are not zero where they divide.
            if (dL < a2) {
                e1 = w.PRF_W12(i) * dL / a2;
                e2 = w.PRF_W12(i + 1) * dL / a2;
            } else if (dR < a3) {
                // Counted from the inner point outwards, so dR = 0 gives the full length of the
                // profile.
                e1 = w.PRF_W12(i) + w.PRF_W23(i) + w.PRF_W34(i) * (a3 - dR) / a3;
                e2 = w.PRF_W12(i + 1) + w.PRF_W23(i + 1) + w.PRF_W34(i + 1) * (a3 - dR) / a3;
            } else {
                const double middle = W - a2 - a3;
                // Written as a negation so that a middle width that is not a number stops the run
                // as well.
                if (!(middle > 0.0)) {
                    stopWith({" NODE NUMBER =" + iw(p, 8) + ": THE MIDDLE PART OF ITS SURVEY SECTION LINE" +
                              " HAS ZERO OR NEGATIVE WIDTH" + f12(middle)});
                }
                e1 = w.PRF_W12(i) + w.PRF_W23(i) * (dL - a2) / middle;
                e2 = w.PRF_W12(i + 1) + w.PRF_W23(i + 1) * (dL - a2) / middle;
            }

            bool found1 = false, found2 = false;
            const double z1 = profileAt(i, e1, found1);
            const double z2 = profileAt(i + 1, e2, found2);
            if (!found1 || !found2) {
                // Names the profile that failed, or the first one if both did.
                const std::int32_t k = found1 ? i + 1 : i;
                stopWith({" NODE NUMBER =" + iw(p, 8) + ": ITS POSITION" + f12(found1 ? e2 : e1) +
                          " LIES ON NO SEGMENT OF SURVEY PROFILE" + iw(k, 5)});
            }
            // The blend uses t from the outer lines; u has served just to place the inner points.
            BED_ELEV(p) = z1 + t * (z2 - z1);
        }
    }
}

// Handles the sets one by one through a shared workspace, so the results of a set must be used up
// before the next begins. Within a set the order matters: profiles and positions come before the
// intervals, these before the bed, and the bed before the depths, which are measured from the new
// elevations.
void MAP_SURVEY_SECTIONS(std::int32_t NNODE, const SurveySets& sets, const solver::FArray<double, 1>& NODE_X,
                         const solver::FArray<double, 1>& NODE_Y, solver::FArray<double, 1>& BED_ELEV,
                         solver::FArray<double, 1>& INIT_DEPTH, const solver::FArray<std::int32_t, 1>& NODE_SURVEY_SET,
                         const Constants& consts)
{
    const std::int32_t MAXROW = sets.MAXROW;

    SectionWork w;
    w.allocate(NNODE, MAXROW, sets.MAXPT, 1);

    for (std::int32_t s = 1; s <= sets.NSURVEY_SET; ++s) {
        const std::int32_t n = sets.SET_NSECTION(s);

        // Dividing points must be ordered and lie on the profile.
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::int32_t np = sets.SEC_NPT(k, s);
            const std::int32_t k1 = sets.SEC_MARK1(k, s), k2 = sets.SEC_MARK2(k, s), k3 = sets.SEC_MARK3(k, s),
                               k4 = sets.SEC_MARK4(k, s);
            // This also turns away sections without points, since no mark fits within 1 .. 0. The
            // merging below relies on it when it reads point 1.
            if (!(1 <= k1 && k1 <= k2 && k2 <= k3 && k3 <= k4 && k4 <= np)) {
                stopWith({" SURVEY SET" + iw(s, 5) + ", SECTION" + iw(k, 5) + ": DIVIDING POINTS" + iw(k1, 5) +
                          iw(k2, 5) + iw(k3, 5) + iw(k4, 5) + " ARE NOT IN ORDER WITHIN 1 .." + iw(np, 5)});
            }
        }

        // Merging of close profile points.
        for (std::int32_t k = 1; k <= n; ++k) {
            w.MRG_DIST(k, 1) = sets.PT_DIST(k, 1, s);
            w.MRG_ELEV(k, 1) = sets.PT_ELEV(k, 1, s);
            std::int32_t m = 1;
            double last = sets.PT_DIST(k, 1, s);
            double low = sets.PT_ELEV(k, 1, s);
            for (std::int32_t j = 1; j <= sets.SEC_NPT(k, s); ++j) {
                // The distance is measured from the first point of the group, not from the
                // previous point. Distances 0, 0.4, 0.9, 1.2 with elevations 5, 3, 4, 6 merge into
                // (0, 3) and (1.2, 6).
                if (sets.PT_DIST(k, j, s) - last >= kMergeDistance) {
                    ++m;
                    last = sets.PT_DIST(k, j, s);
                    w.MRG_DIST(k, m) = last;
                    low = kLowStart;
                }
                low = std::min(sets.PT_ELEV(k, j, s), low);
                // Stored again at each point, so the entry ends up with the lowest elevation of
                // the group.
                w.MRG_ELEV(k, m) = low;
                // The dividing points move to the merged group that holds them. Several can land
                // in the same group, but their order is kept because m does not decrease.
                if (j == sets.SEC_MARK1(k, s)) w.MRG_MARK1(k) = m;
                if (j == sets.SEC_MARK2(k, s)) w.MRG_MARK2(k) = m;
                if (j == sets.SEC_MARK3(k, s)) w.MRG_MARK3(k) = m;
                if (j == sets.SEC_MARK4(k, s)) w.MRG_MARK4(k) = m;
            }
        }

        // Clearing.
        for (std::int32_t k = 1; k <= n; ++k) {
            // The profile used runs from dividing point 1 to 4; merged points outside that range
            // are left out.
            w.PRF_NPT(k) = w.MRG_MARK4(k) - w.MRG_MARK1(k) + 1;
            // A zero angle is later read as parallel lines, so the value of an earlier set must
            // not remain here.
            w.SEC_GAP(k) = w.SEC_GAP2(k) = w.IVL_ANGLE(k) = w.PRF_W12(k) = w.PRF_W34(k) = 0.0;
        }

        // Profile used, plane positions and widths.
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::int32_t m1 = w.MRG_MARK1(k);
            w.PRF_DIST(k, 1) = 0.0;
            w.PRF_ELEV(k, 1) = w.MRG_ELEV(k, m1);
            for (std::int32_t q = 2; q <= w.PRF_NPT(k); ++q) {
                // Positions are counted from dividing point 1, which matches the left end of the
                // section line.
                w.PRF_DIST(k, q) = w.MRG_DIST(k, m1 + q - 1) - w.MRG_DIST(k, m1);
                w.PRF_ELEV(k, q) = w.MRG_ELEV(k, m1 + q - 1);
            }
            // The second location point gives the direction alone. Distances along the section
            // come from the profile, starting at the first location point: from (100, 200) with
            // direction 0, a distance of 5 gives (105, 200).
            const double theta =
                SAFE_ATAN2(sets.SEC_Y2(k, s) - sets.SEC_Y1(k, s), sets.SEC_X2(k, s) - sets.SEC_X1(k, s), kHalfPi);
            const double c = std::cos(theta), sn = std::sin(theta);
            const double x1 = sets.SEC_X1(k, s), y1 = sets.SEC_Y1(k, s);
            const double d1 = w.MRG_DIST(k, w.MRG_MARK1(k)), d2 = w.MRG_DIST(k, w.MRG_MARK2(k)),
                         d3 = w.MRG_DIST(k, w.MRG_MARK3(k)), d4 = w.MRG_DIST(k, w.MRG_MARK4(k));
            w.SEC_XL(k) = x1 + d1 * c, w.SEC_YL(k) = y1 + d1 * sn;
            w.SEC_XM2(k) = x1 + d2 * c, w.SEC_YM2(k) = y1 + d2 * sn;
            w.SEC_XM3(k) = x1 + d3 * c, w.SEC_YM3(k) = y1 + d3 * sn;
            w.SEC_XR(k) = x1 + d4 * c, w.SEC_YR(k) = y1 + d4 * sn;
            // Dividing points renumbered for the shortened profile: merged marks 3, 5, 9, 12
            // become 1, 3, 7, 10 for points 1 to 4.
            const std::int32_t i2 = w.MRG_MARK2(k) - m1 + 1, i3 = w.MRG_MARK3(k) - m1 + 1, i4 = w.MRG_MARK4(k) - m1 + 1;
            w.PRF_W12(k) = w.PRF_DIST(k, i2);
            w.PRF_W23(k) = w.PRF_DIST(k, i3) - w.PRF_DIST(k, i2);
            w.PRF_W34(k) = w.PRF_DIST(k, i4) - w.PRF_DIST(k, i3);
        }

        // Section lines of no length give no geometry, and a middle part
        // of no width gives no inner line to rebuild the bed from.
        for (std::int32_t k = 1; k <= n; ++k) {
            // Tested after merging, because marks that were distinct in the input may now share a
            // group. Marks in different groups are at least kMergeDistance apart.
            if (w.MRG_MARK4(k) == w.MRG_MARK1(k)) {
                stopWith({" SURVEY SET" + iw(s, 5) + ", SECTION" + iw(k, 5) +
                          ": THE SECTION LINE (DIVIDING POINTS 1 TO 4) HAS NO LENGTH"});
            }
            // Sets of the other kind don't use the inner lines for their results, so a middle part
            // without width is accepted there.
            if (sets.SET_IAREA(s) == 2 && w.MRG_MARK3(k) == w.MRG_MARK2(k)) {
                stopWith({" SURVEY SET" + iw(s, 5) + ", SECTION" + iw(k, 5) +
                          ": THE MIDDLE PART (DIVIDING POINTS 2 TO 3) HAS NO WIDTH"});
            }
        }

        // Intervals and node positions, outer then inner lines.
        w.IPAT.fill(0);
        SECTION_LINE_PARAMS(MAXROW, n, w.SEC_XL, w.SEC_YL, w.SEC_XR, w.SEC_YR, w.LINE_SLOPE, w.LINE_ICPT, w.LINE_XMID,
                            w.LINE_YMID, w.IVL_XC, w.IVL_YC, w.IVL_D1X, w.IVL_D2X, w.IVL_D1Y, w.IVL_D2Y, w.IVL_R1,
                            w.IVL_R2, w.SEC_GAP, w.IVL_ANGLE);
        // The node lists hold the largest interval of the set.
        assignSectionIntervals(NNODE, s, n, w.SEC_XL, w.SEC_YL, w.SEC_XR, w.SEC_YR, w.IPAT, NODE_X, NODE_Y,
                               NODE_SURVEY_SET);
        // A first pass finds the interval of each node so that the node lists can be sized before
        // FTORYU fills them. With n sections there are n - 1 intervals, so interval numbers from 1
        // to n - 1 count.
        solver::FArray<std::int32_t, 1> count(std::max(n, 1));
        for (std::int32_t p = 1; p <= NNODE; ++p) {
            const std::int32_t ip = w.IPAT(p);
            if (NODE_SURVEY_SET(p) == s && ip >= 1 && ip < n) ++count(ip);
        }
        // At least one slot is kept, also when no node of the set lies in an interval.
        const std::int32_t slots = std::max(*std::max_element(count.data(), count.data() + count.size()), 1);
        w.IVL_NODES.allocate(MAXROW, slots);
        w.IVL_OFFSET1.allocate(MAXROW, slots);
        w.IVL_OFFSET2.allocate(MAXROW, slots);
        // Cleared again so that FTORYU starts from the same empty state as the first pass.
        w.IPAT.fill(0);
        FTORYU(NNODE, MAXROW, s, n, w.SEC_XL, w.SEC_YL, w.SEC_XR, w.SEC_YR, w.IPAT, w.IVL_NNODE, w.IVL_NODES, NODE_X,
               NODE_Y, NODE_SURVEY_SET);
        // The outer offsets must be taken before the next call, which overwrites the line
        // parameters and interval vectors with those of the inner lines. Crossing points, gaps,
        // angles and offsets have separate arrays for the two lines, so both remain for the bed
        // step.
        SECTION_NODE_ANGLES(NNODE, MAXROW, n, w.LINE_SLOPE, w.LINE_ICPT, w.LINE_XMID, w.LINE_YMID, w.IVL_XC, w.IVL_YC,
                            w.IVL_D1X, w.IVL_D1Y, w.IVL_R1, w.IVL_NNODE, w.IVL_NODES, w.IVL_OFFSET1, NODE_X, NODE_Y);
        SECTION_LINE_PARAMS(MAXROW, n, w.SEC_XM2, w.SEC_YM2, w.SEC_XM3, w.SEC_YM3, w.LINE_SLOPE, w.LINE_ICPT,
                            w.LINE_XMID, w.LINE_YMID, w.IVL_XC2, w.IVL_YC2, w.IVL_D1X, w.IVL_D2X, w.IVL_D1Y, w.IVL_D2Y,
                            w.IVL_R1, w.IVL_R2, w.SEC_GAP2, w.IVL_ANGLE2);
        SECTION_NODE_ANGLES(NNODE, MAXROW, n, w.LINE_SLOPE, w.LINE_ICPT, w.LINE_XMID, w.LINE_YMID, w.IVL_XC2, w.IVL_YC2,
                            w.IVL_D1X, w.IVL_D1Y, w.IVL_R1, w.IVL_NNODE, w.IVL_NODES, w.IVL_OFFSET2, NODE_X, NODE_Y);

        // Bed elevations.
        if (sets.SET_IAREA(s) == 2) PROFILE_BED_ELEVATIONS(NNODE, MAXROW, BED_ELEV, n, w, NODE_X, NODE_Y);

        // Section levels.
        w.SEC_LEVEL(1) = sets.SET_HQ(s);
        if (n >= 2) {
            for (std::int32_t k = 2; k <= n; ++k) {
                // DSX is the length over which the level changes by 1. A level of 10 with DSX =
                // 500 and gaps of 100 and 250 gives 10.2 and 10.7; zero means the same level at
                // all sections.
                w.SEC_LEVEL(k) =
                    sets.SET_DSX(s) == 0.0 ? sets.SET_HQ(s) : w.SEC_LEVEL(k - 1) + w.SEC_GAP(k) / sets.SET_DSX(s);
            }
        }

        // Node levels.
        for (std::int32_t i = 1; i <= n - 1; ++i) {
            const double L1 = w.SEC_LEVEL(i), L2 = w.SEC_LEVEL(i + 1);
            const bool cross = crosses(w.IVL_XC(i), w.IVL_YC(i));
            // The divisor must be of the same kind as the offset, an angle for crossing lines and
            // a gap for parallel ones.
            const double span = cross ? w.IVL_ANGLE(i) : w.SEC_GAP(i + 1);
            // Intervals without nodes may have a zero span, as nothing is divided by it.
            if (w.IVL_NNODE(i) > 0 && span == 0.0) coincidentSections(i, "OUTER");
            for (std::int32_t m = 1; m <= w.IVL_NNODE(i); ++m) {
                // Linear between the two section levels: 10 and 10.2 with an offset of 25 in a
                // span of 100 give 10.05.
                w.NODE_LEVEL(w.IVL_NODES(i, m)) = L1 + w.IVL_OFFSET1(i, m) * (L2 - L1) / span;
            }
        }

        // Depths.
        for (std::int32_t p = 1; p <= NNODE; ++p) {
            if (NODE_SURVEY_SET(p) != s) continue;
            const double d = w.NODE_LEVEL(p) - BED_ELEV(p);
            // Depths under the limit become exactly zero; with a limit of 0.01, a depth of 0.004
            // is stored as 0.
            INIT_DEPTH(p) = d >= consts.HMIN_SECTION ? d : 0.0;
        }
    }
}

} // namespace layerflow
