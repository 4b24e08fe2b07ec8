// timeavg3d: averages a three-dimensional solver's stored solutions over a
// time window into one solution of the project's calculation file.

#include "common/process/FileSizeLimit.h"
#include "common/process/StandardDescriptors.h"
#include "solver/Stop.h"
#include "timeavg3d/TimeAverage.h"

int main(int argc, char** argv)
{
    common::process::openClosedStandardDescriptors();
    common::process::failWritesPastFileSizeLimit();
    return solver::runSolverMain([&]() { return timeavg3d::runTimeAverage(argc, argv); });
}
