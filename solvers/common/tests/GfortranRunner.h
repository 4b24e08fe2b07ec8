#pragma once

// Builds and runs small Fortran programs in a scratch folder, so that the
// kit's output can be checked against the Fortran run time's.

#include <gtest/gtest.h>

#include <solver/Cp932.h>
#include <solver/Format.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace testutil {

// A Fortran literal of one record value: integers as 8-byte integers, reals
// by their exact bits, texts in CP932 (raw texts as they are) with their
// apostrophes doubled.
inline std::string fortranValue(const solver::FormatValue& v)
{
    switch (v.kind()) {
    case solver::FormatValue::Kind::Integer: return std::to_string(v.integer()) + "_8";
    case solver::FormatValue::Kind::Real: {
        std::int64_t bits = 0;
        const double d = v.real();
        std::memcpy(&bits, &d, sizeof bits);
        if (bits == std::numeric_limits<std::int64_t>::min()) return "-0d0";
        return "transfer(" + std::to_string(bits) + "_8, 0d0)";
    }
    case solver::FormatValue::Kind::Text: {
        const std::string s = v.raw() ? v.text() : solver::toCp932(v.text());
        std::string q = "'";
        for (char ch : s) {
            q += ch;
            if (ch == '\'') q += '\'';
        }
        return q + "'";
    }
    }
    return "";
}

inline std::string makeScratchDir(const std::string& tag)
{
    std::string pattern = std::string(KELPA_BINARY_DIR) + "/solvercore_scratch_" + tag + "_XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline int runShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline bool haveGfortran() { return std::string(SOLVERCORE_GFORTRAN).find("NOTFOUND") == std::string::npos; }

// Compiles `source` as dir/name.f90 and runs it in dir. Returns false (with
// a test failure) when either step fails.
inline bool buildAndRun(const std::string& dir, const std::string& name, const std::string& source,
                        const std::string& flags = std::string())
{
    writeFile(dir + "/" + name + ".f90", source);
    const std::string compile = std::string("cd '") + dir + "' && '" + SOLVERCORE_GFORTRAN +
                                "' -ffree-line-length-none " + flags + " -o " + name + " " + name + ".f90 > " + name +
                                ".log 2>&1";
    if (runShell(compile) != 0) {
        ADD_FAILURE() << "gfortran failed:\n" << readFile(dir + "/" + name + ".log");
        return false;
    }
    const std::string run = "cd '" + dir + "' && ./" + name + " > " + name + ".out 2>&1";
    if (runShell(run) != 0) {
        ADD_FAILURE() << "Fortran program failed:\n" << readFile(dir + "/" + name + ".out");
        return false;
    }
    return true;
}

inline void removeDir(const std::string& dir)
{
    if (!dir.empty() && dir.find("solvercore_scratch_") != std::string::npos) runShell("rm -rf '" + dir + "'");
}

} // namespace testutil
