#pragma once

// Plane geometry of an ordered chain of straight section lines (cross
// sections of a channel, numbered along it), shared by the survey-section
// placement and the layer-level sections of the hydrodynamic core:
//
//   SECTION_LINE_PARAMS  line parameters of every line, and per interval
//                        (lines i and i+1) the crossing point, the angle
//                        between the lines and the gap along the channel;
//   FTORYU               the interval of every node of one group, and the
//                        node list of every interval;
//   SECTION_NODE_ANGLES  the position of every listed node inside its
//                        interval: an angle about the crossing point, or a
//                        distance from line i when the lines are parallel.
//
// Call them in this order with the same line values. Arrays are 1-based,
// first index fastest. Values above 9.0E6 mark a vertical line (slope) or a
// missing crossing point (9.9E7 is written), so plane coordinates must stay
// below 9.0E6.

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

using SectionReals = solver::FArray<double, 1>;
using SectionInts = solver::FArray<std::int32_t, 1>;
using IntervalNodes = solver::FArray<std::int32_t, 2>; // (NS, node slots)
using IntervalValues = solver::FArray<double, 2>;      // (NS, node slots)

// Slope of a vertical line and coordinate of a missing crossing point.
constexpr double kSectionMark = 9.9e7;
// Values above this count as marks.
constexpr double kSectionMarkLimit = 9.0e6;

// Per line i = 1..N: LINE_SLOPE ((Y2-Y1)/(X2-X1), 9.9E7 for a vertical
// line), LINE_ICPT (Y1 - X1 slope, or X1 for a vertical line), LINE_XMID,
// LINE_YMID. Per interval i = 1..N-1: crossing point IVL_XC, IVL_YC
// (9.9E7 when parallel), vectors IVL_D1*, IVL_D2* from the crossing point
// to the first ends of lines i and i+1 with their lengths IVL_R1, IVL_R2,
// and IVL_ANGLE (0 when parallel). SEC_GAP(i+1) is the gap from line i to
// i+1 (arc length at the mean radius, or the midpoint distance for
// parallel lines); SEC_GAP(1) = 0.
//
// A line steeper than 9.0E6 counts as vertical and gets the vertical marks
// (slope 9.9E7, intercept X1).
//
// When the crossing point lies on the first end of a line, the vector to
// that line's second end stands for the vector to its first end, so that
// lines meeting at a common end (a fan) get a proper angle. A line of zero
// length through the crossing point makes the interval count as parallel.
// NS is the declared extent and is not otherwise used.
void SECTION_LINE_PARAMS(std::int32_t NS, std::int32_t N, const SectionReals& X1, const SectionReals& Y1,
                         const SectionReals& X2, const SectionReals& Y2, SectionReals& LINE_SLOPE,
                         SectionReals& LINE_ICPT, SectionReals& LINE_XMID, SectionReals& LINE_YMID,
                         SectionReals& IVL_XC, SectionReals& IVL_YC, SectionReals& IVL_D1X, SectionReals& IVL_D2X,
                         SectionReals& IVL_D1Y, SectionReals& IVL_D2Y, SectionReals& IVL_R1, SectionReals& IVL_R2,
                         SectionReals& SEC_GAP, SectionReals& IVL_ANGLE);

// IVL_OFFSET(i, m) for every interval i = 1..N-1 and m = 1..IVL_NNODE(i),
// node p = IVL_NODES(i, m): the distance from p to line i when the interval
// has no crossing point, else the angle at the crossing point between the
// direction to the first end of line i and the direction to p (pi/2 for a
// node on the crossing point). Other entries are left untouched. NNODE is
// not otherwise used.
void SECTION_NODE_ANGLES(std::int32_t NNODE, std::int32_t NS, std::int32_t N, const SectionReals& LINE_SLOPE,
                         const SectionReals& LINE_ICPT, const SectionReals& LINE_XMID, const SectionReals& LINE_YMID,
                         const SectionReals& IVL_XC, const SectionReals& IVL_YC, const SectionReals& IVL_D1X,
                         const SectionReals& IVL_D1Y, const SectionReals& IVL_R1, const SectionInts& IVL_NNODE,
                         const IntervalNodes& IVL_NODES, IntervalValues& IVL_OFFSET, const SectionReals& X,
                         const SectionReals& Y);

// Gives every node p with GROUP(p) = K an interval IPAT(p) in 1..N-1
// between section lines i and i+1 (left ends XL, YL, right ends XR, YR),
// and lists the nodes of every interval in ascending order in
// IVL_NODES(i, 1..IVL_NNODE(i)). IPAT of the group's nodes must be 0 on
// entry; other nodes are not touched. A node that no interval takes stops
// the run with " FTORYU PARAMETER ERROR ".
//
// The direction class of every line comes from its own ends (rightward
// when XR - XL > 0, or when the line is vertical and points down), so the
// result does not depend on the order of the nodes.
//
// IVL_NODES needs NS rows (NS >= N) and as many columns as the group has
// nodes; a table that cannot hold the lists stops the run with a message.
void FTORYU(std::int32_t NNODE, std::int32_t NS, std::int32_t K, std::int32_t N, const SectionReals& XL,
            const SectionReals& YL, const SectionReals& XR, const SectionReals& YR, SectionInts& IPAT,
            SectionInts& IVL_NNODE, IntervalNodes& IVL_NODES, const SectionReals& X, const SectionReals& Y,
            const SectionInts& GROUP);

} // namespace layerflow
