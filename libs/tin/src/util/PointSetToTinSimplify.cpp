/*
 * Builds a reduced TIN by greedy insertion: starting from the TIN that convertCleanPointSet
 * returns, it keeps adding the point whose elevation differs most from the surface until a point
 * count or an error bound is met. The constructor measures the whole set against the starting TIN;
 * run() then takes the worst candidate, divides the triangle under it and measures again only the
 * candidates around it. The ordered errors, the candidate list and the spatial index describe the
 * same points, so a change to one has to be carried to the others.
 */
#include "tin/util/PointSetToTin.h"

#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/exception/RuntimeException.h"
#include "tin/core/SpatialIndexContainer.h"
#include "tin/util/TinModifier.h"

namespace tin {
namespace util {

namespace {

using core::Point;
using core::Tin;
using core::Triangle;

// Candidates by error, the largest first; among equal errors the one that
// comes first in the point set.
struct LargestErrorFirst {
    // The index keeps keys distinct, so points of equal error do not displace one another in the
    // set: {2.0, 3} sorts before {2.0, 7}, and both before {1.5, 1}.
    bool operator()(const std::pair<double, int>& a, const std::pair<double, int>& b) const
    {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    }
};
using ErrorMap = std::set<std::pair<double, int>, LargestErrorFirst>;

// Carries no data; the virtual destructor makes it polymorphic, which the dynamic_cast in
// Simplifier's constructor needs.
class SimplifyCondition {
public:
    virtual ~SimplifyCondition() = default;
};

class SimplifyByMaximumError : public SimplifyCondition {
public:
    explicit SimplifyByMaximumError(double error) : maximumError(error) {}
    double maximumError;
};

class SimplifyByPointCount : public SimplifyCondition {
public:
    explicit SimplifyByPointCount(int count) : pointCount(count) {}
    int pointCount;
};

class ConditionTester {
public:
    virtual ~ConditionTester() = default;
    virtual bool needsMorePoints() const = 0;
};

class MaximumErrorTester : public ConditionTester {
public:
    MaximumErrorTester(const ErrorMap* errors, double maximumError) : m_errors(errors), m_maximumError(maximumError) {}
    // Only the first entry is read, as it holds the largest error. The comparison is strict: with
    // a bound of 0.5, an error of 0.8 asks for another point and one of exactly 0.5 does not.
    bool needsMorePoints() const override { return !m_errors->empty() && m_errors->begin()->first > m_maximumError; }

private:
    const ErrorMap* m_errors;
    double m_maximumError;
};

class PointCountTester : public ConditionTester {
public:
    PointCountTester(const ErrorMap* errors, const int* count, int target)
        : m_errors(errors), m_count(count), m_target(target)
    {}
    // A target at or below the starting count leaves the first TIN as it is. One that cannot be
    // reached ends when the candidates run out, since run() drops those that are already vertices.
    bool needsMorePoints() const override { return *m_count < m_target && !m_errors->empty(); }

private:
    const ErrorMap* m_errors;
    const int* m_count;
    int m_target;
};

struct Candidate {
    std::shared_ptr<Point> point;
    double error;
    // Allows erasing without a search: std::set iterators survive changes to other entries. It is
    // dangling once listed is false.
    ErrorMap::iterator entry;
    bool listed;
};

// The tester holds the addresses of m_errors and m_pointCount, so the object has to stay where it
// was built. run() moves the TIN out and can be called only once.
class Simplifier {
public:
    Simplifier(const core::PointSet& set, const SimplifyCondition& condition)
    {
        m_tin = PointSetToTin::convertCleanPointSet(set, true, false);
        m_pointCount = m_tin.pointCount();
        if (auto* byError = dynamic_cast<const SimplifyByMaximumError*>(&condition)) {
            m_tester.reset(new MaximumErrorTester(&m_errors, byError->maximumError));
        } else {
            // The reference form of the cast throws std::bad_cast for a condition of neither kind.
            auto& byCount = dynamic_cast<const SimplifyByPointCount&>(condition);
            m_tester.reset(new PointCountTester(&m_errors, &m_pointCount, byCount.pointCount));
        }
        // Candidates numbered in the set's own order.
        const std::vector<std::shared_ptr<Point>> points = set.allPoints();
        m_candidates.reserve(points.size());
        m_index.reserve(points.size());
        for (const auto& p : points) {
            double z = 0;
            if (!m_tin.interpolatedElevation(*p, &z)) {
                throw common::exception::RuntimeException("Interpolation failed.");
            }
            const int i = static_cast<int>(m_candidates.size());
            const double error = std::fabs(z - p->elevation());
            m_candidates.push_back(Candidate{p, error, m_errors.insert({error, i}).first, true});
            m_pointIndex.emplace(p.get(), i);
            m_index.add(p);
        }
    }

    Tin run()
    {
        while (m_tester->needsMorePoints()) {
            const int i = m_errors.begin()->second;
            const std::shared_ptr<Point> p = m_candidates[i].point;
            const std::shared_ptr<Triangle> t = containingTriangle(*p);
            // A candidate that no triangle holds, or one that is already a
            // vertex, is dropped: inserting it again adds nothing.
            if (!t || isVertex(p, *t)) {
                drop(i);
                continue;
            }
            Tin local;
            local.addTriangle(t);
            for (int k = 0; k < 3; ++k) {
                for (const auto& n : m_tin.findTriangleFromEdge(t->edge(k))) local.addTriangle(n);
            }
            std::vector<int> affected;
            // Collected before the division, while local still describes the old triangles. The
            // rectangle also catches candidates beyond them, which the interpolation filters out.
            for (const auto& c : m_index.findIntersectRect(local.boundingRect())) {
                double z = 0;
                if (local.interpolatedElevation(*c, &z)) affected.push_back(m_pointIndex.at(c.get()));
            }

            TinModifier::divideTriangleAndNeighbors(&m_tin, t, p);

            for (int a : affected) {
                Candidate& c = m_candidates[a];
                if (!c.listed) continue;
                // Set keys cannot be changed in place, so the old entry goes before the new error
                // is inserted. A point at 12.0 over a surface now at 11.7 goes back in with 0.3.
                m_errors.erase(c.entry);
                double z = 0;
                if (!m_tin.interpolatedElevation(*c.point, &z)) {
                    c.listed = false;
                    m_index.remove(c.point.get());
                    continue;
                }
                c.error = std::fabs(z - c.point->elevation());
                c.entry = m_errors.insert({c.error, a}).first;
            }
            // A point that the re-triangulation left out (one within the
            // tolerance outside the TIN) is not offered again.
            if (m_tin.findTriangleFromPoint(p).empty()) {
                drop(i);
                continue;
            }
            // The new vertex may still be listed. If it reaches the front again, isVertex has it
            // dropped, so it is not counted twice.
            ++m_pointCount;
        }
        return std::move(m_tin);
    }

private:
    std::shared_ptr<Triangle> containingTriangle(const Point& p) const
    {
        double z = 0;
        for (const auto& t : m_tin.findTrianglesIntersectRect(p.boundingRect())) {
            if (t->interpolateElevation(p, &z, false)) return t;
        }
        return nullptr;
    }

    bool isVertex(const std::shared_ptr<Point>& p, const Triangle& t) const
    {
        if (!m_tin.findTriangleFromPoint(p).empty()) return true;
        for (int k = 0; k < 3; ++k) {
            // Compares position only: a candidate at (5, 5, 12) over a corner at (5, 5, 10) keeps
            // an error of 2 and would otherwise stay at the front of the queue.
            if (t.point(k)->x() == p->x() && t.point(k)->y() == p->y()) return true;
        }
        return false;
    }

    void drop(int i)
    {
        Candidate& c = m_candidates[i];
        // run() may already have erased the entry when the divided TIN no longer covered the
        // point; erasing it twice would be undefined behaviour.
        if (c.listed) m_errors.erase(c.entry);
        c.listed = false;
        m_pointIndex.erase(c.point.get());
        m_index.remove(c.point.get());
    }

    Tin m_tin;
    int m_pointCount = 0;
    // Never shrinks or reorders, because m_errors and m_pointIndex refer to candidates by
    // position. Its shared pointers also keep the raw keys of m_pointIndex alive.
    std::vector<Candidate> m_candidates;
    ErrorMap m_errors;
    std::unordered_map<const Point*, int> m_pointIndex;
    core::QuadtreeContainerT<Point> m_index;
    std::unique_ptr<ConditionTester> m_tester;
};

} // namespace

Tin PointSetToTin::convertToSimplifiedTin(const core::PointSet& set, int pointCount)
{
    return Simplifier(set, SimplifyByPointCount(pointCount)).run();
}

// The argument's type selects the overload: 10 is a point count, 10.0 an error bound.
Tin PointSetToTin::convertToSimplifiedTin(const core::PointSet& set, double maximumError)
{
    // Written as a negation so that NaN is refused too.
    if (!(maximumError >= 0)) {
        throw common::exception::RuntimeException("The maximum error must not be negative.");
    }
    return Simplifier(set, SimplifyByMaximumError(maximumError)).run();
}

} // namespace util
} // namespace tin
