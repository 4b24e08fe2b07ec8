// A small solver-like program for the stop tests: writes a print file, then
// ends in the way its first argument names.

#include "solver/FloatingPoint.h"
#include "solver/ListReader.h"
#include "solver/RecordFile.h"
#include "solver/Stop.h"
#include "solver/TextFile.h"

#include <cstdio>
#include <cstring>
#include <string>

// Takes the mode, the print file, then an optional marker file and restart file. The status 65 at
// the end means that the mode matched no branch or that a call meant to end the program came back.
int main(int argc, char** argv)
{
    if (argc < 3) return 64;
    const std::string mode = argv[1];
    solver::enableFlushToZero();
    solver::TextFile print;
    print.openReplace(argv[2]);
    print.write(R"(/ / 10X "層数　　　　　     = " I5)", {10});
    if (argc > 3) {
        // Stands for closing the calculation file.
        const std::string marker = argv[3];
        // The hook holds its own copy of marker, because it runs after this block's variable is
        // gone.
        solver::addExitHook([marker]() {
            if (std::FILE* f = std::fopen(marker.c_str(), "w")) {
                std::fputs("closed\n", f);
                std::fclose(f);
            }
        });
    }
    solver::console().write(R"(/ " progress" I3)", {1});
    if (mode == "fatal") {
        solver::fatalStop({"", "", "", " SURVEY FILE 10 DOSE NOT FIND ", "", "     GOOD LUCK  !!"});
    } else if (mode == "stoptext") {
        solver::fatalStopText("*** Open error of CGNS file ***");
    } else if (mode == "japanese") {
        solver::fatalStop({"層数が  101設定されています。 層数は最大 100層までです"});
    } else if (mode == "restart" && argc > 4) {
        solver::RecordFile old;
        old.open(argv[4], solver::RecordFile::Mode::Write);
        old.write(1.0);
        old.close();
        // The file already holds a finished 1.0. This second version is still open when the stop
        // comes, so the test can see which of the two is left.
        solver::RecordFile out;
        out.open(argv[4], solver::RecordFile::Mode::Write);
        out.write(2.0);
        solver::fatalStop({" RESTART FILE WRITING ERROR . CHECK RESTART FILE ."});
    } else if (mode == "normal") {
        solver::normalEnd();
    } else if (mode == "throw") {
        return solver::runSolverMain([]() -> int {
            solver::ListReader r = solver::ListReader::fromText("1 2\n", "survey.txt");
            double a, b, c;
            // Asks for three values where the text has two, so an end-of-file error leaves the
            // lambda and runSolverMain has to deal with it.
            r.read(a, b, c);
            return 0;
        });
    } else if (mode == "return") {
        return solver::runSolverMain([]() { return 0; });
    }
    return 65;
}
