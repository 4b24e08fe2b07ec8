#pragma once

#include "ColorMapper.h"

namespace guimisc {
namespace colormapper {

// Colours of elevations: blues from the minimum up to the water surface,
// then greens, yellows and browns up to the maximum, which is white.
class GUIMISC_EXPORT ElevationColorMapper {
public:
    ElevationColorMapper();

    // The order of min and max does not matter; non-finite values are ignored.
    void setRange(double min, double max);
    void setWaterSurfaceValue(double value);

    double minValue() const;
    double maxValue() const;
    double waterSurfaceValue() const;

    QColor color(double elevation) const;
    const ColorMapper& colorMapper() const;

private:
    void rebuild();

    double m_min;
    double m_max;
    double m_waterSurface;
    ColorMapper m_mapper;
};

} // namespace colormapper
} // namespace guimisc
