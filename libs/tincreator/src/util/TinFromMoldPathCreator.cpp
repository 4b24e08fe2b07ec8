/*
 * Turns the sections that sweepMold lays along the stored path into a triangulated band or into
 * its outline. createTin levels the end sections if asked, registers the points with the factory
 * and stitches neighbouring sections together. The outline methods share createOutline, which
 * reduces each section to its first and last point. They leave m_valid alone, so isValid depends
 * on createTin only.
 */
#include "tincreator/util/TinFromMoldPathCreator.h"

#include "MoldSweep.h"

#include "common/exception/RuntimeException.h"
#include "tin/core/PointFactory.h"

#include <algorithm>
#include <memory>

namespace tincreator {
namespace util {

using tin::core::Point;

TinFromMoldPathCreator::TinFromMoldPathCreator(const mold::core::Mold& mold, const std::vector<Point>& path)
    : m_mold(&mold), m_path(path), m_valid(false)
{}

// The copy has its own path but points to the same mold, and it takes over the validity flag.
TinFromMoldPathCreator::TinFromMoldPathCreator(const TinFromMoldPathCreator& other) = default;

TinFromMoldPathCreator::~TinFromMoldPathCreator() = default;

bool TinFromMoldPathCreator::isValid() const { return m_valid; }

namespace {

// Expects a section with at least one point. The level is read before any point changes: 9, 11, 11
// becomes 11 throughout with Highest and 9 with Lowest.
void flatten(Section& section, TinFromMoldPathCreator::FlattenTo flattenTo)
{
    auto byElevation = [](const Point& a, const Point& b) { return a.elevation() < b.elevation(); };
    const double level = flattenTo == TinFromMoldPathCreator::Highest
                             ? std::max_element(section.begin(), section.end(), byElevation)->elevation()
                             : std::min_element(section.begin(), section.end(), byElevation)->elevation();
    for (Point& p : section) p.setElevation(level);
}

} // namespace

tin::core::Tin TinFromMoldPathCreator::createTin(bool closed, const std::unordered_set<std::size_t>& indexSet,
                                                 FlattenTo flattenTo)
{
    std::vector<Section> sections = sweepMold(*m_mold, m_path, closed, indexSet);
    // Set before the levelling check, so a closed sweep refused there still counts as valid; if
    // sweepMold throws, the earlier value stays.
    m_valid = !sections.empty();
    tin::core::Tin tin;
    if (sections.empty()) return tin;
    if (flattenTo != None) {
        if (closed) {
            throw common::exception::RuntimeException(
                "closed option should be used in conjunction with FlattenTo::None.");
        }
        flatten(sections.front(), flattenTo);
        flatten(sections.back(), flattenTo);
    }

    tin::core::PointFactory& factory = tin::core::PointFactory::instance();
    std::vector<std::shared_ptr<Point>> previous;
    std::vector<std::shared_ptr<Point>> current;
    auto registered = [&](const Section& section, std::vector<std::shared_ptr<Point>>& out) {
        out.clear();
        for (const Point& p : section) out.push_back(factory.factory(p, false));
    };
    // A closed band joins its first section to its last.
    if (closed) registered(sections.back(), previous);
    for (std::size_t k = 0; k < sections.size(); ++k) {
        registered(sections[k], current);
        if (k > 0 || closed) {
            // Both triangles share the diagonal from previous[i] to current[i + 1]. Three mold
            // vertices give four triangles per pair of sections; a single vertex gives none,
            // though isValid is true.
            for (std::size_t i = 0; i + 1 < current.size(); ++i) {
                tin.addTriangle(previous[i], current[i], current[i + 1]);
                tin.addTriangle(previous[i + 1], current[i + 1], previous[i]);
            }
        }
        previous.swap(current);
    }
    return tin;
}

std::vector<std::pair<Point, Point>> TinFromMoldPathCreator::createOutline(bool closed)
{
    std::vector<std::pair<Point, Point>> pairs;
    // No vertices are named here, so the outline bends at corners that an indexSet given to
    // createTin would pass over.
    for (const Section& section : sweepMold(*m_mold, m_path, closed, {})) {
        pairs.emplace_back(section.front(), section.back());
    }
    return pairs;
}

tin::core::Polygon TinFromMoldPathCreator::createOutlinePolygon(bool closed)
{
    const std::vector<std::pair<Point, Point>> pairs = createOutline(closed);
    tin::core::Polygon polygon;
    if (pairs.empty()) return polygon;
    for (const auto& pair : pairs) polygon.addPoint(pair.first.point2d());
    // With closed sections 0 to 3, firsts F and lasts S, the ring runs F0 F1 F2 F3 F0 S0 S3 S2 S1
    // S0 S1 F1.
    if (closed) {
        polygon.addPoint(pairs.front().first.point2d());
        polygon.addPoint(pairs.front().second.point2d());
    }
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) polygon.addPoint(it->second.point2d());
    if (closed && pairs.size() > 1) {
        polygon.addPoint(pairs[1].second.point2d());
        polygon.addPoint(pairs[1].first.point2d());
    }
    return polygon;
}

// For the same closed value, equal indexes on both sides belong to the same section.
std::vector<Point> TinFromMoldPathCreator::createOutlineSide(bool side, bool closed)
{
    std::vector<Point> points;
    for (const auto& pair : createOutline(closed)) points.push_back(side ? pair.first : pair.second);
    return points;
}

} // namespace util
} // namespace tincreator
