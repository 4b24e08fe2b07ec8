// Opens a calculation file once for reading, as a program opens its own
// file, and prints its output count: the time of one open of it.
#include "umbolib/CalcFile.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: umbolib_open_once CALC_FILE\n");
        return 2;
    }
    try {
        umbolib::CalcFile file(argv[1], umbolib::OpenMode::Read);
        std::printf("%d outputs\n", file.solutionCount());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
