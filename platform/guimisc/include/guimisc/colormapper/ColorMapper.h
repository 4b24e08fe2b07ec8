#pragma once

#include "../GuimiscExport.h"

#include <QColor>

#include <map>

namespace guimisc {
namespace colormapper {

// A continuous colour map: colours at values, linear in between and the end
// colours beyond the first and last value.
class GUIMISC_EXPORT ColorMapper {
public:
    ColorMapper();

    void clear();
    void setColor(double value, const QColor& color);
    const std::map<double, QColor>& colorMap() const;

    // Black for an empty map; the lowest colour for NaN.
    QColor color(double value) const;

private:
    std::map<double, QColor> m_colorMap;
};

} // namespace colormapper
} // namespace guimisc
