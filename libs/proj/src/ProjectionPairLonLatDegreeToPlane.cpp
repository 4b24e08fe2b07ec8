/*
 * Hooks that let callers use degrees where PROJ wants radians, for pairs with a longitude and
 * latitude source. The source end is scaled unconditionally, the target end only if PROJ reports
 * it as angular.
 */
#include "proj/ProjectionPairLonLatDegreeToPlane.h"

#include "DegreeFactors.h"
#include "proj/ProjectionPairPlaneToLonLatDegree.h"

namespace proj {

ProjectionPairLonLatDegreeToPlane::~ProjectionPairLonLatDegreeToPlane() = default;

ProjectionPair* ProjectionPairLonLatDegreeToPlane::buildReverseProjection() const
{
    // The class changes along with the ends, so the degree end stays in degrees.
    return withTitlesOf(new ProjectionPairPlaneToLonLatDegree(projectionTo(), projectionFrom()));
}

void ProjectionPairLonLatDegreeToPlane::convertCoordsMapPre(double* x, double* y) const
{
    scale(x, y, DEGREE_TO_RADIAN);
}

void ProjectionPairLonLatDegreeToPlane::convertCoordsMapPost(double* x, double* y) const
{
    // Lengths from a plane target pass through unscaled.
    if (toIsGeographic()) scale(x, y, RADIAN_TO_DEGREE);
}

void ProjectionPairLonLatDegreeToPlane::convertCoordsReverseMapPre(double* x, double* y) const
{
    if (toIsGeographic()) scale(x, y, DEGREE_TO_RADIAN);
}

void ProjectionPairLonLatDegreeToPlane::convertCoordsReverseMapPost(double* x, double* y) const
{
    scale(x, y, RADIAN_TO_DEGREE);
}

} // namespace proj
