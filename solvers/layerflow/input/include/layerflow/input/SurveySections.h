#pragma once

// Survey cross sections: the survey text files named by the "AREA_CORD"
// items of the calculation file, and their placement on the mesh, which
// gives the initial water depth (and, for "IAREA" = 2, the bed elevation)
// of the nodes of every survey set.

#include "layerflow/core/Constants.h"
#include "layerflow/mesh/SectionGeometry.h"

#include <solver/FArray.h>

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

// One cross section of a survey file.
struct SurveySection {
    double label = 0.0;                                      // section label of the header
    double first = 0.0;                                      // first value of the location row (not used)
    double x1 = 0.0, y1 = 0.0;                               // first base point: origin of the lateral distances
    double x2 = 0.0, y2 = 0.0;                               // second base point: direction of the lateral axis
    std::int32_t npt = 0;                                    // number of profile points
    std::int32_t mark1 = 0, mark2 = 0, mark3 = 0, mark4 = 0; // dividing points
    std::vector<double> dist, elev;                          // npt points: lateral distance, elevation
};

// Reads a survey file: title line, location table up to a line with '#' in
// column 1 (or 9999 rows), then one block per row (header of 2 or 6 words,
// then the point pairs). Writes the file name and one "Crosssection : "
// line per section to the console. A file that cannot be opened, or that
// is malformed, stops the run with a message.
std::vector<SurveySection> readSurveyFile(const std::string& path);

// The survey sets of a run and their sections (s = survey set, k =
// section, j = point), as the placement takes them.
struct SurveySets {
    template <int R>
    using Real = solver::FArray<double, R>;
    template <int R>
    using Int = solver::FArray<std::int32_t, R>;

    std::int32_t NSURVEY_ITEM = 0; // "AREA_CORD" items: extent of the per-set arrays
    std::int32_t NSURVEY_SET = 0;  // survey sets s = 1..NSURVEY_SET
    std::int32_t MAXROW = 0;       // extent of the section index
    std::int32_t MAXPT = 0;        // extent of the point index

    Int<1> SET_IAREA;                                  // "IAREA" of set s: 1 or 2
    Int<1> SET_NSECTION;                               // sections of set s
    Real<1> SET_HQ;                                    // "HQ_00": water level at the first section
    Real<1> SET_DSX;                                   // "DSX_00": distance per metre of level rise (0 = level surface)
    Real<2> SEC_X1, SEC_Y1, SEC_X2, SEC_Y2;            // (MAXROW, NSURVEY_ITEM)
    Int<2> SEC_MARK1, SEC_MARK2, SEC_MARK3, SEC_MARK4; // (MAXROW, NSURVEY_ITEM)
    Int<2> SEC_NPT;                                    // (MAXROW, NSURVEY_ITEM)
    Real<3> PT_DIST, PT_ELEV;                          // (MAXROW, MAXPT, NSURVEY_ITEM)

    // Allocates every array, zero-filled (extents at least 1).
    void allocate(std::int32_t nitem, std::int32_t maxrow, std::int32_t maxpt);
    // Stores the sections of a file as set s.
    void store(std::int32_t s, const std::vector<SurveySection>& sections);
};

// Working arrays of one survey set (k = section, i = interval between
// sections i and i+1, m = node slot of an interval).
struct SectionWork {
    template <int R>
    using Real = solver::FArray<double, R>;
    template <int R>
    using Int = solver::FArray<std::int32_t, R>;

    Real<2> MRG_DIST, MRG_ELEV;                        // merged profile points (MAXROW, MAXPT)
    Int<1> MRG_MARK1, MRG_MARK2, MRG_MARK3, MRG_MARK4; // dividing points among the merged points
    Int<1> PRF_NPT;                                    // points of the profile used
    Real<2> PRF_DIST, PRF_ELEV;                        // profile used, from the first dividing point
    Real<1> PRF_W12, PRF_W23, PRF_W34;                 // widths of the left, middle and right part
    Real<1> SEC_XL, SEC_YL, SEC_XR, SEC_YR;            // ends of the outer section line
    Real<1> SEC_XM2, SEC_YM2, SEC_XM3, SEC_YM3;        // ends of the inner section line
    Real<1> LINE_SLOPE, LINE_ICPT, LINE_XMID, LINE_YMID;
    Real<1> IVL_D1X, IVL_D1Y, IVL_D2X, IVL_D2Y, IVL_R1, IVL_R2;
    Real<1> IVL_XC, IVL_YC, IVL_ANGLE, SEC_GAP;     // outer lines
    Real<1> IVL_XC2, IVL_YC2, IVL_ANGLE2, SEC_GAP2; // inner lines
    Int<1> IPAT;                                    // interval of each node (NNODE)
    Int<1> IVL_NNODE;                               // nodes of each interval
    Int<2> IVL_NODES;                               // (MAXROW, slots)
    Real<2> IVL_OFFSET1, IVL_OFFSET2;               // (MAXROW, slots)
    Real<1> SEC_LEVEL;                              // water level at each section
    Real<1> NODE_LEVEL;                             // water level at each node (NNODE)
    Int<1> BED_RULE_FLAG;                           // 1 = end rule for the node's bed (NNODE)

    // slots: node columns of the interval tables (at least 1); the
    // placement sizes them per set from its largest interval.
    void allocate(std::int32_t nnode, std::int32_t maxrow, std::int32_t maxpt, std::int32_t slots);
};

// Rebuilds BED_ELEV of every node listed in the intervals of one set from
// the two profiles that enclose it (the work arrays of MAP_SURVEY_SECTIONS
// once the intervals and node positions are set). A node whose section line has a middle part of
// zero or negative width, or whose mapped position lies on no segment of a
// profile, stops the run with a message naming the node.
void PROFILE_BED_ELEVATIONS(std::int32_t NNODE, std::int32_t NS, solver::FArray<double, 1>& BED_ELEV, std::int32_t N,
                            const SectionWork& w, const solver::FArray<double, 1>& X,
                            const solver::FArray<double, 1>& Y);

// Places the sections of every survey set on the mesh: the interval and
// position of each node of set s (NODE_SURVEY_SET = s), the bed elevation
// for sets of "IAREA" 2, and INIT_DEPTH = level - bed, or 0 below
// HMIN_SECTION of consts. A section with dividing points out of order or outside the
// profile, a section line of no length, or (for "IAREA" 2) a middle part of
// no width stops the run with a message.
void MAP_SURVEY_SECTIONS(std::int32_t NNODE, const SurveySets& sets, const solver::FArray<double, 1>& NODE_X,
                         const solver::FArray<double, 1>& NODE_Y, solver::FArray<double, 1>& BED_ELEV,
                         solver::FArray<double, 1>& INIT_DEPTH, const solver::FArray<std::int32_t, 1>& NODE_SURVEY_SET,
                         const Constants& consts);

// The survey step of the hydraulic-conditions reader (only when
// SURVEY_MODE = 1): reads the "AREA_CORD" items and their survey files,
// marks the nodes of every item in NODE_SURVEY_SET, sets INIT_DEPTH of
// items of type 3 to "WATER_S" - bed, and places the survey sets on the
// mesh. MAXROW (the sizes pass's count of sections) is raised to what the
// files hold. fid, ier: the open calculation file and the error flag.
void readSurveySections(std::int32_t NNODE, std::int32_t MAXROW, const solver::FArray<double, 1>& NODE_X,
                        const solver::FArray<double, 1>& NODE_Y, solver::FArray<double, 1>& INIT_DEPTH,
                        solver::FArray<double, 1>& BED_ELEV, solver::FArray<std::int32_t, 1>& NODE_SURVEY_SET, int fid,
                        int& ier, const Constants& c);

} // namespace layerflow
