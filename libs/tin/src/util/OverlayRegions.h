#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tin/core/Edge2D.h"
#include "tin/core/Point2D.h"
#include "tin/core/Point2DIRepository.h"
#include "tin/core/Point2DIRing.h"
#include "tin/core/Tin.h"
#include "tin/core/Tin2D.h"
#include "tin/core/Triangle.h"

#include "core/FlatMap.h"

// Region machinery of the TIN overlay: the common ground of two TINs is cut
// along both outlines and along the lines where the surfaces cross; each TIN
// is then re-triangulated with the region rings as constraints and split per
// region. Internal to the library; exposed for its tests.

namespace tin {
namespace util {

// Two elevations closer than this are the same: rounding noise between two
// surfaces at one height decides no region and draws no crossing line.
const double SAME_ELEVATION = 1e-8;

using RegionList = std::vector<std::shared_ptr<core::Point2DIRingTree>>;
// Region ring (by address) to the TIN's triangles inside it; the null key
// holds the triangles no region claimed.
using RegionTinMap = std::map<const core::Point2DIRing*, core::Tin>;
using RegionSelector = std::function<void(RegionList* regions, const core::Tin& first, const core::Tin& second)>;

// The split edges with their pieces, from each edge's first point to its
// second; an edge without an entry is not split.
class SplitMap {
public:
    struct Pieces {
        const std::shared_ptr<core::Edge2D>* first = nullptr;
        const std::shared_ptr<core::Edge2D>* last = nullptr;
        const std::shared_ptr<core::Edge2D>* begin() const { return first; }
        const std::shared_ptr<core::Edge2D>* end() const { return last; }
        bool empty() const { return first == last; }
    };

    // The pieces of e; none when e is not split.
    Pieces find(const core::Edge2D* e) const;
    // Gives e the pieces added since the count was pieceCount().
    void close(const core::Edge2D* e, std::size_t firstPiece);
    void addPiece(const std::shared_ptr<core::Edge2D>& piece) { m_pieces.push_back(piece); }
    std::size_t pieceCount() const { return m_pieces.size(); }
    const std::shared_ptr<core::Edge2D>& lastPiece() const { return m_pieces.back(); }
    // Drops the pieces added since the count was pieceCount().
    void dropPieces(std::size_t firstPiece) { m_pieces.resize(firstPiece); }

private:
    core::FlatMap<const core::Edge2D*, std::pair<std::uint32_t, std::uint32_t>> m_index;
    std::vector<std::shared_ptr<core::Edge2D>> m_pieces;
};

// Ids of one plane TIN's edges, both ends included.
struct EdgeIdRange {
    int low;
    int high;
    bool contains(int id) const { return low <= id && id <= high; }
};

// A point at which the merged triangulation subdivides an edge; position 0
// at the edge's first point, 1 at its second.
struct EdgeSplit {
    std::shared_ptr<core::Point2DI> point;
    double position;
    std::shared_ptr<core::Edge2D> edge;
};

struct OverlayRegions {
    RegionList regions;
    RegionTinMap first;
    RegionTinMap second;
    // The cut lines the regions were traced from.
    std::unordered_set<std::shared_ptr<core::Edge2D>> boundaryEdges;
    std::vector<std::shared_ptr<core::Edge2D>> crossingSegments;
};

// Whether a region's triangles come from the second TIN in the result.
using RegionSource = std::function<bool(const core::Point2DIRingTree& region)>;

// Regions of two cropped TINs, the selector applied, and both region TIN
// maps. With a source, each map keeps only the regions taken from its TIN
// (and the first map the rest under the null key): the others are released
// as soon as their TIN is re-triangulated.
OverlayRegions buildOverlayRegions(const core::Tin& firstCrop, const core::Tin& secondCrop,
                                   const RegionSelector& selector, const RegionSource& source = RegionSource());

// The triangle of tin that holds the plane triangle's interior point, or none.
std::shared_ptr<core::Triangle> findSourceTriangle(const core::Triangle2D& t, const core::Tin& tin,
                                                   const core::Tin2D& plane, const EdgeIdRange& range);

SplitMap buildSplitMap(const std::vector<EdgeSplit>& splits, core::Edge2DFactory* factory);

// Inserts the edge, or its pieces (recursively) when the split map has them.
void addSplitEdge(const std::shared_ptr<core::Edge2D>& edge, const SplitMap& splits,
                  std::unordered_set<std::shared_ptr<core::Edge2D>>* target);

std::vector<EdgeSplit> filterSplitsToRegions(const std::vector<EdgeSplit>& splits, const RegionList& regions);

// Re-triangulates the plane TIN, its edges split as the split map says, with
// the region rings as constraints, and splits the result per region.
RegionTinMap retriangulateInRegions(const RegionList& regions, const core::Tin2D& plane, const SplitMap& splits,
                                    const core::Tin& crop, const EdgeIdRange& range,
                                    core::Point2DIRepository* repository, core::Edge2DFactory* factory);

// One TIN re-triangulated in the plane: each plane triangle with the
// network triangle made from it (none where the TIN has no ground), and
// the plane triangles on each plane edge. Regions are told apart in the
// plane, where the two sides of a vertical step in the TIN are neighbours.
struct RegionTriangles {
    std::vector<std::shared_ptr<core::Triangle2D>> plane;
    std::vector<std::shared_ptr<core::Triangle>> made;
    // The sides of the plane triangles (3 k + i for side i of triangle k) in
    // the order of their plane edges, and the place of each side in it: the
    // sides on one edge stand together.
    std::vector<std::uint32_t> sideOrder;
    std::vector<std::uint32_t> sidePlace;

    // Fills sideOrder and sidePlace from plane.
    void indexSides();
    // Calls f with each triangle on the edge of side s, s's own included.
    template <class F>
    void forEachOnEdge(std::uint32_t s, F f) const
    {
        const core::Edge2D* e = edgeOf(s);
        std::uint32_t at = sidePlace[s];
        while (at > 0 && edgeOf(sideOrder[at - 1]) == e) --at;
        for (; at < sideOrder.size() && edgeOf(sideOrder[at]) == e; ++at) f(sideOrder[at] / 3);
    }
    const core::Edge2D* edgeOf(std::uint32_t s) const { return plane[s / 3]->edge(static_cast<int>(s % 3)).get(); }
};

// The network triangles in one TIN per region, in plane order; the rest
// goes under the null key.
RegionTinMap partitionByRegions(const RegionTriangles& triangles, const RegionList& regions);

// The triangles that a fill from the seed reaches without crossing the
// region's ring or its children's rings, in plane order; marks them taken
// and passes over triangles already taken.
std::vector<std::size_t> collectRegionTriangles(const RegionTriangles& triangles, std::size_t seed,
                                                const core::Point2DIRingTree& region, std::vector<bool>* taken);

bool edgeOnRegionBoundary(const core::Edge2D& edge, const core::Point2DIRingTree& region);

// GEOS interior point of a region node's polygon.
core::Point2D regionInteriorPoint(const core::Point2DIRingTree& region);

// Volume between the surface and elevation 0: plane area times mean corner elevation.
double tinVolume(const core::Tin& tin);

} // namespace util
} // namespace tin
