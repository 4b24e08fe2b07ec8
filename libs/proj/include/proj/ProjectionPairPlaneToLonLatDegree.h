#pragma once

#include "proj/ProjectionPair.h"

namespace proj {

// A plane system to longitude and latitude in degrees. A source that is
// itself geographic is taken in degrees too.
class TAFOPROJ_EXPORT ProjectionPairPlaneToLonLatDegree : public ProjectionPair {
public:
    using ProjectionPair::ProjectionPair;
    ~ProjectionPairPlaneToLonLatDegree() override;

    // A ProjectionPairLonLatDegreeToPlane with the same name and caption.
    ProjectionPair* buildReverseProjection() const override;

private:
    void convertCoordsMapPre(double* x, double* y) const override;
    void convertCoordsMapPost(double* x, double* y) const override;
    void convertCoordsReverseMapPre(double* x, double* y) const override;
    void convertCoordsReverseMapPost(double* x, double* y) const override;
};

} // namespace proj
