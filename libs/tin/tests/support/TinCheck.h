#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"

namespace tintest {

enum class Orientation {
    // Every triangle's corners run counter-clockwise seen from above.
    CounterClockwise,
    // Corners in any order, degenerate triangles allowed.
    Any,
};

// Whether tin is a consistent network: every triangle has three distinct
// corners and, as side i, the edge between corners i + 1 and i + 2; one pair
// of corners has one edge object; every edge lies in one or two triangles;
// the per-edge and per-point tables list exactly the triangles that have the
// edge or point; the point count and the outer edges agree with the
// triangles; no two triangles share all three corners; and, unless told
// otherwise, the corners run counter-clockwise.
::testing::AssertionResult isConsistent(const tin::core::Tin& tin,
                                        Orientation orientation = Orientation::CounterClockwise);

// Plane area of all triangles.
double planeArea(const tin::core::Tin& tin);

// Whether p's elevation is the surface's at its place: a triangle holds p
// (to a few hundred units of the rounding of its coordinates) and its plane
// gives p's elevation within tolerance, or within what that rounding of the
// place moves the plane by (on a thin triangle between lines of different
// heights, a wall, that is far more than tolerance).
::testing::AssertionResult onSurface(const tin::core::Tin& tin, const tin::core::Point& p, double tolerance);

// Whether p's elevation is the surface's at its place, without the slack
// for the rounding of the place: a triangle reaches within a few units of
// that rounding of p and its plane, at p or at the triangle's point closest
// to p, gives p's elevation within tolerance.
::testing::AssertionResult heldBySurface(const tin::core::Tin& tin, const tin::core::Point& p, double tolerance);

// Volume between the surface and elevation 0: each triangle's plane area
// times its mean corner elevation.
double volume(const tin::core::Tin& tin);

// A point set in the text form of the test data: "P n" and n lines "x y z",
// "B k" and k lines "i j" (a breakline from point i to point j), "R r" and r
// lines "c i1 ... ic" (a region ring of c corners), "H h" and h such lines
// (holes); indices from 0 into the point list.
tin::core::PointSet readPointSet(const std::string& path);

} // namespace tintest
