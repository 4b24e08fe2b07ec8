// Full disks: a write of any output of the layered programs that fails (a
// file-size limit, or a file that is /dev/full) stops the run with status 2
// and a message naming the file and the cause, and the calculation file
// still opens with its case and every output finished before, value by value.
#include "layerflow/testsupport/RunFilesCase.h"

#include "LimitedRun.h"

#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

using namespace lftest;
using umbotest::Ended;

struct Program {
    const char* name;
    std::string path;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

Ended runLimited(const std::string& program, const std::string& file, const std::string& dir, long limit)
{
    Ended e = umbotest::runLimited(program, {file}, dir, limit);
    e.output = decodeCp932(e.output);
    return e;
}

// Every node array of every stored solution.
std::vector<Solution> allSolutions(const std::string& file)
{
    CalcFile f(file, OpenMode::Read);
    std::vector<Solution> all;
    for (int s = 1; s <= f.solutionCount(); ++s) {
        Solution one;
        f.readSolutionTime(s, one.time);
        for (const std::string& name : f.solutionValueNames(s, Location::Node))
            f.readSolutionValues(s, name, Location::Node, one.values[name]);
        all.push_back(one);
    }
    return all;
}

class FullDisk : public RunFilesTest, public ::testing::WithParamInterface<Program> {
protected:
    // The channel with results at 10, 20 and 30 s, and the outputs of `more`.
    static FlowCase channelCase(const Build& more = {})
    {
        FlowCase c = more ? with(channel(1), more) : channel(1);
        c.end = 30.0;
        c.firstOutput = 10.0;
        c.outputInterval = 10.0;
        return c;
    }

    // The calculation file opens (the CGNS library reads it whole), holds
    // its grid, and its solutions are the first ones of `whole`, value by
    // value. Returns their count.
    static std::size_t expectFinishedOutputs(const std::string& file, const std::vector<Solution>& whole)
    {
        const std::string why = umbolib::probeCalcFile(file);
        EXPECT_EQ(why, "");
        if (!why.empty()) return 0;
        std::vector<double> x, y;
        EXPECT_TRUE(CalcFile(file, OpenMode::Read).readCoordinates(x, y));
        EXPECT_EQ(x.size(), 105u);
        const std::vector<Solution> kept = allSolutions(file);
        EXPECT_LE(kept.size(), whole.size());
        for (std::size_t s = 0; s < kept.size() && s < whole.size(); ++s) {
            EXPECT_EQ(kept[s].time, whole[s].time) << "output " << s + 1;
            EXPECT_EQ(kept[s].values, whole[s].values) << "output " << s + 1;
        }
        return kept.size();
    }
};

TEST_P(FullDisk, ACalculationFileThatCannotGrowKeepsEveryFinishedOutput)
{
    program_ = GetParam().path;
    const std::string ref = makeCase([&](CalcFile& f) { writeFlowCase(f, channelCase()); }, "whole.cgn");
    const long start = long(std::filesystem::file_size(ref));
    ASSERT_EQ(runLimited(program_, ref, dir_.string(), -1).status, 0);
    const std::vector<Solution> whole = allSolutions(ref);
    ASSERT_EQ(whole.size(), 3u);
    const long grown = long(std::filesystem::file_size(ref)) - start;
    int runs = 0;
    const auto runAt = [&](long limit, std::size_t* kept) {
        const std::string name = "full" + std::to_string(++runs) + ".cgn";
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, channelCase()); }, name);
        const Ended e = runLimited(program_, file, dir_.string(), limit);
        if (kept) {
            SCOPED_TRACE("file-size limit " + std::to_string(limit));
            EXPECT_EQ(e.status, 2) << e.output;
            EXPECT_NE(e.output.find(name), std::string::npos) << e.output;
            EXPECT_NE(e.output.find(std::strerror(EFBIG)), std::string::npos) << e.output;
            *kept = expectFinishedOutputs(file, whole);
            const std::string counted = "the file keeps the " + std::to_string(*kept) + " outputs finished before";
            EXPECT_NE(e.output.find(counted), std::string::npos) << e.output;
            // The next run, with room, starts over on the same file.
            const Ended next = runLimited(program_, file, dir_.string(), -1);
            EXPECT_EQ(next.status, 0) << next.output;
            EXPECT_EQ(allSolutions(file).size(), whole.size());
        }
        return e.status;
    };
    // The least limit that the whole run fits in (a commit needs room for
    // what it may write beyond the file's end), to 256 bytes.
    long low = start, high = start + grown + (4l << 20);
    ASSERT_EQ(runAt(high, nullptr), 0);
    while (high - low > 256) {
        const long mid = low + (high - low) / 2;
        (runAt(mid, nullptr) == 0 ? high : low) = mid;
    }
    // Limits below it: before the first output, and across the outputs.
    std::set<std::size_t> kept;
    for (long limit : {start, low, low - grown / 3, low - 2 * grown / 3, low - grown}) {
        std::size_t n = 0;
        runAt(std::max(limit, start), &n);
        kept.insert(n);
    }
    EXPECT_EQ(*kept.begin(), 0u);
    EXPECT_GE(*kept.rbegin(), 2u);
    EXPECT_GE(kept.size(), 3u);
}

TEST_P(FullDisk, EveryOtherOutputOnAFullDiskStopsTheRun)
{
    program_ = GetParam().path;
    const Build outputs = [](CalcFile& f) {
        integer(f, "ICON_01", 0);
        f.writeString(Scope::top(), "PRINT_FILE", "print.txt");
        real(f, "PDL_TIME", 10.0);
        integer(f, "ICON_05", 1);
        f.writeString(Scope::top(), "PLOT_FILE", "plot.txt");
        real(f, "FS_TIME", 10.0);
        real(f, "DL_TIME", 10.0);
        restartOutput("run.rst")(f);
    };
    const std::string ref = makeCase([&](CalcFile& f) { writeFlowCase(f, channelCase(outputs)); }, "whole.cgn");
    const Ended plain = runLimited(program_, ref, dir_.string(), -1);
    ASSERT_EQ(plain.status, 0) << plain.output;
    const std::vector<Solution> whole = allSolutions(ref);
    // Each file in turn is /dev/full (the restart file is written under its
    // temporary name first).
    for (const char* full : {"print.txt", "plot.txt", "Meshdata.node", "Meshdata.ele", "run.rst.partial"}) {
        SCOPED_TRACE(full);
        for (const char* f : {"print.txt", "plot.txt", "Meshdata.node", "Meshdata.ele", "run.rst", "run.rst.partial"})
            std::filesystem::remove(dir_ / f);
        std::filesystem::create_symlink("/dev/full", dir_ / full);
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, channelCase(outputs)); }, "full.cgn");
        const Ended e = runLimited(program_, file, dir_.string(), -1);
        EXPECT_EQ(e.status, 2) << e.output;
        const std::string named = std::string(full).substr(0, std::string(full).find(".partial"));
        EXPECT_NE(e.output.find(named), std::string::npos) << e.output;
        EXPECT_NE(e.output.find(std::strerror(ENOSPC)), std::string::npos) << e.output;
        expectFinishedOutputs(file, whole);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "run.rst"));
    }
}

// A calculation file that the CGNS library cannot open whole (a project file
// with four bytes of an HDF5 group table changed: the library crashes in it)
// is refused with a message naming it.
TEST_P(FullDisk, ADamagedCalculationFileIsRefused)
{
    const std::filesystem::path file = dir_ / "damaged.cgn";
    std::filesystem::copy_file(KELPA_SOURCE_DIR "/platform/umbolib/tests/data/damaged-group-table.cgn", file);
    const Ended e = runLimited(GetParam().path, file.string(), dir_.string(), -1);
    EXPECT_EQ(e.status, 2) << e.output;
    EXPECT_NE(e.output.find(file.string()), std::string::npos) << e.output;
}

INSTANTIATE_TEST_SUITE_P(Programs, FullDisk,
                         ::testing::Values(Program{"layerflow", kLayerflow}, Program{"zonewind", kZonewind},
                                           Program{"eddy4", kEddy4}),
                         [](const ::testing::TestParamInfo<Program>& p) { return std::string(p.param.name); });

} // namespace
