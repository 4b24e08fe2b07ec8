#pragma once

#include <string>

#include "tinshrink/StatusContainerI.h"

// Result codes of tinshrink_main.
enum TinShrinkResult : int {
    TINSHRINK_OK = 0,
    TINSHRINK_INPUT_ERROR = 1,
    TINSHRINK_OUTPUT_ERROR = 2,
    TINSHRINK_VALUE_ERROR = 3,
    TINSHRINK_SIMPLIFY_ERROR = 4,
};

// Reads a TIN from the ASCII or binary STL file inputPath, thins it and
// writes it as binary STL to outputPath. The output file exists afterwards
// only when the result is TINSHRINK_OK. status may be null. The meaning of
// each value is described in the README of this library.
int tinshrink_main(const std::string& inputPath, const std::string& outputPath, double interval, int subdivision,
                   double minimumArea, double distanceThreshold1, double distanceThreshold2, double angleThreshold,
                   StatusContainerI* status);
