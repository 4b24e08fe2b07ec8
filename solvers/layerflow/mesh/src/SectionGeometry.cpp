/*
 * Turns a row of section lines, given by their end points, into the geometry of the intervals
 * between neighbouring lines, and sorts nodes into those intervals. SECTION_LINE_PARAMS decides
 * whether lines i and i + 1 cross or count as parallel, and records the crossing point or a mark.
 * SECTION_NODE_ANGLES reads that choice back and gives the listed nodes an angle or a distance.
 * FTORYU places the nodes of one group through assignSectionIntervals and writes lists of the form
 * SECTION_NODE_ANGLES reads. N lines make N - 1 intervals, and indices start at 1.
 */
#include "layerflow/mesh/SectionGeometry.h"

#include "layerflow/core/Messages.h"
#include "layerflow/mesh/SectionIntervals.h"

#include <solver/Format.h>
#include <solver/Stop.h>

#include <cmath>
#include <string>
#include <vector>

namespace layerflow {

namespace {

// The three float literals are widened, so the limits hold single-precision values; dropping the f
// suffix can flip a borderline case.
constexpr double kParallelSlope = static_cast<double>(0.001f);
// As an angle this is about 0.0045 radians, a quarter of a degree.
constexpr double kParallelCos = static_cast<double>(0.99999f);
constexpr double kPerimeterFactor = static_cast<double>(1.1f);
constexpr double kNearestBound = 1.0e8;
// A crossing point closer than this fraction of the line length (or of
// one metre for short lines) to a line's first end lies on that end.
constexpr double kEndTolerance = 1.0e-6;

// A one-sided test is enough for slopes because SECTION_LINE_PARAMS stores steep negative slopes
// as the positive mark too.
bool isMark(double v) { return v > kSectionMarkLimit; }

double dist(double ax, double ay, double bx, double by)
{
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// Side value of (px, py) against the line from (xl, yl) to (xr, yr):
// x offset for a vertical line, y offset for a horizontal one, else the
// height above the line.
double sideValue(double px, double py, double xl, double yl, double xr, double yr, bool& oblique)
{
    oblique = false;
    // The vertical case must come first, since the last formula divides by xr - xl. The sign is
    // positive to the right of a vertical line and above any other, whichever way the line runs.
    if (xr == xl) return px - xl;
    if (yr == yl) return py - yl;
    oblique = true;
    return py - (yl + (px - xl) * (yr - yl) / (xr - xl));
}

// Direction class of a line by its own ends: rightward when its angle lies
// in [-pi/2, pi/2), that is XR > XL, or a vertical line pointing down.
bool rightward(double xl, double yl, double xr, double yr) { return xr - xl > 0.0 || (xr == xl && yr < yl); }

} // namespace

// Fills the line arrays for 1..N and the interval arrays for 1..N-1. When the slopes alone show
// two lines parallel, the IVL_D and IVL_R entries are not written, so a reader must test IVL_XC
// for the mark first.
void SECTION_LINE_PARAMS(std::int32_t /*NS*/, std::int32_t N, const SectionReals& X1, const SectionReals& Y1,
                         const SectionReals& X2, const SectionReals& Y2, SectionReals& LINE_SLOPE,
                         SectionReals& LINE_ICPT, SectionReals& LINE_XMID, SectionReals& LINE_YMID,
                         SectionReals& IVL_XC, SectionReals& IVL_YC, SectionReals& IVL_D1X, SectionReals& IVL_D2X,
                         SectionReals& IVL_D1Y, SectionReals& IVL_D2Y, SectionReals& IVL_R1, SectionReals& IVL_R2,
                         SectionReals& SEC_GAP, SectionReals& IVL_ANGLE)
{
    requireExtent(X1, "X1", 1, N);
    requireExtent(Y1, "Y1", 1, N);
    requireExtent(X2, "X2", 1, N);
    requireExtent(Y2, "Y2", 1, N);
    requireExtent(LINE_SLOPE, "LINE_SLOPE", 1, N);
    requireExtent(LINE_ICPT, "LINE_ICPT", 1, N);
    requireExtent(LINE_XMID, "LINE_XMID", 1, N);
    requireExtent(LINE_YMID, "LINE_YMID", 1, N);
    for (SectionReals* a : {&IVL_XC, &IVL_YC, &IVL_D1X, &IVL_D2X, &IVL_D1Y, &IVL_D2Y, &IVL_R1, &IVL_R2, &IVL_ANGLE})
        requireExtent(*a, "of the intervals", 1, N - 1);
    requireExtent(SEC_GAP, "SEC_GAP", 1, std::max(N, 1));
    for (std::int32_t i = 1; i <= N; ++i) {
        LINE_XMID(i) = (X1(i) + X2(i)) * 0.5;
        LINE_YMID(i) = (Y1(i) + Y2(i)) * 0.5;
        const double dx = X2(i) - X1(i);
        if (dx == 0.0) {
            LINE_SLOPE(i) = kSectionMark;
            LINE_ICPT(i) = X1(i);
        } else {
            LINE_SLOPE(i) = (Y2(i) - Y1(i)) / dx;
            LINE_ICPT(i) = Y1(i) - X1(i) * LINE_SLOPE(i);
            // A slope that counts as vertical carries the vertical marks, so
            // that the intercept is the line's x wherever it is read so.
            if (std::fabs(LINE_SLOPE(i)) > kSectionMarkLimit) {
                LINE_SLOPE(i) = kSectionMark;
                LINE_ICPT(i) = X1(i);
            }
        }
    }
    SEC_GAP(1) = 0.0;

    for (std::int32_t i = 1; i <= N - 1; ++i) {
        const double s1 = LINE_SLOPE(i), b1 = LINE_ICPT(i);
        const double s2 = LINE_SLOPE(i + 1), b2 = LINE_ICPT(i + 1);
        // Two vertical lines both carry the mark, so their difference is 0. Steep lines can differ
        // by more than the limit and still be nearly parallel, as 20 and 20.01 are; the cosine
        // test below catches those.
        bool parallel = std::fabs(s1 - s2) < kParallelSlope;
        if (!parallel) {
            double xc, yc;
            if (s1 < kSectionMarkLimit && s2 < kSectionMarkLimit) {
                // Lines y = x and y = -x + 2 have s1 = 1, b1 = 0, s2 = -1, b2 = 2, so xc = 2 / 2 =
                // 1 and yc = (2 - 0) / 2 = 1.
                xc = (b2 - b1) / (s1 - s2);
                yc = (s1 * b2 - s2 * b1) / (s1 - s2);
            } else if (s1 > kSectionMarkLimit) {
                xc = b1;
                yc = b2 + s2 * X1(i);
            } else {
                xc = b2;
                yc = s1 * X1(i + 1) + b1;
            }
            IVL_D1X(i) = X1(i) - xc;
            IVL_D1Y(i) = Y1(i) - yc;
            IVL_D2X(i) = X1(i + 1) - xc;
            IVL_D2Y(i) = Y1(i + 1) - yc;
            IVL_R1(i) = std::sqrt(IVL_D1X(i) * IVL_D1X(i) + IVL_D1Y(i) * IVL_D1Y(i));
            IVL_R2(i) = std::sqrt(IVL_D2X(i) * IVL_D2X(i) + IVL_D2Y(i) * IVL_D2Y(i));
            // A crossing point on a first end: measure along the line
            // towards its second end instead.
            const double len1 = dist(X1(i), Y1(i), X2(i), Y2(i));
            // Here the vector is close to zero and gives no usable direction. A line of length 5
            // has a tolerance of 5e-6, one of length 0.2 uses 1e-6.
            if (IVL_R1(i) <= kEndTolerance * std::max(1.0, len1)) {
                IVL_D1X(i) = X2(i) - xc;
                IVL_D1Y(i) = Y2(i) - yc;
                IVL_R1(i) = std::sqrt(IVL_D1X(i) * IVL_D1X(i) + IVL_D1Y(i) * IVL_D1Y(i));
            }
            const double len2 = dist(X1(i + 1), Y1(i + 1), X2(i + 1), Y2(i + 1));
            if (IVL_R2(i) <= kEndTolerance * std::max(1.0, len2)) {
                IVL_D2X(i) = X2(i + 1) - xc;
                IVL_D2Y(i) = Y2(i + 1) - yc;
                IVL_R2(i) = std::sqrt(IVL_D2X(i) * IVL_D2X(i) + IVL_D2Y(i) * IVL_D2Y(i));
            }
            const double rr = IVL_R1(i) * IVL_R2(i);
            const double c = rr > 0.0 ? (IVL_D1X(i) * IVL_D2X(i) + IVL_D1Y(i) * IVL_D2Y(i)) / rr : 1.0;
            // Catches a zero length, a cosine that is not finite, and lines that meet at nearly 0
            // or 180 degrees; the crossing point is then dropped.
            if (!(rr > 0.0) || !std::isfinite(c) || std::fabs(c) >= kParallelCos) {
                parallel = true;
            } else {
                IVL_XC(i) = xc;
                IVL_YC(i) = yc;
                IVL_ANGLE(i) = std::acos(c);
                const double mx = (X1(i) + X2(i) + X1(i + 1) + X2(i + 1)) * 0.25;
                const double my = (Y1(i) + Y2(i) + Y1(i + 1) + Y2(i + 1)) * 0.25;
                // The gap is an arc length: the angle times the distance from the crossing point
                // to the mean of the four line ends. An angle of 0.5 at distance 4 gives 2.
                SEC_GAP(i + 1) = IVL_ANGLE(i) * dist(xc, yc, mx, my);
            }
        }
        if (parallel) {
            IVL_XC(i) = kSectionMark;
            IVL_YC(i) = kSectionMark;
            IVL_ANGLE(i) = 0.0;
            SEC_GAP(i + 1) = dist(LINE_XMID(i), LINE_YMID(i), LINE_XMID(i + 1), LINE_YMID(i + 1));
        }
    }
}

// IVL_OFFSET holds two kinds of value: a distance from line i in a parallel interval, otherwise an
// angle from 0 to pi at the crossing point. Values of different intervals may therefore not be
// comparable.
void SECTION_NODE_ANGLES(std::int32_t /*NNODE*/, std::int32_t /*NS*/, std::int32_t N, const SectionReals& LINE_SLOPE,
                         const SectionReals& LINE_ICPT, const SectionReals& LINE_XMID, const SectionReals& LINE_YMID,
                         const SectionReals& IVL_XC, const SectionReals& IVL_YC, const SectionReals& IVL_D1X,
                         const SectionReals& IVL_D1Y, const SectionReals& IVL_R1, const SectionInts& IVL_NNODE,
                         const IntervalNodes& IVL_NODES, IntervalValues& IVL_OFFSET, const SectionReals& X,
                         const SectionReals& Y)
{
    const char* routine = "SECTION_NODE_ANGLES";
    requireExtent(IVL_NNODE, "IVL_NNODE", 1, N - 1);
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        // The counts are checked for the whole section before the first offset is written.
        if (IVL_NNODE(i) > IVL_NODES.extent(2) || IVL_NNODE(i) > IVL_OFFSET.extent(2) || i > IVL_NODES.extent(1) ||
            i > IVL_OFFSET.extent(1)) {
            stopWith({std::string(" ") + routine + ": THE NODE TABLES CANNOT HOLD THE" + iw(IVL_NNODE(i), 9) +
                      " NODES OF INTERVAL" + iw(i, 6)});
        }
    }
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        const bool crossing = !(isMark(IVL_XC(i)) || isMark(IVL_YC(i)));
        for (std::int32_t m = 1; m <= IVL_NNODE(i); ++m) {
            const std::int32_t p = IVL_NODES(i, m);
            if (!crossing) {
                const double s = LINE_SLOPE(i);
                if (s == 0.0) {
                    IVL_OFFSET(i, m) = std::fabs(Y(p) - LINE_YMID(i));
                } else if (!isMark(s)) {
                    // Perpendicular distance to the line: for y = x and the node (2, 0) it is 2 /
                    // sqrt(2), about 1.41.
                    IVL_OFFSET(i, m) = std::fabs(X(p) * s + LINE_ICPT(i) - Y(p)) / std::sqrt(s * s + 1.0);
                } else {
                    IVL_OFFSET(i, m) = std::fabs(X(p) - LINE_XMID(i));
                }
            } else {
                const double dx = X(p) - IVL_XC(i);
                const double dy = Y(p) - IVL_YC(i);
                const double r = std::sqrt(dx * dx + dy * dy) * IVL_R1(i);
                // Cosine between the stored direction of line i and the direction to the node. A
                // node on the crossing point has no direction and gets cosine 0, an angle of pi/2.
                double w = r != 0.0 ? (IVL_D1X(i) * dx + IVL_D1Y(i) * dy) / r : 0.0;
                // Rounding can carry the cosine slightly past 1 or -1, where acos returns NaN.
                if (w > 1.0) w = 1.0;
                if (w < -1.0) w = -1.0;
                IVL_OFFSET(i, m) = std::acos(w);
            }
        }
    }
}

// Sets IPAT for the nodes of group K only. An entry must come in as 0 for the nearest-interval
// pass to consider it; a nonzero one is changed only by a containing interval.
void assignSectionIntervals(std::int32_t NNODE, std::int32_t K, std::int32_t N, const SectionReals& XL,
                            const SectionReals& YL, const SectionReals& XR, const SectionReals& YR, SectionInts& IPAT,
                            const SectionReals& X, const SectionReals& Y, const SectionInts& GROUP)
{
    auto S = [&](double px, double py, std::int32_t i) {
        return dist(px, py, XL(i), YL(i)) + dist(px, py, XR(i), YR(i)) + dist(px, py, XR(i + 1), YR(i + 1)) +
               dist(px, py, XL(i + 1), YL(i + 1));
    };

    requireExtent(XL, "XL", 1, N);
    requireExtent(YL, "YL", 1, N);
    requireExtent(XR, "XR", 1, N);
    requireExtent(YR, "YR", 1, N);
    requireExtent(IPAT, "IPAT", 1, NNODE);
    requireExtent(GROUP, "GROUP", 1, NNODE);
    requireExtent(X, "X", 1, NNODE);
    requireExtent(Y, "Y", 1, NNODE);
    solver::FArray<double, 1> IVL_PERIM(std::max(N, 1));
    solver::FArray<std::int32_t, 1> rightClass(std::max(N, 1));
    for (std::int32_t i = 1; i <= N; ++i) rightClass(i) = rightward(XL(i), YL(i), XR(i), YR(i)) ? 1 : 0;
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        IVL_PERIM(i) = kPerimeterFactor *
                       (dist(XL(i), YL(i), XR(i), YR(i)) + dist(XR(i), YR(i), XR(i + 1), YR(i + 1)) +
                        dist(XR(i + 1), YR(i + 1), XL(i + 1), YL(i + 1)) + dist(XL(i + 1), YL(i + 1), XL(i), YL(i)));
    }

    // Containment pass: the last interval that holds the node wins.
    for (std::int32_t p = 1; p <= NNODE; ++p) {
        if (GROUP(p) != K) continue;
        const double px = X(p), py = Y(p);
        for (std::int32_t i = 1; i <= N - 1; ++i) {
            bool obliqueA = false, obliqueB = false;
            const double a = sideValue(px, py, XL(i), YL(i), XR(i), YR(i), obliqueA);
            double b = sideValue(px, py, XL(i + 1), YL(i + 1), XR(i + 1), YR(i + 1), obliqueB);
            // Heights above a line ignore its direction, so for lines of opposite classes one sign
            // is turned. With lines (0, 0) to (1, 1) and (0, 0) to (-1, 1), the node (0, 1) has a
            // = 1 and b = 1; after the turn a * b = -1 places it between them.
            if (obliqueB && rightClass(i + 1) != rightClass(i)) b = -b;
            // Opposite signs only place the node between two endless lines; the distance sum keeps
            // out nodes far along them. For the unit square the limit is 4.4, while the node (0.5,
            // 3) sums to about 10.2. A node exactly on a line counts as inside.
            if (S(px, py, i) < IVL_PERIM(i) && a * b <= 0.0) IPAT(p) = i;
        }
    }

    // Nearest-interval pass for the nodes still without an interval.
    if (N >= 2) {
        for (std::int32_t p = 1; p <= NNODE; ++p) {
            if (GROUP(p) != K || IPAT(p) != 0) continue;
            double best = kNearestBound;
            for (std::int32_t i = 1; i <= N - 1; ++i) {
                const double s = S(X(p), Y(p), i);
                // The strict comparison leaves a tie with the lower interval. A sum of
                // kNearestBound or more leaves the node at 0.
                if (s < best) {
                    best = s;
                    IPAT(p) = i;
                }
            }
        }
    }
}

// Lists the nodes of group K by interval. Each list is in ascending node number because nodes are
// visited in that order, and IVL_NNODE(N) stays 0.
void FTORYU(std::int32_t NNODE, std::int32_t NS, std::int32_t K, std::int32_t N, const SectionReals& XL,
            const SectionReals& YL, const SectionReals& XR, const SectionReals& YR, SectionInts& IPAT,
            SectionInts& IVL_NNODE, IntervalNodes& IVL_NODES, const SectionReals& X, const SectionReals& Y,
            const SectionInts& GROUP)
{
    requireExtent(IVL_NNODE, "IVL_NNODE", 1, N);
    assignSectionIntervals(NNODE, K, N, XL, YL, XR, YR, IPAT, X, Y, GROUP);

    for (std::int32_t i = 1; i <= N; ++i) IVL_NNODE(i) = 0;
    for (std::int32_t p = 1; p <= NNODE; ++p) {
        if (GROUP(p) != K) continue;
        const std::int32_t ip = IPAT(p);
        // Valid intervals are 1 to N - 1. This also stops on a node left at 0, for instance when N
        // is 1 and no interval exists.
        if (ip < 1 || ip >= N) {
            stopWith({"", "     NODE NUMBER = " + iw(p, 5) + "  IPAT = " + iw(ip, 5)}, " FTORYU PARAMETER ERROR ");
        }
        const std::int32_t m = IVL_NNODE(ip) + 1;
        if (ip > IVL_NODES.extent(1) || m > IVL_NODES.extent(2)) {
            stopWith({" FTORYU: THE INTERVAL LIST TABLE OF" + iw(IVL_NODES.extent(1), 6) + " x" +
                      iw(IVL_NODES.extent(2), 9) + " CANNOT HOLD NODE" + iw(p, 9) + " OF INTERVAL" + iw(ip, 6)});
        }
        IVL_NNODE(ip) = m;
        IVL_NODES(ip, m) = p;
    }
}

} // namespace layerflow
