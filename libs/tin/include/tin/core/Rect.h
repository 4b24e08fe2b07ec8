#pragma once

#include <vector>

#include <geos/geom/Envelope.h>

namespace tin {
namespace core {

class Point2DI;
class Point2D;

// Axis-parallel box by value, with a validity flag.
class Rect {
public:
    Rect();
    // Two opposite corners, in any order.
    Rect(double x1, double y1, double x2, double y2);
    // Bounds of the points; invalid for an empty list.
    explicit Rect(const std::vector<Point2D>& points);

    double xMin() const { return m_xMin; }
    double xMax() const { return m_xMax; }
    double yMin() const { return m_yMin; }
    double yMax() const { return m_yMax; }
    double width() const { return m_xMax - m_xMin; }
    double height() const { return m_yMax - m_yMin; }
    double area() const { return (m_yMax - m_yMin) * (m_xMax - m_xMin); }
    bool isValid() const { return m_valid; }

    bool contains(const Point2DI& p) const;
    bool intersects(const Rect& o) const;
    bool isInside(const Rect& o) const;

private:
    double m_xMin;
    double m_xMax;
    double m_yMin;
    double m_yMax;
    bool m_valid;
};

// Box whose bounds are read through references to coordinates held elsewhere.
class RectRef {
public:
    RectRef(const double& xMin, const double& yMin, const double& xMax, const double& yMax);
    RectRef(const RectRef& other) = default;

    double xMin() const { return m_xMin; }
    double xMax() const { return m_xMax; }
    double yMin() const { return m_yMin; }
    double yMax() const { return m_yMax; }
    double width() const { return m_xMax - m_xMin; }
    double height() const { return m_yMax - m_yMin; }
    double area() const { return (m_yMax - m_yMin) * (m_xMax - m_xMin); }
    bool isValid() const { return true; }
    bool contains(const Point2DI& p) const;

private:
    const double& m_xMin;
    const double& m_xMax;
    const double& m_yMin;
    const double& m_yMax;
};

// Envelope handed to the spatial indexes.
using Envelope = geos::geom::Envelope;

// Zero widths or heights are widened by 5e-7 on each side.
Envelope rectToEnvelope(const Rect& r);
Envelope rectRefToEnvelope(const RectRef& r);

// Overlap of two boxes; for boxes apart on an axis, the gap between them.
Rect intersectionRect(const Rect& a, const Rect& b);

} // namespace core
} // namespace tin
