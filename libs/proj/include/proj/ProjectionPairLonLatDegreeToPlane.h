#pragma once

#include "proj/ProjectionPair.h"

namespace proj {

// Longitude and latitude in degrees to a plane system. A target that is
// itself geographic is given in degrees too.
class TAFOPROJ_EXPORT ProjectionPairLonLatDegreeToPlane : public ProjectionPair {
public:
    using ProjectionPair::ProjectionPair;
    ~ProjectionPairLonLatDegreeToPlane() override;

    // A ProjectionPairPlaneToLonLatDegree with the same name and caption.
    ProjectionPair* buildReverseProjection() const override;

private:
    void convertCoordsMapPre(double* x, double* y) const override;
    void convertCoordsMapPost(double* x, double* y) const override;
    void convertCoordsReverseMapPre(double* x, double* y) const override;
    void convertCoordsReverseMapPost(double* x, double* y) const override;
};

} // namespace proj
