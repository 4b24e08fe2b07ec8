/*
 * Turns numbers into colours by linear interpolation between stops held in a sorted map. The
 * elevation mapper owns such a map and rebuilds its stops whenever the range or the water level is
 * set, so a colour query is a plain lookup.
 */
#include "guimisc/colormapper/ColorMapper.h"
#include "guimisc/colormapper/ElevationColorMapper.h"

#include <cmath>

namespace guimisc {
namespace colormapper {

ColorMapper::ColorMapper() {}

void ColorMapper::clear() { m_colorMap.clear(); }

void ColorMapper::setColor(double value, const QColor& color)
{
    // A NaN key would break the ordering that std::map relies on.
    if (std::isnan(value)) {
        return;
    }
    m_colorMap[value] = color;
}

const std::map<double, QColor>& ColorMapper::colorMap() const { return m_colorMap; }

QColor ColorMapper::color(double value) const
{
    if (m_colorMap.empty()) {
        return QColor(Qt::black);
    }
    if (std::isnan(value)) {
        return m_colorMap.begin()->second;
    }

    // Finds the first stop at or above the value; values outside the stops take the colour of the
    // nearest end.
    auto upper = m_colorMap.lower_bound(value);
    if (upper == m_colorMap.begin()) {
        return upper->second;
    }
    if (upper == m_colorMap.end()) {
        return m_colorMap.rbegin()->second;
    }
    if (upper->first == value) {
        return upper->second;
    }

    auto lower = std::prev(upper);
    // The stops differ here, so the divisor is above zero. With stops at 0 and 10, value 2.5 gives
    // t = 0.25, and red 100 to 200 mixes to 125.
    double t = (value - lower->first) / (upper->first - lower->first);
    const QColor& c0 = lower->second;
    const QColor& c1 = upper->second;
    auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(c0.red(), c1.red()), mix(c0.green(), c1.green()), mix(c0.blue(), c1.blue()),
                  mix(c0.alpha(), c1.alpha()));
}

ElevationColorMapper::ElevationColorMapper() : m_min{-100}, m_max{100}, m_waterSurface{0} { rebuild(); }

void ElevationColorMapper::setRange(double min, double max)
{
    if (!std::isfinite(min) || !std::isfinite(max)) {
        return;
    }
    if (min > max) {
        std::swap(min, max);
    }
    m_min = min;
    m_max = max;
    rebuild();
}

void ElevationColorMapper::setWaterSurfaceValue(double value)
{
    if (!std::isfinite(value)) {
        return;
    }
    m_waterSurface = value;
    rebuild();
}

double ElevationColorMapper::minValue() const { return m_min; }

double ElevationColorMapper::maxValue() const { return m_max; }

double ElevationColorMapper::waterSurfaceValue() const { return m_waterSurface; }

QColor ElevationColorMapper::color(double elevation) const { return m_mapper.color(elevation); }

const ColorMapper& ElevationColorMapper::colorMapper() const { return m_mapper; }

void ElevationColorMapper::rebuild()
{
    m_mapper.clear();
    // A range of no width would put the stops on one key, each replacing the last, so a single
    // green stop serves every value.
    if (m_max == m_min) {
        m_mapper.setColor(m_min, QColor(34, 139, 34));
        return;
    }
    double landStart = m_min;
    if (m_waterSurface > m_min) {
        // The water colours end at the range's top if the surface lies higher. The default range
        // -100 to 100 with water at 0 gives stops at -100, -50 and 0.
        double waterTop = std::min(m_waterSurface, m_max);
        m_mapper.setColor(m_min, QColor(0, 0, 139));
        m_mapper.setColor(m_min + (waterTop - m_min) * 0.5, QColor(30, 144, 255));
        m_mapper.setColor(waterTop, QColor(135, 206, 250));
        if (m_waterSurface >= m_max) {
            return;
        }
        landStart = m_waterSurface;
    }
    // With the defaults the land stops fall at 0.0001, 33, 50, 75 and 100. The tiny first step
    // keeps the shore green from overwriting the water stop at 0.
    double span = m_max - landStart;
    // the land begins just above the water surface
    m_mapper.setColor(landStart + span * 1e-6, QColor(34, 139, 34));
    m_mapper.setColor(landStart + span * 0.33, QColor(154, 205, 50));
    m_mapper.setColor(landStart + span * 0.5, QColor(240, 220, 90));
    m_mapper.setColor(landStart + span * 0.75, QColor(160, 82, 45));
    m_mapper.setColor(m_max, QColor(250, 250, 250));
}

} // namespace colormapper
} // namespace guimisc
