#pragma once

#include <memory>
#include <vector>

#include "tin/core/Edge.h"
#include "tin/core/Edge2D.h"
#include "tin/core/Point2D.h"
#include "tin/core/Point2DIRepository.h"
#include "tin/core/Rect.h"

namespace tin {
namespace core {

class Tin;

// Plane triangle over shared plane points and edges; side i is opposite corner i.
class Triangle2D {
public:
    Triangle2D(const std::shared_ptr<Point2DI>& p1, const std::shared_ptr<Point2DI>& p2,
               const std::shared_ptr<Point2DI>& p3, const std::shared_ptr<Edge2D>& e1,
               const std::shared_ptr<Edge2D>& e2, const std::shared_ptr<Edge2D>& e3);
    Triangle2D(const Triangle2D& other) = default;
    Triangle2D& operator=(const Triangle2D& other) = default;
    ~Triangle2D() = default;

    const std::shared_ptr<Point2DI>& point1() const { return m_points[0]; }
    const std::shared_ptr<Point2DI>& point2() const { return m_points[1]; }
    const std::shared_ptr<Point2DI>& point3() const { return m_points[2]; }
    const std::shared_ptr<Point2DI>& point(int i) const { return m_points[i % 3]; }
    const std::shared_ptr<Edge2D>& edge1() const { return m_edges[0]; }
    const std::shared_ptr<Edge2D>& edge2() const { return m_edges[1]; }
    const std::shared_ptr<Edge2D>& edge3() const { return m_edges[2]; }
    const std::shared_ptr<Edge2D>& edge(int i) const { return m_edges[i % 3]; }

    // Mean of the corners, id -1.
    Point2D getInteriorPoint() const;

private:
    std::shared_ptr<Point2DI> m_points[3];
    std::shared_ptr<Edge2D> m_edges[3];
};

// Plane copy of a TIN over a point repository and an edge registry that
// several plane TINs share, so that common corners and sides are one object.
// Remembers which TIN edges every plane edge came from.
class Tin2D {
public:
    Tin2D(Point2DIRepository* repository, Edge2DFactory* factory);
    Tin2D(const Tin& tin, Point2DIRepository* repository, Edge2DFactory* factory);
    Tin2D(const Tin2D& other);
    Tin2D(Tin2D&& other) noexcept;
    Tin2D& operator=(const Tin2D& other);
    Tin2D& operator=(Tin2D&& other) noexcept;
    ~Tin2D();

    // Nothing is added unless a, b and c are three distinct objects.
    void addTriangle(const std::shared_ptr<Point2DI>& a, const std::shared_ptr<Point2DI>& b,
                     const std::shared_ptr<Point2DI>& c);
    // The repository's points at exactly these positions; nothing is added
    // when one of them is not registered.
    void addTriangle(const Point2DI& a, const Point2DI& b, const Point2DI& c);

    const std::vector<std::shared_ptr<Triangle2D>>& triangles() const;
    Rect boundingRect() const;
    // Sides held by an odd number of triangles; the pointers do not own.
    std::vector<Edge2D*> outerEdges() const;

    // Numbers the sides without an id, from first on; returns the next free id.
    int setEdgeIds(int first);
    void clearEdgeIds();
    // Gives the numbered sides their ids of the last setEdgeIds again.
    void restoreEdgeIds();
    // The numbered side with this id; an empty pointer for any other id.
    const std::shared_ptr<Edge2D>& getEdgeById(int id) const;
    // The TIN edges the plane edge was made from (at most two).
    std::vector<std::shared_ptr<Edge>> originalEdges(const std::shared_ptr<Edge2D>& e) const;

    Point2DIRepository* repository() const;
    Edge2DFactory* factory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
