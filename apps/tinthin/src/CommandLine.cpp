/*
 * Turns eight positional arguments into one structure, passes it to the caller's body and returns
 * the body's result. Too few arguments, or an exception from the body, print the usage on standard
 * error and return -1 instead.
 */
#include "CommandLine.h"

#include <cstdlib>
#include <iostream>

namespace {

CommandLine readCommandLine(char** argv)
{
    CommandLine line;
    line.input = argv[1];
    line.output = argv[2];
    // atof and atoi give 0 for text that is no number, without an error, so the body receives that
    // 0.
    line.interval = std::atof(argv[3]);
    line.subdivision = std::atoi(argv[4]);
    line.minimumArea = std::atof(argv[5]);
    line.distanceThreshold1 = std::atof(argv[6]);
    line.distanceThreshold2 = std::atof(argv[7]);
    line.angleThreshold = std::atof(argv[8]);
    return line;
}

} // namespace

int runWithCommandLine(int argc, char** argv, const std::function<int(const CommandLine&)>& body)
{
    // argv[0] is the program, so eight arguments make argc 9 and argv[8] the last one read;
    // further arguments are ignored.
    if (argc < 9) {
        printUsage();
        return -1;
    }
    try {
        return body(readCommandLine(argv));
    } catch (...) {
        printUsage();
        return -1;
    }
}

void printUsage()
{
    static const char* const lines[] = {
        "tinthin_cli INPUT OUTPUT INTERVAL SUBDIV MINAREA DISTANCE_THRE1 DISTANCE_THRE2 ANGLE_THRE",
        "  INPUT:          Input STL file name (*.stl)",
        "  OUTPUT:         Output STL file name (*.stl)",
        "  INTERVAL:       Interval of contour lines (meter)",
        "  SUBDIV:         Sub-division number for contour lines ",
        "  MINAREA:        Minimum area to keep for contour lines ",
        "  DISTANCE_THRE1: Distance threshold1 (meter)",
        "  DISTANCE_THRE2: Distance threshold2 (meter)",
        "  ANGLE_THRE:     Angle threshold (degree)",
    };
    for (const char* line : lines) std::cerr << line << std::endl;
}
