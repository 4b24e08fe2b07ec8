/*
 * Runs the engine on the main thread with the parsed values and makes its result the exit status.
 */
#include "CommandLine.h"
#include "common/process/StandardDescriptors.h"
#include "tinshrink/StatusContainerStdout.h"
#include "tinshrink/tinshrink.h"

int main(int argc, char** argv)
{
    // Comes before any file is opened, because a new file takes the lowest free descriptor,
    // possibly a standard one.
    common::process::openClosedStandardDescriptors();
    return runWithCommandLine(argc, argv, [](const CommandLine& line) {
        StatusContainerStdout status;
        return tinshrink_main(line.input, line.output, line.interval, line.subdivision, line.minimumArea,
                              line.distanceThreshold1, line.distanceThreshold2, line.angleThreshold, &status);
    });
}
