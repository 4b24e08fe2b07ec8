// Result names of the flow-result file, the flow and count arrays, the
// reading of one flow solution and its copy into every output solution.
#include "CalcIo.h"
#include "tracer/Routines.h"

#include <solver/FloatingPoint.h>
#include <solver/Stop.h>
#include <solver/TextFile.h>

#include <cmath>
#include <vector>

namespace tracer {

using solver::single;

namespace {

// Cuts trailing blanks only; leading ones stay. An empty or all-blank string gives an empty
// string, because find_last_not_of then returns npos.
std::string trimmed(const std::string& s)
{
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void printLine(const std::string& text) { solver::console().writeBytes(text + "\n"); }

// One result to look for. label and mode point straight into the Model, so the search loop stores
// its findings there although the list of searches is const.
struct LabelSearch {
    std::vector<std::string> candidates;
    std::string* label;
    std::int32_t* mode;
    std::string found;   // line head when found
    std::string missing; // line when not found
    // A required result that is not found goes to fatalStop; an optional one just prints its
    // missing line and keeps mode 0.
    bool required;
    bool velocity;
};

} // namespace

// Finds by trial under which name and mode each result is stored: it reads step 1 for one
// candidate after another until a read returns 0. READ_FLOW_STEP reuses the stored label and mode,
// so this must run before it, and m.nx and m.ny must already be set.
void FIND_FLOW_LABELS(Model& m, int flowFile, int j_surface)
{
    // Takes the values of the trial reads, which are then dropped. It has the full node size
    // because readNodeReal gets a bare pointer and no size.
    FArray2<double> probe(m.nx, m.ny);
    std::vector<std::string> velocityNames;
    if (j_surface == 0)
        velocityNames = {"Velocity", "Velocity(ms-1)", "Velocity_"};
    else if (j_surface == 1)
        velocityNames = {"SurfaceVelocity", "SurfaceVelocity(ms-1)", "SurfaceVelocity_"};
    else
        velocityNames = {"BottomVelocity", "BottomVelocity(ms-1)", "BottomVelocity_"};

    const std::vector<LabelSearch> searches = {
        {{"Depth(m)", "Depth[m]", "Depth", "depth(m)"},
         &m.depthLabel,
         &m.depthLabelMode,
         "    Depth label in input file : ",
         "    *** Error: Calculation result depth is not found in input file***",
         true,
         false},
        {{"Vorticity", "Vorticity(s-1)", "vorticity", "vorticity(s-1)"},
         &m.vorticityLabel,
         &m.vorticityLabelMode,
         "    Vorticity label in input file : ",
         "    Calculation result Vorticity is not found in input file",
         false,
         false},
        {{"Dye", "Concentration", "DyeConcentration", "DC"},
         &m.dyeLabel,
         &m.dyeLabelMode,
         "    Dye concentration label in input file : ",
         "    Calculation result dye concentration is not found in input file",
         false,
         false},
        {{"Elv.Change", "Elv.Change[m]", "elv.ehange", "ElevationChange(m)"},
         &m.elevationChangeLabel,
         &m.elevationChangeLabelMode,
         "    Elevation change label in input file : ",
         "    Calculation result Elevation change is not found",
         false,
         false},
        {{"Elevation", "Elevation[m]", "Elevation(m)", "elevation(m)"},
         &m.elevationLabel,
         &m.elevationLabelMode,
         "    Elevation label in input file : ",
         "    *** Error: Calculation result elevation is not found ***",
         true,
         false},
        {velocityNames, &m.velocityLabel, &m.velocityLabelMode,
         "    velocity label in input file : ", "    *** Error: Calculation result velocity not found ***", true, true},
    };

    // Candidates are tried in list order and the first hit wins: a file with both "Depth(m)" and
    // "Depth" is read through "Depth(m)".
    for (const LabelSearch& s : searches) {
        *s.mode = 0;
        for (const std::string& candidate : s.candidates) {
            // For the velocity only the X component is tested: candidate "Velocity_" is looked up
            // as "Velocity_X". The label is stored without the X, since READ_FLOW_STEP adds X and
            // Y itself.
            const std::string name = trimmed(candidate) + (s.velocity ? "X" : "");
            // Mode 2 is tried before mode 1, so a name readable both ways gets mode 2. Mode 0
            // stays as the mark for not found.
            if (readNodeReal(flowFile, 2, 1, name, probe.data()) == 0) {
                *s.mode = 2;
            } else if (readNodeReal(flowFile, 1, 1, name, probe.data()) == 0) {
                *s.mode = 1;
            } else {
                continue;
            }
            *s.label = candidate;
            break;
        }
        if (*s.mode != 0) {
            const std::string label = trimmed(*s.label);
            printLine(s.found + (s.velocity ? label + "X" + "," + label + "Y" : label));
        } else if (s.required) {
            solver::fatalStop({s.missing});
        } else {
            printLine(s.missing);
        }
    }
}

// Needs the grid size, so READ_TRACER_GRID comes first; READ_FLOW_STEP comes after, since it
// writes into the arrays allocated here.
void INIT_FLOW_INPUT(Model& m, int flowFile, int j_surface)
{
    FIND_FLOW_LABELS(m, flowFile, j_surface);
    const int nx = m.nx, ny = m.ny;
    for (auto* a :
         {&m.nodeDepth, &m.nodeElevation, &m.nodeWaterSurface, &m.nodeElevationChange, &m.nodeVorticity,
          &m.nodeDyeConcentration, &m.nodeVelX, &m.nodeVelY, &m.nodeVelXi, &m.nodeVelEta, &m.nodeEddyViscosity})
        a->allocate(nx, ny);
    m.cellDepth.allocate(nx - 1, ny - 1);
    m.cellElevation.allocate(nx - 1, ny - 1);

    for (Population* pop : {&m.primary, &m.secondary}) {
        // numberInCell, sectionAverageNumber and numberInSection describe cells but have node
        // size: cell (i, j) is held at (i + 1, j + 1), the layout that INNER_CELLS and
        // CELL_TO_NODE read.
        for (auto* a : {&pop->numberInCell, &pop->nodeNumberInCell, &pop->sectionAverageNumber,
                        &pop->nodeSectionAverageNumber, &pop->numberInSection, &pop->nodeNumberInSection})
            a->allocate(nx, ny);
        for (auto* a : {&pop->cellSectionAverageNumber, &pop->cellNumberInSection, &pop->cellTracerNumber,
                        &pop->cellWeightedNumber, &pop->cellTimeIntegratedCount, &pop->cellAveragedCount,
                        &pop->cellCloneNumber, &pop->cellCloneWeightedNumber})
            a->allocate(nx - 1, ny - 1);
        pop->cellListCount.allocate(nx - 1, ny - 1);
    }
}

// Releases five of the node arrays, depth and both velocity components among them, so
// READ_FLOW_STEP and WRITE_FLOW_COPY cannot follow until the arrays are allocated again.
void FREE_FLOW_ARRAYS(Model& m)
{
    m.nodeDepth.deallocate();
    m.nodeElevationChange.deallocate();
    m.nodeEddyViscosity.deallocate();
    m.nodeVelX.deallocate();
    m.nodeVelY.deallocate();
}

// Sets the flow fields for step i. j_flow 1 builds a uniform flow from iniVelXi and Ini_Depth, and
// j_flow 0 reads the file. With any other value the fields stay and only the xi and eta velocities
// are computed again.
void READ_FLOW_STEP(Model& m, int i, int flowFile, int j_flow, double iniVelXi, double Ini_Depth)
{
    const int nx = m.nx, ny = m.ny;
    if (j_flow == 1) {
        m.nodeVelXi.fill(iniVelXi);
        m.nodeVelEta.fill(0.0);
        for (int jj = 1; jj <= ny; ++jj) {
            for (int ii = 1; ii <= nx; ++ii) {
                m.nodeDepth(ii, jj) = Ini_Depth;
                // Inverts the transformation at the end of this method. nodeInvJacobian is the
                // determinant of the four metric terms, so dividing by it solves for x and y
                // velocity. On a straight grid with nodeDxiDx 0.01 and no cross terms, a xi
                // velocity of 0.01 gives an x velocity of 1.
                m.nodeVelX(ii, jj) =
                    (m.nodeDetaDy(ii, jj) * m.nodeVelXi(ii, jj) - m.nodeDxiDy(ii, jj) * m.nodeVelEta(ii, jj)) /
                    m.nodeInvJacobian(ii, jj);
                m.nodeVelY(ii, jj) =
                    (m.nodeDxiDx(ii, jj) * m.nodeVelEta(ii, jj) - m.nodeDetaDx(ii, jj) * m.nodeVelXi(ii, jj)) /
                    m.nodeInvJacobian(ii, jj);
            }
        }
        // The xi and eta velocities were the input here, so the closing loop has nothing to add.
        return;
    }

    if (j_flow == 0) {
        // A result whose label was not found has mode 0 and is skipped, which leaves its array as
        // it was.
        const auto read = [&](int mode, const std::string& label, FArray2<double>& target) {
            if (mode == 1 || mode == 2) readNodeReal(flowFile, mode, i, trimmed(label), target.data());
        };
        read(m.depthLabelMode, m.depthLabel, m.nodeDepth);
        read(m.vorticityLabelMode, m.vorticityLabel, m.nodeVorticity);
        read(m.dyeLabelMode, m.dyeLabel, m.nodeDyeConcentration);
        read(m.elevationChangeLabelMode, m.elevationChangeLabel, m.nodeElevationChange);
        read(m.elevationLabelMode, m.elevationLabel, m.nodeElevation);
        read(m.velocityLabelMode, trimmed(m.velocityLabel) + "X", m.nodeVelX);
        read(m.velocityLabelMode, trimmed(m.velocityLabel) + "Y", m.nodeVelY);

        // Needs both depth and elevation of this step, so it follows the reads.
        for (int jj = 1; jj <= ny; ++jj)
            for (int ii = 1; ii <= nx; ++ii) m.nodeWaterSurface(ii, jj) = m.nodeElevation(ii, jj) + m.nodeDepth(ii, jj);
        for (int jj = 1; jj <= ny - 1; ++jj) {
            for (int ii = 1; ii <= nx - 1; ++ii) {
                // The cell value is the mean of its four corner nodes: depths 1, 1, 2 and 2 give
                // 1.5. writeTrees and writeGravel compare this depth with their limits.
                m.cellDepth(ii, jj) = 0.25 * (m.nodeDepth(ii, jj) + m.nodeDepth(ii + 1, jj) + m.nodeDepth(ii, jj + 1) +
                                              m.nodeDepth(ii + 1, jj + 1));
                m.cellElevation(ii, jj) = 0.25 * (m.nodeElevation(ii, jj) + m.nodeElevation(ii + 1, jj) +
                                                  m.nodeElevation(ii, jj + 1) + m.nodeElevation(ii + 1, jj + 1));
            }
        }
        // The constants are float literals widened to double. Writing 0.4 instead of 0.4f would
        // change the last digits of the results.
        const double c1 = single(0.4f) / 6.0;
        const double c2 = single(0.03f) * single(0.03f);
        const double g = single(9.8f);
        const double dry = single(1e-8f);
        for (int jj = 1; jj <= ny; ++jj) {
            for (int ii = 1; ii <= nx; ++ii) {
                const double h = m.nodeDepth(ii, jj);
                // Keeps h out of the division below when it is zero, negative or tiny; such nodes
                // get viscosity 0.
                if (h > dry) {
                    const double u = m.nodeVelX(ii, jj), v = m.nodeVelY(ii, jj);
                    const double V = std::sqrt(u * u + v * v);
                    // With h = 2 and V = 1, s is 0.00045, r is about 0.0939 and the viscosity
                    // about 0.0125. h cancels out of r, so the result grows in proportion to depth
                    // and to speed.
                    const double s = c2 * V * V / h;
                    const double r = std::sqrt(g * h * s);
                    m.nodeEddyViscosity(ii, jj) = c1 * h * r;
                } else {
                    m.nodeEddyViscosity(ii, jj) = 0.0;
                }
            }
        }
    }

    for (int jj = 1; jj <= ny; ++jj) {
        for (int ii = 1; ii <= nx; ++ii) {
            // Turns x and y velocity into rates of change of xi and eta by the chain rule, the
            // coordinates in which tracer positions are held.
            m.nodeVelXi(ii, jj) = m.nodeDxiDx(ii, jj) * m.nodeVelX(ii, jj) + m.nodeDxiDy(ii, jj) * m.nodeVelY(ii, jj);
            m.nodeVelEta(ii, jj) =
                m.nodeDetaDx(ii, jj) * m.nodeVelX(ii, jj) + m.nodeDetaDy(ii, jj) * m.nodeVelY(ii, jj);
        }
    }
}

// Writes the current flow fields into the solution that writeBlockSolution has opened, so it must
// run between the solution's start and end.
void WRITE_FLOW_COPY(Model& m, int projectFile)
{
    int ier = 0;
    const double discharge = 0.0;
    const std::string name = "Discharge";
    CG_UMBO_WRITE_SOL_BASEITERATIVE_REAL_F2C(&projectFile, name.data(), &discharge, &ier, len(name));
    writeNodeReal(projectFile, "Depth", m.nodeDepth.data());
    writeNodeReal(projectFile, "ElevationChange", m.nodeElevationChange.data());
    writeNodeReal(projectFile, "Elevation", m.nodeElevation.data());
    writeNodeReal(projectFile, "WaterSurface", m.nodeWaterSurface.data());
    writeNodeReal(projectFile, "Vorticity", m.nodeVorticity.data());
    writeNodeReal(projectFile, "DyeConcentration", m.nodeDyeConcentration.data());
    writeNodeReal(projectFile, "VelocityX", m.nodeVelX.data());
    writeNodeReal(projectFile, "VelocityY", m.nodeVelY.data());
    // The same two arrays go out a second time under other names; both pairs hold equal values.
    writeNodeReal(projectFile, "x-velocity", m.nodeVelX.data());
    writeNodeReal(projectFile, "y-velocity", m.nodeVelY.data());
}

} // namespace tracer
