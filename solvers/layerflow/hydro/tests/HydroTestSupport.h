#pragma once

// Meshes and reference geometry of the hydrodynamic-core tests.

#include "layerflow/testsupport/Startup.h"

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryCollection.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace hydrotest {

using lftest::Mesh;
using NodeSet = std::set<int>;

// A basin of 1000 m x 1000 m with a bay of 200 m x 200 m on its east side
// and a square island of 200 m in its middle, meshed by the triangulation
// engine.
inline Mesh basinMesh(double maxArea = 3000.0)
{
    const lftest::Ring outline = {{0, 0},      {1000, 0},   {1000, 400},  {1200, 400},
                                  {1200, 600}, {1000, 600}, {1000, 1000}, {0, 1000}};
    const lftest::Ring island = {{400, 400}, {600, 400}, {600, 600}, {400, 600}};
    return lftest::meshRegion({outline, island}, {{500, 500}}, maxArea);
}

// Nodes that satisfy `pick`, ordered by `key`.
template <typename Pick, typename Key>
std::vector<int> nodesWhere(const Mesh& mesh, Pick pick, Key key)
{
    std::vector<int> out;
    for (int n = 1; n <= mesh.nnode(); ++n)
        if (pick(mesh.x[n - 1], mesh.y[n - 1])) out.push_back(n);
    std::sort(out.begin(), out.end(),
              [&](int a, int b) { return key(mesh.x[a - 1], mesh.y[a - 1]) < key(mesh.x[b - 1], mesh.y[b - 1]); });
    return out;
}

// Directed edges of the triangles.
inline std::set<std::pair<int, int>> directedEdges(const Mesh& mesh)
{
    std::set<std::pair<int, int>> e;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        for (int s = 0; s < 3; ++s) e.insert({mesh.triangles[t + s], mesh.triangles[t + (s + 1) % 3]});
    return e;
}

// Boundary of the union of the given triangles (by GEOS): every ring as a
// closed list of node numbers (first = last).
inline std::vector<std::vector<int>> unionRings(const layerflow::Grid& g, const std::vector<int>& triangles)
{
    auto factory = geos::geom::GeometryFactory::create();
    std::map<std::pair<double, double>, int> nodeAt;
    for (int n = 1; n <= g.nnode(); ++n) nodeAt[{g.NODE_X(n), g.NODE_Y(n)}] = n;
    std::vector<std::unique_ptr<geos::geom::Geometry>> parts;
    for (int e : triangles) {
        auto seq = std::make_unique<geos::geom::CoordinateArraySequence>();
        for (int n : {g.ELEM_N1(e), g.ELEM_N2(e), g.ELEM_N3(e), g.ELEM_N1(e)})
            seq->add(geos::geom::Coordinate(g.NODE_X(n), g.NODE_Y(n)));
        parts.push_back(factory->createPolygon(factory->createLinearRing(std::move(seq))));
    }
    std::vector<std::vector<int>> rings;
    if (parts.empty()) return rings;
    const auto all = factory->createGeometryCollection(std::move(parts));
    const auto u = all->Union();
    auto addRing = [&](const geos::geom::LineString* r) {
        std::vector<int> ring;
        const auto cs = r->getCoordinates();
        for (std::size_t i = 0; i < cs->size(); ++i) ring.push_back(nodeAt.at({cs->getAt(i).x, cs->getAt(i).y}));
        rings.push_back(ring);
    };
    for (std::size_t i = 0; i < u->getNumGeometries(); ++i) {
        const auto* poly = dynamic_cast<const geos::geom::Polygon*>(u->getGeometryN(i));
        if (!poly) continue;
        addRing(poly->getExteriorRing());
        for (std::size_t h = 0; h < poly->getNumInteriorRing(); ++h) addRing(poly->getInteriorRingN(h));
    }
    return rings;
}

inline NodeSet ringNodes(const std::vector<std::vector<int>>& rings)
{
    NodeSet s;
    for (const auto& r : rings) s.insert(r.begin(), r.end());
    return s;
}

} // namespace hydrotest
