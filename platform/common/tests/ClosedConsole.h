#pragma once

// Runs of a program with its standard descriptors closed, for the tests of
// every program: each closed alone and all three, against the run on an
// open console (input from /dev/null, output and errors into files).

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace closedconsole {

struct Mode {
    std::string name;
    std::string redirections; // shell redirections after the command
};

// The open console first, then stdin, stdout, stderr and all three closed.
inline const std::vector<Mode>& modes()
{
    static const std::vector<Mode> list = {{"open", "< /dev/null > console.txt 2> errors.txt"},
                                           {"stdin closed", "<&- > console.txt 2> errors.txt"},
                                           {"stdout closed", "< /dev/null >&- 2> errors.txt"},
                                           {"stderr closed", "< /dev/null > console.txt 2>&-"},
                                           {"all closed", "<&- >&- 2>&-"}};
    return list;
}

// The quoted word of the shell.
inline std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `command` (a shell command line) in `dir` with the mode's
// redirections; its exit status, -1 when it did not exit.
inline int run(const std::string& dir, const std::string& command, const Mode& mode)
{
    const std::string line = "cd " + quoted(dir) + " && " + command + " " + mode.redirections;
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace closedconsole
