#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "util/OverlayRuns.h"

// The overlay's merged run: both plane TINs triangulated together, which
// cuts every edge of one where an edge of the other crosses it, and the
// lines where the two surfaces cross traced through the merged triangles.
// Its findings, the edge splits and the crossing segments, are what the
// regions are traced from. Internal to the overlay's sources.
namespace tin {
namespace util {
namespace overlay {

// A triangle of the merged triangulation by its corners' numbers: the
// first number of the output point that each corner is.
struct MergedTriangle {
    std::uint32_t corner[3];
};

// A piece of an input segment in the merged run, between two corners by
// their numbers (the smaller first), with the segment's marker.
struct MergedPiece {
    std::uint32_t low;
    std::uint32_t high;
    int marker;
    bool operator<(const MergedPiece& o) const { return low != o.low ? low < o.low : high < o.high; }
};

struct MergedTriangulation {
    std::vector<PointPtr> points;
    std::vector<MergedTriangle> triangles;

    const PointPtr& point(const MergedTriangle& t, int i) const { return points[t.corner[i]]; }
    Point2D interiorPoint(const MergedTriangle& t) const
    {
        const Point2DI& a = *point(t, 0);
        const Point2DI& b = *point(t, 1);
        const Point2DI& c = *point(t, 2);
        return Point2D((a.x() + b.x() + c.x()) / 3, (a.y() + b.y() + c.y()) / 3, -1);
    }
};

// An edge split of the merged run by numbers: the point (an output point of
// the run, or after them a crossing point) and the edge (a TIN edge by its
// id, or with OTHER_EDGE set an edge of Merged::otherEdges).
struct PackedSplit {
    std::uint32_t point;
    std::uint32_t edge;
    double position;
};

const std::uint32_t OTHER_EDGE = 0x80000000u;

struct Merged {
    Point2DIRepository* repository = nullptr;
    Edge2DFactory* factory = nullptr;
    Tin2D* firstPlane = nullptr;
    Tin2D* secondPlane = nullptr;
    EdgeIdRange firstRange{0, -1};
    EdgeIdRange secondRange{0, -1};
    std::vector<PackedSplit> splits;
    // The merged run's output points, the crossing points that split an
    // edge, and the split edges that are no TIN edge by their id.
    std::vector<PointPtr> outputPoints;
    std::vector<PointPtr> crossingPoints;
    std::vector<EdgePtr> otherEdges;
    std::vector<EdgePtr> crossings;
    // The merged run's pieces sorted by their corners' numbers; no edge
    // objects are made for them.
    std::vector<MergedPiece> pieces;
    // Elevation difference at each corner of the merged triangulation (by
    // its number), as first computed: the triangles around a corner must
    // agree on it, or their crossing points on a shared side drift apart
    // where the surfaces are nearly parallel and the crossing line breaks.
    std::vector<double> difference;
    std::vector<char> differenceKnown;
    // For each piece of the merged triangulation made as an edge (where a
    // piece lies on edges of both TINs, or the TINs' edges overlap), the TIN
    // edges it lies on.
    std::unordered_map<EdgePtr, std::vector<EdgePtr>> pieceOwners;

    const EdgePtr& tinEdgeById(int id) const;

    // The number of a split edge: its id where that finds it, else its
    // place in otherEdges.
    std::uint32_t edgeNumber(const EdgePtr& e);
    const EdgePtr& splitEdge(std::uint32_t n) const;
    const PointPtr& splitPoint(std::uint32_t n) const;
    EdgeSplit resolved(const PackedSplit& s) const;

    // A split at output point n (a number into the run's output).
    void addSplit(std::uint32_t n, const PointPtr& point, const EdgePtr& edge);

    // The marker of the piece between corners a and b; 0 when none is.
    int pieceMarker(std::uint32_t a, std::uint32_t b) const;

    // The id of the merged side between corners a and b: the marker of its
    // piece, else the id of an edge made between them, else 0.
    int sideId(const MergedTriangulation& merged, std::uint32_t a, std::uint32_t b) const;

    // A crossing point on the merged side between corners a and b.
    void recordSplit(const MergedTriangulation& merged, const PointPtr& point, std::uint32_t a, std::uint32_t b);
};

// The merged triangulation of both plane TINs, its edge splits and the
// crossing segments of the two surfaces, into m (whose repository,
// registry and plane TINs are set).
void collectSplitsAndCrossings(Merged* m, const Tin& firstCrop, const Tin& secondCrop);

// Releases what the merged run found but the crossing segments and the
// id ranges.
void releaseMergedFindings(Merged* m);

// The split map of the given edges only, and of their pieces that are split
// edges again: the pieces of other split edges are not made.
SplitMap buildSplitMapOf(const Merged& m, const std::vector<EdgePtr>& edges, Edge2DFactory* factory);

// The splits at points of the regions' rings.
std::vector<EdgeSplit> splitsOnRings(const Merged& m, const RegionList& regions);

} // namespace overlay
} // namespace util
} // namespace tin
