/*
 * Builds the small strip model in memory, creates its calculation file through external programs,
 * and reads such files back for the tests to compare. runCommand carries the outside calls: the
 * case builder, the VTK reader script and cgnscheck all go through it, with shellQuote guarding
 * the arguments. The case builder must succeed before a test can open its file, while an empty VTK
 * or cgnscheck path makes that check a no-op.
 */
#include "OutputFixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <sys/wait.h>

namespace lftest {

OutputModel::OutputModel(int layers, const std::function<void(layerflow::Dimensions&)>& counts)
{
    d.NNODE = kStripNodes;
    d.NELEM = 4;
    d.NLAYER = layers;
    d.NBOUND = 1;
    d.NBND_NODE_MAX = 1;
    d.NODE_ELEM_W = 4;
    // Runs after the defaults and before the allocation, so a count raised here also sizes the
    // arrays; changing d later would not resize them.
    if (counts) counts(d);
    layerflow::allocateModelArrays(*m, d, false);
}

std::string shellQuote(const std::string& s)
{
    std::string q = "'";
    // A quote inside the text closes the string, adds an escaped quote and reopens it: a'b becomes
    // 'a'\''b'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

int runCommand(const std::string& command, std::string* out)
{
    std::string text;
    // Standard error joins standard output, so a failed assertion can print the program's
    // complaint.
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    const int st = ::pclose(p);
    if (out) *out = text;
    // -1 stands for a command that did not exit normally, such as one ended by a signal.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void buildStripCalcFile(const fs::path& dir, const std::string& calc)
{
    // Nodes 1 2 3 on y = 0, 4 5 6 on y = 1.
    writeText(dir / "strip.node", "6 2 0 0\n1 0 0\n2 1 0\n3 2 0\n4 0 1\n5 1 1\n6 2 1\n");
    writeText(dir / "strip.ele", "4 3 0\n1 1 2 5\n2 1 5 4\n3 2 3 6\n4 2 6 5\n");
    writeText(dir / "case.txt", "mesh strip.node strip.ele\ninteger LYER_NUMBER 1\n");
    std::string out;
    const int rc = runCommand(shellQuote(UMBO_CASEBUILDER) + " --force " + shellQuote((dir / "case.txt").string()) +
                                  " " + shellQuote(calc),
                              &out);
    // ASSERT_EQ leaves this function only; the calling test goes on.
    ASSERT_EQ(rc, 0) << out;
}

VtkView readWithVtk(const std::string& calc, int steps, const std::vector<std::string>& names)
{
    VtkView v;
    const std::string python = UMBO_VTK_PYTHON;
    if (python.empty()) return v;
    v.ran = true;
    std::string cmd = shellQuote(python) + " " + shellQuote(UMBO_VTK_CHECK) + " --values " + shellQuote(calc) + " " +
                      std::to_string(steps);
    for (const std::string& n : names) cmd += " " + shellQuote(n);
    v.exitCode = runCommand(cmd, &v.output);
    std::istringstream in(v.output);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t a = 0;
        // Splitting at tabs alone keeps the blanks inside result names; the last field has no tab
        // after it and is added below the loop.
        for (std::size_t b; (b = line.find('\t', a)) != std::string::npos; a = b + 1)
            f.push_back(line.substr(a, b - a));
        f.push_back(line.substr(a));
        if (f[0] == "arrays" && f.size() == 3) v.arrayCount[std::strtod(f[1].c_str(), nullptr)] = std::stoi(f[2]);
        if (f[0] == "values" && f.size() == 4) {
            std::vector<double> xs;
            std::istringstream vs(f[3]);
            std::string x;
            while (vs >> x) xs.push_back(std::strtod(x.c_str(), nullptr));
            v.values[{std::strtod(f[1].c_str(), nullptr), f[2]}] = xs;
        }
    }
    return v;
}

std::string cgnsCheckFailure(const std::string& calc)
{
    const std::string checker = UMBO_CGNSCHECK;
    if (checker.empty()) return std::string();
    std::string out;
    const int rc = runCommand(shellQuote(checker) + " " + shellQuote(calc), &out);
    // A zero exit code is not enough, since ERROR in the text also counts. A silent failure still
    // returns a non-empty string.
    if (rc != 0 || out.find("ERROR") != std::string::npos) return out.empty() ? "exit " + std::to_string(rc) : out;
    return std::string();
}

} // namespace lftest
