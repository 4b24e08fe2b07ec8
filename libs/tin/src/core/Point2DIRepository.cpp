/*
 * Keeps one shared point per position and finds points again, exactly or by nearness. Exact
 * lookups use a hash map keyed by position; near lookups use a quadtree that is built from the map
 * at the first such call. From then on registerPoint feeds both, so the two hold the same points.
 * The add methods look for a held point first and register a new one only when the lookup finds
 * nothing.
 */
#include "tin/core/Point2DIRepository.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tin/core/MagnitudeRelationException.h"
#include "tin/core/SpatialIndexContainer.h"

#include "core/BulkMemory.h"

namespace tin {
namespace core {

namespace {
struct KeyEqual {
    bool operator()(const Point2D& a, const Point2D& b) const { return a == b; }
};

Rect square(const Point2DI& p, double delta)
{
    return Rect(p.x() + delta, p.y() + delta, p.x() - delta, p.y() - delta);
}

// Bound on the doubling of the nearest-point search square.
const int MAX_SEARCH_STEPS = 2200;
} // namespace

const double Point2DIRepository::DEFAULT_DELTA = 1e-8;
const int Point2DIRepository::DEFAULT_MINIMUM_RATIO = 10;

struct Point2DIRepository::Impl {
    std::unordered_map<Point2D, std::shared_ptr<Point2DI>, Point2DIHash, KeyEqual> registry;
    std::unique_ptr<QuadtreeContainerT<Point2DI>> searchIndex;

    void registerPoint(const std::shared_ptr<Point2DI>& p)
    {
        // The key is a copy of the position at this moment, so a point moved later is still found
        // under its old position. emplace leaves an existing entry in place, while the index would
        // take the point regardless, hence the lookup that callers make first.
        registry.emplace(Point2D(p->x(), p->y()), p);
        if (searchIndex) searchIndex->add(p);
    }

    void makeIndex()
    {
        // Repositories that are asked for exact positions alone do not pay for the index.
        if (searchIndex) return;
        searchIndex.reset(new QuadtreeContainerT<Point2DI>());
        searchIndex->reserve(registry.size());
        // Loads the points in bulk and builds the tree once at the end instead of adding them one
        // at a time.
        for (const auto& entry : registry) searchIndex->append(entry.second);
        searchIndex->rebuildIndex();
    }
};

Point2DIRepository::Point2DIRepository() : m_impl(new Impl) {}
Point2DIRepository::~Point2DIRepository() = default;

std::shared_ptr<Point2DI> Point2DIRepository::add(const std::shared_ptr<Point2DI>& p)
{
    if (std::shared_ptr<Point2DI> held = get(*p)) return held;
    m_impl->registerPoint(p);
    return p;
}

std::shared_ptr<Point2DI> Point2DIRepository::add(const Point2DI& p)
{
    if (std::shared_ptr<Point2DI> held = get(p)) return held;
    // Only x and y are passed on, so the id of p is not kept.
    std::shared_ptr<Point2DI> made = makeBulkShared<Point2D>(p.x(), p.y());
    m_impl->registerPoint(made);
    return made;
}

std::shared_ptr<Point2DI> Point2DIRepository::addFuzzy(const std::shared_ptr<Point2DI>& p, double delta)
{
    if (std::shared_ptr<Point2DI> near = getFuzzy(*p, delta)) return near;
    // A point at exactly the same position keeps its registry entry.
    if (std::shared_ptr<Point2DI> held = get(*p)) return held;
    m_impl->registerPoint(p);
    return p;
}

std::shared_ptr<Point2DI> Point2DIRepository::addFuzzy(const Point2DI& p, double delta)
{
    if (std::shared_ptr<Point2DI> near = getFuzzy(p, delta)) return near;
    return add(p);
}

std::shared_ptr<Point2DI> Point2DIRepository::get(const Point2DI& p) const
{
    auto it = m_impl->registry.find(Point2D(p.x(), p.y()));
    if (it == m_impl->registry.end()) return nullptr;
    return it->second;
}

std::shared_ptr<Point2DI> Point2DIRepository::getFuzzy(const Point2DI& p, double delta)
{
    m_impl->makeIndex();
    std::vector<std::shared_ptr<Point2DI>> hits = m_impl->searchIndex->findIntersectRect(square(p, delta));
    if (hits.empty()) return nullptr;
    // With several hits this is the first one listed, not necessarily the nearest. The overload
    // with a distance ranks them.
    return hits.front();
}

// Returns the nearest point, provided the second nearest is at least DEFAULT_MINIMUM_RATIO times
// as far away; otherwise it throws. With the nearest at 1, a second at 5 throws and one at 10
// passes. An exact hit has distance 0 and passes. distance may be null.
std::shared_ptr<Point2DI> Point2DIRepository::getFuzzy(const Point2DI& p, double* distance)
{
    m_impl->makeIndex();
    double dummy = 0;
    double& out = distance ? *distance : dummy;
    if (m_impl->registry.empty()) {
        out = std::numeric_limits<double>::max();
        throw common::exception::MagnitudeRelationException("<", out, 0);
    }
    double delta = DEFAULT_DELTA;
    bool enlarged = false;
    std::vector<std::shared_ptr<Point2DI>> candidates;
    for (int step = 0;; ++step) {
        out = delta;
        std::vector<std::shared_ptr<Point2DI>> hits = m_impl->searchIndex->findIntersectRect(square(p, delta));
        if (hits.empty()) {
            delta = delta * 2;
        } else if (!enlarged) {
            // A hit in a square of half-width delta is at most delta times the square root of 2
            // away. Ten times that reaches whatever could break the ratio rule: for delta 1 the
            // nearest lies within 1.414, so a half-width of 14.14 takes in its rivals. The next
            // query then supplies the candidates.
            delta = delta * 1.4142136 * 10;
            enlarged = true;
        } else {
            candidates = std::move(hits);
            break;
        }
        // Starting from 1e-8, about 1050 doublings take delta past the largest double, so the
        // finite test ends a vain search before the step bound does.
        if (step > MAX_SEARCH_STEPS || !std::isfinite(delta)) {
            // Only a point with a non-finite position is left: nothing is near.
            out = std::numeric_limits<double>::max();
            throw common::exception::MagnitudeRelationException("<", out, 0);
        }
    }
    // Sorting by address brings repeats together for unique. A point listed twice would otherwise
    // count as its own rival and fail the ratio test.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::pair<double, std::shared_ptr<Point2DI>>> ranked;
    ranked.reserve(candidates.size());
    for (const auto& q : candidates) ranked.emplace_back((p - *q).lengthSqr(), q);
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double d = std::sqrt(ranked[0].first);
    // Set before the ratio test, so the caller has the nearest distance even when the test throws.
    out = d;
    if (ranked.size() >= 2) {
        const double e = std::sqrt(ranked[1].first);
        if (e < d * DEFAULT_MINIMUM_RATIO) throw common::exception::MagnitudeRelationException("<", e, d);
    }
    return ranked[0].second;
}

} // namespace core
} // namespace tin
