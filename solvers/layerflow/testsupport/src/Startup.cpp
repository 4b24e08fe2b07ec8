/*
 * Brings a model state from a test's mesh, depths and boundary groups to the point where the
 * layers hold their initial levels, without reading a calculation file. startUp first sets the
 * sizes, then finds the node codes on temporary arrays to learn the adjacency widths, allocates
 * the real arrays, fills in the depths and runs the mesh and layer passes. Two callbacks let a
 * test step in, one before the allocation and one before the mesh passes. A lean start allocates
 * only a listed subset of the arrays and skips the boundary normals.
 */
#include "layerflow/testsupport/Startup.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/hydro/BoundaryGroups.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mesh/Topology.h"

#include <algorithm>
#include <set>
#include <string>

namespace lftest {

using namespace layerflow;

namespace {

// The arrays that the mesh passes and the layer-structure routines use.
const std::set<std::string>& leanArrays()
{
    // The names are compared as text with those in ModelArrayList.h. An array missing here stays
    // unallocated in a lean start, so a pass that begins to use another array needs its name
    // added; a misspelt name is ignored without a message.
    static const std::set<std::string> names = {"NODE_CODE",
                                                "BED_ELEV",
                                                "DEPTH_INIT",
                                                "LAY_AREA",
                                                "NODE_RING_COUNT",
                                                "NODE_RING",
                                                "NODE_NNBR",
                                                "NODE_NBRS",
                                                "NODE_RING2_COUNT",
                                                "NODE_RING2_LIST",
                                                "NODE_ELEM_COUNT",
                                                "NODE_ELEM_LIST",
                                                "NODE_RING_DIST",
                                                "NODE_RING_SIN",
                                                "NODE_RING_COS",
                                                "NODE_RING_REACH",
                                                "NODE_STEP_LIMIT",
                                                "NODE_STEP_COUNT",
                                                "ELEM_AREA",
                                                "ELEM_AREA3",
                                                "ELEM_DNDX",
                                                "ELEM_DNDY",
                                                "ELEM_SPAN_X",
                                                "ELEM_SPAN_Y",
                                                "ELEM_SPAN2_X",
                                                "ELEM_SPAN2_Y",
                                                "ELEM_AREA_REL",
                                                "ELEM_AREA_BED",
                                                "RING4_NELEM",
                                                "RING4_ELEMS",
                                                "STENCIL1_NNODE",
                                                "STENCIL1_NODES",
                                                "ELEM_RING_COUNT",
                                                "ELEM_RING_NODES",
                                                "U_VEL",
                                                "V_VEL",
                                                "LAYER_THICK",
                                                "Z_BOT",
                                                "H_SURF",
                                                "NODE_NLAYER",
                                                "WET_LAYER",
                                                "ACTIVE_LAYER",
                                                "COLUMN_HEIGHT",
                                                "WATER_LEVEL",
                                                "REF_LEVEL",
                                                "LEVEL_RISE",
                                                "TARGET_LEVEL",
                                                "LAYER_BOT_NODES",
                                                "LAYER_BOT_DEPTH",
                                                "LAYER_NELEM",
                                                "ELEM_LIST",
                                                "ELEM_LIST_NODES",
                                                "ACTIVE_ELEM_NLAYER",
                                                "REF_SLOPE_X",
                                                "REF_SLOPE_Y",
                                                "LAYER_BOT_NNODE",
                                                "LAYER_EDGE_COUNT",
                                                "LAYER_EDGE_NODE",
                                                "LAYER_EDGE_END1",
                                                "LAYER_EDGE_END2",
                                                "LAYER_EDGE_FLAG",
                                                "LAYER_EDGE_COS",
                                                "LAYER_EDGE_SIN",
                                                "REMAP_NLAYER",
                                                "REMAP_THICK",
                                                "REMAP_NODE_WORK",
                                                "LAY_DEP",
                                                "BND_NNODE",
                                                "BND_NODES",
                                                "BND_TYPE",
                                                "BND_SEG_LEN",
                                                "BND_AREA_PREV",
                                                "BND_AREA_NEXT",
                                                "GROUP_NSECTION",
                                                "SECTION_LEFT_NODE",
                                                "SECTION_RIGHT_NODE",
                                                "SECTION_NNODE",
                                                "LAY_DM_PAR",
                                                "LAY_DM_LV",
                                                "SECTION_NODES",
                                                "STRETCH_FLAG",
                                                "STRETCH_NNODE",
                                                "STRETCH_NODES",
                                                "STRETCH_COEF_A",
                                                "STRETCH_COEF_B",
                                                "TEMPERATURE",
                                                "CHLORINITY",
                                                "COD"};
    return names;
}

void allocateLean(ModelArrays& m, const Dimensions& d)
{
    const auto& want = leanArrays();
    const ArrayExtents x(d, FieldRows::Model);
    LF_EXTENT_NAMES(x);
// The list header expands this macro once for each array. The name becomes a string for the
// lookup, and EXTENTS brings its own parentheses, so it serves as the argument list of allocate.
// The extent names it uses come from LF_EXTENT_NAMES above.
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    if (want.count(#NAME)) m.NAME.allocate EXTENTS;
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
}

} // namespace

Grid gridOf(const Mesh& mesh)
{
    Grid g;
    const std::int64_t nnode = mesh.nnode(), nelem = static_cast<std::int64_t>(mesh.triangles.size() / 3);
    g.NODE_X.allocate(nnode);
    g.NODE_Y.allocate(nnode);
    for (std::int64_t i = 1; i <= nnode; ++i) {
        g.NODE_X(i) = mesh.x[static_cast<std::size_t>(i - 1)];
        g.NODE_Y(i) = mesh.y[static_cast<std::size_t>(i - 1)];
    }
    g.ELEM_N1.allocate(nelem);
    g.ELEM_N2.allocate(nelem);
    g.ELEM_N3.allocate(nelem);
    for (std::int64_t e = 1; e <= nelem; ++e) {
        // The mesh stores three node numbers for each element in a row: element 2 takes entries 3,
        // 4 and 5. The numbers already start at 1 and are copied unchanged; only the positions in
        // the vector start at 0.
        g.ELEM_N1(e) = mesh.triangles[static_cast<std::size_t>(3 * (e - 1))];
        g.ELEM_N2(e) = mesh.triangles[static_cast<std::size_t>(3 * (e - 1) + 1)];
        g.ELEM_N3(e) = mesh.triangles[static_cast<std::size_t>(3 * (e - 1) + 2)];
    }
    return g;
}

std::unique_ptr<Startup> startUp(const StartupInput& in)
{
    auto s = std::make_unique<Startup>();
    s->grid = gridOf(in.mesh);
    // This block is global, so the call replaces what an earlier test set; it comes before the
    // passes that work with the constants.
    setConstantsBlock(s->c);
    const std::int32_t nnode = s->grid.nnode(), nelem = s->grid.nelem();
    const std::int32_t nbound = static_cast<std::int32_t>(in.groups.size());
    // Starts at 1 so that the node table has a column even without groups; otherwise the longest
    // group sets the width.
    std::int32_t bndMax = 1;
    for (const auto& g : in.groups) bndMax = std::max<std::int32_t>(bndMax, static_cast<std::int32_t>(g.size()));

    GlobalConditions& gc = s->gc;
    gc.NNODE = nnode;
    gc.NELEM = nelem;
    // The depths separate the layers, so there is one layer more than depths: two depths give
    // three layers, and an empty list gives a single layer.
    gc.NLAYER = static_cast<std::int32_t>(in.layerDepths.size()) + 1;
    gc.NBOUND = nbound;
    // The literal is in single precision, which is not exactly the double 9.8. Expected values
    // should use gc.GRAVITY rather than a literal of their own.
    gc.GRAVITY = widen(9.8f);
    gc.GRADIENT_CODE = 1;
    gc.DT = 1.0;
    gc.NODE_STEP_CAP = 100;

    Dimensions& d = s->d;
    d.NNODE = nnode;
    d.NELEM = nelem;
    d.NLAYER = gc.NLAYER;
    // Array sizes are kept at 1 or more, while gc.NBOUND above keeps the true count, which may be
    // 0. Loops over groups should therefore use gc.
    d.NBOUND = std::max(1, nbound);
    d.NBND_NODE_MAX = bndMax;
    d.NSECTION = std::max(1, in.sectionGroups);
    d.NSECTION_PT = std::max(1, in.sectionsPerGroup);
    d.NELEM_EDDY = nelem; // every eddy method's terms, whatever ICON_09 a test sets

    // The node codes first: the adjacency widths depend on them.
    {
        // Holds just what the boundary setup needs here, because the full arrays cannot be sized
        // until the widths are known.
        ModelArrays pre;
        pre.NODE_CODE.allocate(nnode);
        pre.BND_NNODE.allocate(d.NBOUND);
        pre.BND_NODES.allocate(d.NBOUND, bndMax);
        for (std::int32_t g = 1; g <= nbound; ++g) {
            // Groups may differ in length. Entries of a row beyond its BND_NNODE are not filled
            // here, so that count must bound any loop over the row.
            const auto& nodes = in.groups[static_cast<std::size_t>(g - 1)];
            pre.BND_NNODE(g) = static_cast<std::int32_t>(nodes.size());
            for (std::size_t j = 0; j < nodes.size(); ++j)
                pre.BND_NODES(g, static_cast<std::int32_t>(j) + 1) = nodes[j];
        }
        // Has to come before topologyWidths, which takes the node codes from the temporary arrays.
        SETUP_BOUNDARY_GROUPS(s->grid, pre, gc);
        const TopologyWidths w = topologyWidths(s->grid, pre.NODE_CODE, s->c);
        d.NODE_ELEM_W = std::max(1, w.NODE_ELEM_W);
        d.NODE_ADJ_W2 = std::max(1, w.NODE_ADJ_W2);
        d.NODE_ADJ_W3 = std::max(1, w.NODE_ADJ_W3);
        d.ELEM_ADJ_W1 = std::max(1, w.ELEM_ADJ_W1);
        d.ELEM_ADJ_W2 = std::max(1, w.ELEM_ADJ_W2);
        d.ELEM_ADJ_W3 = std::max(1, w.ELEM_ADJ_W3);
        // The last chance to change a size: the arrays are allocated from d right after this, and
        // a later change to d would not resize them.
        if (in.dimensions) in.dimensions(d);
        ModelArrays& m = *s->m;
        if (in.lean)
            allocateLean(m, d);
        else
            allocateModelArrays(m, d, false);
        // Carried over after the allocation, so that it cannot undo them. These three arrays are
        // all that is kept of the temporary set.
        m.NODE_CODE = pre.NODE_CODE;
        m.BND_NNODE = pre.BND_NNODE;
        m.BND_NODES = pre.BND_NODES;
    }

    ModelArrays& m = *s->m;
    for (std::int32_t n = 1; n <= nnode; ++n) {
        // An empty vector means 0 at every node; one that is not empty must hold a value for each
        // node, as its length is not checked.
        m.DEPTH_INIT(n) = in.depth.empty() ? 0.0 : in.depth[static_cast<std::size_t>(n - 1)];
        m.BED_ELEV(n) = in.bed.empty() ? 0.0 : in.bed[static_cast<std::size_t>(n - 1)];
    }
    // Fills one entry fewer than there are layers, since the lowest layer has no listed depth.
    // With depths 2 and 5, NLAYER is 3 and entries 1 and 2 are set.
    for (std::int32_t k = 1; k < gc.NLAYER; ++k) m.LAY_DEP(k) = in.layerDepths[static_cast<std::size_t>(k - 1)];
    // The callback sees sizes, depths, bed and boundary lists in place and may still change them
    // or the settings in gc before the passes below use them. Values it gives to WATER_LEVEL or
    // NODE_STEP_LIMIT are overwritten at the end.
    if (in.beforeMesh) in.beforeMesh(*s);

    ELEMENT_AREAS_GRADIENTS(s->grid, m, gc, s->c);
    MESH_TOPOLOGY(s->grid, m, s->c);
    if (!in.lean) {
        // The integrals live in a shared table that must be filled before the boundary normals are
        // computed from it. A lean start does neither, so tests that need normals must ask for the
        // full arrays.
        FEM_CONSTANTS(femIntegrals());
        BOUNDARY_NORMALS(s->grid, m, gc, s->c, femIntegrals());
    }
    // Needs the initial depths and bed levels set above, and must precede the loop below, which
    // reads the layer bottoms and surface thicknesses.
    INIT_LAYER_LEVELS(s->grid, m, gc, s->c);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        // The level is the bottom of the top layer plus the water above it: a bottom at -2 with a
        // thickness of 2.5 gives 0.5.
        m.WATER_LEVEL(n) = m.Z_BOT(n, 1) + m.H_SURF(n);
        // Taken from gc only now, so a cap changed by the beforeMesh callback reaches every node.
        m.NODE_STEP_LIMIT(n) = gc.NODE_STEP_CAP;
    }
    return s;
}

// Gives these element tables an entry for every list position in every layer. Call it after
// startUp, because both extents are read from arrays allocated there, and before filling the
// tables, since it allocates them anew.
void fullLayerTables(layerflow::ModelArrays& m)
{
    const std::int64_t positions = m.ELEM_LIST.extent(1), layers = m.LAYER_NELEM.extent(1);
    for (auto* t : {&m.ELEM_GRADH_XX, &m.ELEM_GRADH_YY, &m.ELEM_GRADH_XY, &m.ELEM_DIFF_MAT_X, &m.ELEM_DIFF_MAT_Y,
                    &m.ELEM_DIFF_MAT_XY, &m.ELEM_ADV_MAT})
        t->allocate(positions, 3, 3, layers);
    m.ELEM_MASS_INVH.allocate(positions, 6, layers);
}

} // namespace lftest
