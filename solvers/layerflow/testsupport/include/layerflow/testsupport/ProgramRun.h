#pragma once

// Runs of the programs on calculation files: the console output decoded
// from CP932 with clock times masked, and the exit status.

#include "layerflow/testsupport/Programs.h"

#include <array>
#include <cstdio>
#include <iconv.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace lftest {

inline std::string decodeCp932(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    char* dst = out.data();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
            *dst++ = '?';
            --outLeft;
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

struct RunResult {
    std::string output; // decoded, clock times replaced by HH:MM:SS
    int status = -1;
};

inline RunResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& dir)
{
    std::string cmd = "cd '" + dir + "' && '" + exe + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    RunResult r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string raw;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) raw.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.output = std::regex_replace(decodeCp932(raw), std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
    return r;
}

inline std::string lines(const std::vector<std::string>& ls)
{
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
}

// The console lines a normal run ends with.
inline const std::string& runEndLines()
{
    static const std::string tail =
        lines({"", "", "", "      JOB START TIME IS        : HH:MM:SS", "      JOB END TIME IS          : HH:MM:SS"});
    return tail;
}

// The console of a run from its first progress line on: a progress line at
// each of the given steps with the mesh's element count, then the end lines.
inline std::string progressThenEnd(const std::vector<int>& steps, int elements)
{
    std::vector<std::string> ls;
    for (int step : steps) {
        char line[96];
        std::snprintf(line, sizeof line, " TIME STEP = %10d   : AVAILABLE ELEMENTS = %8d   : VARY  =       0", step,
                      elements);
        ls.push_back(line);
    }
    return lines(ls) + runEndLines();
}

} // namespace lftest
