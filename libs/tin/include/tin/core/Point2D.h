#pragma once

#include <cstddef>

#include "tin/core/Rect.h"

namespace geos {
namespace geom {
class Point;
} // namespace geom
} // namespace geos

namespace tin {
namespace core {

// Interface of a plane point.
class Point2DI {
public:
    virtual ~Point2DI();
    virtual double x() const = 0;
    virtual double y() const = 0;
    virtual int id() const = 0;
    virtual void setId(int id) = 0;
    virtual Rect boundingRect() const = 0;

    double lengthSqr() const { return x() * x() + y() * y(); }
    double length() const;
};

// Plane point by value.
class Point2D : public Point2DI {
public:
    Point2D();
    Point2D(double x, double y);
    Point2D(double x, double y, int id);
    Point2D(const Point2DI& p);
    Point2D(const Point2D& p);
    // From a GEOS point.
    explicit Point2D(const geos::geom::Point& geosPoint);
    Point2D& operator=(const Point2D& p);

    double x() const override { return m_x; }
    double y() const override { return m_y; }
    int id() const override { return m_id; }
    void setId(int id) override { m_id = id; }
    Rect boundingRect() const override;

private:
    double m_x;
    double m_y;
    int m_id;
};

class Point3DI {
public:
    virtual ~Point3DI();
    virtual double x() const = 0;
    virtual double y() const = 0;
    virtual double z() const = 0;
};

class Point3D : public Point3DI {
public:
    Point3D();
    Point3D(double x, double y, double z);
    Point3D(const Point3D& p);
    Point3D& operator=(const Point3D& p);

    double x() const override { return m_x; }
    double y() const override { return m_y; }
    double z() const override { return m_z; }

private:
    double m_x;
    double m_y;
    double m_z;
};

bool operator==(const Point2DI& a, const Point2DI& b);
bool operator!=(const Point2DI& a, const Point2DI& b);
bool operator<(const Point2DI& a, const Point2DI& b);
Point2D operator+(const Point2DI& a, const Point2DI& b);
Point2D operator-(const Point2DI& a, const Point2DI& b);
Point2D operator-(const Point2DI& a);
Point2D operator*(double s, const Point2DI& a);
Point2D operator/(const Point2DI& a, double s);

// Hash of a plane position (the id takes no part). Positions that compare
// equal hash alike: -0.0 is hashed as +0.0.
struct Point2DIHash {
    std::size_t operator()(const Point2DI& p) const;
};

// 64-bit FNV-1a over raw bytes, folded as h ^ (h >> 32).
std::size_t fnv1aFolded(const unsigned char* bytes, std::size_t n);

} // namespace core
} // namespace tin
