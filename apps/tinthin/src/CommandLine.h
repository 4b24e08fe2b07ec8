#pragma once

#include <functional>
#include <string>

// The eight values of the simplifier programs' command line.
struct CommandLine {
    std::string input;
    std::string output;
    double interval = 0;
    int subdivision = 0;
    double minimumArea = 0;
    double distanceThreshold1 = 0;
    double distanceThreshold2 = 0;
    double angleThreshold = 0;
};

// The nine usage lines on standard error, each flushed.
void printUsage();
// Runs body with the values read by the C library's conversions (atof,
// atoi) and returns its result. With fewer than eight values, or when an
// exception leaves body, prints the usage and returns -1.
int runWithCommandLine(int argc, char** argv, const std::function<int(const CommandLine&)>& body);
