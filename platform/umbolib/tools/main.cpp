// umbo_casebuilder: makes a calculation file from a case description.
#include "CaseBuilder.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage = "usage: umbo_casebuilder [--append | --force] CASE_FILE CALC_FILE [NODE_FILE ELE_FILE]\n"
                           "  Builds the CGNS calculation file CALC_FILE from the case description\n"
                           "  CASE_FILE and, when given, the Triangle-layout mesh NODE_FILE/ELE_FILE.\n"
                           "  --append  adds to an existing calculation file (for example results)\n"
                           "  --force   replaces an existing CALC_FILE\n";

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool append = false, force = false;
    while (!args.empty() && args.front().rfind("--", 0) == 0) {
        if (args.front() == "--append")
            append = true;
        else if (args.front() == "--force")
            force = true;
        else {
            std::cerr << kUsage;
            return 2;
        }
        args.erase(args.begin());
    }
    if ((args.size() != 2 && args.size() != 4) || (append && force)) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string& casePath = args[0];
    const std::string& out = args[1];
    std::error_code ec;
    bool exists = std::filesystem::exists(out, ec);
    if (!append && exists && !force) {
        std::cerr << "umbo_casebuilder: " << out << " exists; use --force to replace it or --append\n";
        return 1;
    }
    if (append && !exists) {
        std::cerr << "umbo_casebuilder: " << out << " does not exist\n";
        return 1;
    }
    // An existing file is opened once the CGNS library has opened it whole
    // in a child process: a damaged file is refused, not crashed on.
    if (append) {
        const std::string why = umbolib::probeCalcFile(out);
        if (!why.empty()) {
            std::cerr << "umbo_casebuilder: " << why << "\n";
            return 1;
        }
    }
    // A new file is built beside its target and put in place only when whole.
    std::string target = append ? out : out + ".part";
    try {
        {
            umbolib::CalcFile file(target, append ? umbolib::OpenMode::Modify : umbolib::OpenMode::Create);
            if (args.size() == 4) umbolib::writeTriangleMesh(file, args[2], args[3]);
            umbolib::applyCase(file, casePath);
            file.close();
        }
        if (!append) std::filesystem::rename(target, out);
    } catch (const std::exception& e) {
        if (!append) std::filesystem::remove(target, ec);
        std::cerr << "umbo_casebuilder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
