#pragma once

#include "GuiprojExport.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace proj {
class ProjectionPair;
}

namespace guiproj {

// The built-in EPSG list (":/data/epsg.txt") as pairs from longitude and
// latitude in degrees on each definition's ellipsoid or datum to the defined
// system, named "EPSG:" and the code, in list order. Definitions that give
// their ellipsoid only by its axes make no pair. The pairs stay the
// builder's; none is opened here.
class GUIPROJ_EXPORT EllipseToPlaneProjectionPairBuilder : public QObject {
public:
    explicit EllipseToPlaneProjectionPairBuilder(QObject* parent);
    ~EllipseToPlaneProjectionPairBuilder() override;

    const std::vector<proj::ProjectionPair*>& projectionPairs() const;
    // The pair of that name, or null.
    proj::ProjectionPair* projectionPair(const std::string& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace guiproj
