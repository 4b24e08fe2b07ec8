#pragma once

// Element areas and shape-function gradients, built once at start.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// atan2(y, x), except that x = 0 (either sign) gives HALF_PI for y >= 0 and
// -HALF_PI for y < 0.
double SAFE_ATAN2(double y, double x, double halfPi);

// What ELEMENT_AREAS_GRADIENTS stores beside the spans.
enum class ExtentOutput {
    Doubled,       // ELEM_SPAN2_X/Y = 2 * span (layerflow, layerflow_zonewind)
    SpanAndSquare, // ELEM_SPAN2_X/Y = span and spanSquareX/Y = span^2 (layerflow_eddy4)
};

struct ExtentSquares {
    solver::FArray<double, 1>* spanSquareX = nullptr; // (NELEM), SpanAndSquare only
    solver::FArray<double, 1>* spanSquareY = nullptr;
};

// ELEMENT_AREAS_GRADIENTS: floors DEPTH_INIT below HMIN to 0, checks
// GRADIENT_CODE, then per triangle ELEM_AREA, ELEM_AREA3, ELEM_DNDX,
// ELEM_DNDY, ELEM_SPAN_X/Y, ELEM_SPAN2_X/Y, ELEM_AREA_REL, ELEM_AREA_BED;
// per boundary group BND_SEG_LEN; per tide group TIDE_NODES and
// TIDE_PHASE_NODE. A triangle that is not counter-clockwise (area <= 0)
// writes the area message to the print file and stops the run.
void ELEMENT_AREAS_GRADIENTS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                             ExtentOutput mode = ExtentOutput::Doubled, const ExtentSquares& squares = {});

} // namespace layerflow
