// Helper program: reads one triangulation request from standard input, runs
// the engine with the switch string given as the only argument and writes
// the reply to standard output.
#include <common/process/StandardDescriptors.h>
#include <meshworker/MeshWorker.h>

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    common::process::openClosedStandardDescriptors();
    if (argc != 2) {
        std::cerr << "usage: meshworker <switches> < request > reply" << std::endl;
        return 2;
    }
    std::ios::sync_with_stdio(false);
    try {
        meshworker::MeshWorker worker;
        worker.read(&std::cin);
        worker.execTriangulate(argv[1]);
        worker.write(&std::cout);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "meshworker: cannot write the reply" << std::endl;
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "meshworker: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
