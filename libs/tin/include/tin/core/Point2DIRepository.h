#pragma once

#include <memory>

#include "tin/core/Point2D.h"

namespace tin {
namespace core {

// Makes equal plane positions share one point object, exactly or within a square.
class Point2DIRepository {
public:
    static const double DEFAULT_DELTA;
    static const int DEFAULT_MINIMUM_RATIO;

    Point2DIRepository();
    ~Point2DIRepository();
    Point2DIRepository(const Point2DIRepository&) = delete;
    Point2DIRepository& operator=(const Point2DIRepository&) = delete;

    std::shared_ptr<Point2DI> add(const std::shared_ptr<Point2DI>& p);
    std::shared_ptr<Point2DI> add(const Point2DI& p);
    std::shared_ptr<Point2DI> addFuzzy(const std::shared_ptr<Point2DI>& p, double delta);
    std::shared_ptr<Point2DI> addFuzzy(const Point2DI& p, double delta);
    std::shared_ptr<Point2DI> get(const Point2DI& p) const;
    // A registered point within the square of half-width delta around p, or empty.
    std::shared_ptr<Point2DI> getFuzzy(const Point2DI& p, double delta);
    // The nearest registered point; throws common::exception::MagnitudeRelationException
    // when there is none or when the runner-up is not ten times farther.
    std::shared_ptr<Point2DI> getFuzzy(const Point2DI& p, double* distance);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
