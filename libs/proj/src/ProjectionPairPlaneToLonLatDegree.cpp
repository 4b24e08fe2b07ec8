/*
 * Mirror image of the longitude and latitude to plane pair: here the target end is scaled between
 * radians and degrees unconditionally, and the source end only if PROJ reports it as angular.
 */
#include "proj/ProjectionPairPlaneToLonLatDegree.h"

#include "DegreeFactors.h"
#include "proj/ProjectionPairLonLatDegreeToPlane.h"

namespace proj {

ProjectionPairPlaneToLonLatDegree::~ProjectionPairPlaneToLonLatDegree() = default;

ProjectionPair* ProjectionPairPlaneToLonLatDegree::buildReverseProjection() const
{
    // Swapping both class and ends makes reversing twice return to this class, with the titles
    // kept.
    return withTitlesOf(new ProjectionPairLonLatDegreeToPlane(projectionTo(), projectionFrom()));
}

void ProjectionPairPlaneToLonLatDegree::convertCoordsMapPre(double* x, double* y) const
{
    // Plane coordinates must reach PROJ unscaled.
    if (fromIsGeographic()) scale(x, y, DEGREE_TO_RADIAN);
}

void ProjectionPairPlaneToLonLatDegree::convertCoordsMapPost(double* x, double* y) const
{
    scale(x, y, RADIAN_TO_DEGREE);
}

void ProjectionPairPlaneToLonLatDegree::convertCoordsReverseMapPre(double* x, double* y) const
{
    scale(x, y, DEGREE_TO_RADIAN);
}

void ProjectionPairPlaneToLonLatDegree::convertCoordsReverseMapPost(double* x, double* y) const
{
    if (fromIsGeographic()) scale(x, y, RADIAN_TO_DEGREE);
}

} // namespace proj
