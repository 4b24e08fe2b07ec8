/*
 * Builds the input of the zoned wind tests and runs programs on it. Set-up meshes a square and
 * writes its files into the test directory; the text functions then compose a case description on
 * that mesh, which the case builder turns into a case file. A reader driver run on that file
 * leaves a dump that is parsed for the test. Programs start through one shell helper, which works
 * in the test directory and hands back exit status and output.
 */
#include "ZonewindCase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <sys/wait.h>

namespace lftest {

// Returns an empty string when the converter cannot be opened or the text has no CP932 form; empty
// input gives the same result.
std::string toCp932(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // A CP932 character takes at most two bytes and a UTF-8 one at least one, so twice the input
    // always suffices.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* dst = out.data();
    const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return {};
    // Cuts off the unused tail: a three-byte kana gets a buffer of 22 bytes, leaves 20 unused and
    // ends as 2.
    out.resize(out.size() - outLeft);
    return out;
}

void ZoneCase::SetUp()
{
    // The base set-up comes first, since the mesh files go into dir_.
    CaseTest::SetUp();
    mesh_ = meshPolygon({{0.0, 0.0}, {40.0, 0.0}, {40.0, 40.0}, {0.0, 40.0}}, 40.0);
    writeTriangleFiles((dir_ / "square").string(), mesh_);
}

// Node numbers count from 1 and come out ascending; the tolerance absorbs rounding in the mesher's
// coordinates.
std::vector<int> ZoneCase::sideNodes(double x) const
{
    std::vector<int> out;
    for (int n = 1; n <= nnode(); ++n)
        if (std::fabs(mesh_.x[n - 1] - x) < 1e-9) out.push_back(n);
    return out;
}

// The values are written one per line in the given order, and their number is not checked, so the
// caller passes one for each triangle.
std::string ZoneCase::cellAttribute(const char* key, const std::vector<int>& values) const
{
    std::string s = std::string("cell-attribute integer ") + key + "\n";
    for (int v : values) s += std::to_string(v) + "\n";
    return s;
}

// The mesh line names the files written by SetUp. The extra text goes last, after the node
// attributes, and has to consist of whole lines.
std::string ZoneCase::caseText(const std::string& extra) const
{
    std::string s = R"(string TITLE "zoned wind"
integer LYER_NUMBER 2
integer ICON_01 1
integer ICON_02 1
real ROUGH_CONST_MN 0.025
real START_TIME 0
real DLETA_T 1
real END_TIME 3600
real UMBO_STR_TIME 0
real UMBO_DLT_TIME 600
real LATITUDE 35
functional LAY_DEP LAY_NM2 DEP_INT
  1 2.0
end
functional LAY_MNG LAY_NM4 FRIC_MNG
  1 0.01
end
functional LAY_ROU LAY_NM1 DEN_INT
  1 1000
  2 1020
end
mesh square.node square.ele
)";
    // Bed at -5 and depth 5 put the initial water surface at 0 on every node.
    s += "node-attribute real Elevation\n";
    for (int n = 1; n <= nnode(); ++n) s += "-5\n";
    s += "node-attribute real DEPTH_00\n";
    for (int n = 1; n <= nnode(); ++n) s += "5\n";
    return s + extra;
}

std::string ZoneCase::surveyAndLevels()
{
    const fs::path survey = dir_ / "sections.txt";
    writeText(survey, "two sections\n1 0 0 40 0\n2 0 40 40 40\n#\n1 2\n0 -5 40 -5\n2 2\n0 -6 40 -6\n");
    std::string s = "integer IBH_00 1\ncomplex AREA_CORD 1 integer IAREA 1\n"
                    "complex AREA_CORD 1 string SURVEY_FILE \"" +
                    survey.string() +
                    "\"\ncomplex AREA_CORD 1 real HQ_00 1\ncomplex AREA_CORD 1 real DSX_00 0\n"
                    "node-attribute integer AREA_CORD\n";
    for (int n = 1; n <= nnode(); ++n) s += "1\n";
    s += "integer LAY_FRX 1\n";
    for (const std::string type : {"LAY_LEVEL", "LAY_LEVEL_L", "LAY_LEVEL_R"}) {
        // The first nine characters are LAY_LEVEL itself, so the rest is _L or _R, which the
        // member names carry too.
        const std::string suffix = type == "LAY_LEVEL" ? "" : type.substr(9);
        s += "complex " + type + " 1 integer LAY_DM_PAR 0\n";
        // Zone g belongs to group g - 1: zone 3 gets group 2 and, in LAY_LEVEL alone, the level
        // -3.
        for (int g = 2; g <= 4; ++g) {
            const std::string c = "complex " + type + " " + std::to_string(g);
            s += c + " real LAY_GROUP_NO" + suffix + " " + std::to_string(g - 1) + "\n";
            s += c + " real LAY_DM_NO" + suffix + " 1\n";
            if (suffix.empty()) s += c + " integer LAY_DM_PAR 1\n" + c + " real LAY_DM_LV -" + std::to_string(g) + "\n";
        }
    }
    // Area of each node by x; per area the first, second and third node
    // found carry the zone of the area in LAY_LEVEL, _L and _R.
    std::vector<int> area(static_cast<std::size_t>(nnode())), level[3];
    // A 0 marks a node that carries no zone.
    for (auto& l : level) l.assign(std::size_t(nnode()), 0);
    int seen[4][3] = {};
    for (int n = 1; n <= nnode(); ++n) {
        // Three strips across the 40 m side: x = 0 gives area 1, x = 20 area 2 and x = 40 area 3,
        // as 40 / 13.4 is just below 3.
        const int a = std::min(3, 1 + int(mesh_.x[std::size_t(n - 1)] / 13.4));
        area[std::size_t(n - 1)] = a;
        for (int k = 0; k < 3; ++k) {
            // Node numbers start at 1, so 0 means the place is still free. The break gives a node
            // one place at most; once an area has its three nodes, later ones stay at 0.
            if (!seen[a][k]) {
                seen[a][k] = n;
                level[k][std::size_t(n - 1)] = a + 1;
                break;
            }
        }
    }
    s += "node-attribute real LAY_AREA\n";
    for (int a : area) s += std::to_string(a) + "\n";
    const char* names[3] = {"LAY_LEVEL", "LAY_LEVEL_L", "LAY_LEVEL_R"};
    for (int k = 0; k < 3; ++k) {
        s += std::string("node-attribute integer ") + names[k] + "\n";
        for (int z : level[k]) s += std::to_string(z) + "\n";
    }
    return s;
}

// A failed build is recorded without stopping the test, so the path is returned even then.
std::string ZoneCase::build(const std::string& text, const std::string& name)
{
    const fs::path txt = dir_ / (name + ".txt");
    writeText(txt, text);
    const RunOutput r = run(kCaseBuilder, {"--force", txt.string(), path(name)});
    EXPECT_EQ(r.status, 0) << r.raw;
    return path(name);
}

// Arguments go in single quotes, which keeps spaces intact but means they must not contain a
// single quote themselves. Error output is merged into raw, so a failed expectation can show it.
RunOutput ZoneCase::run(const std::string& exe, const std::vector<std::string>& args) const
{
    std::string cmd = "cd '" + dir_.string() + "' && '" + exe + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>&1";
    RunOutput r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.raw.append(buf.data(), n);
    const int st = ::pclose(p);
    // A shell that did not exit normally gives -1, which no exit code can equal.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The dump lies beside the case file under its name plus .dump, and is read even after a failed
// run.
Dump ZoneCase::readers(const std::string& driver, const std::string& calc)
{
    const std::string out = calc + ".dump";
    const RunOutput r = run(driver, {calc, out});
    EXPECT_EQ(r.status, 0) << r.raw;
    return readDump(out);
}

} // namespace lftest
