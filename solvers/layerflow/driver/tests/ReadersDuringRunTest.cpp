// Readers of a calculation file while layerflow writes it: umbolib's reader
// (as the project's reader opens a result) and a reader through HDF5's own
// API that takes the readers' byte (kReadLockOffset) as umbolib's does. Each
// read runs in a process of its own, in a loop for the whole run; every read
// must give the outputs of one whole commit, value for value those of the
// finished file, or refuse with a message, and never crash.
#include "layerflow/testsupport/RunFilesCase.h"

#include <umbolib/CalcFile.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace lftest;

// One output as a reader saw it: its time and the sums of its node arrays,
// sorted (the two readers see the arrays under different names).
struct Seen {
    double time = 0.0;
    std::vector<double> sums;
    bool operator==(const Seen& o) const { return time == o.time && sums == o.sums; }
};

double sumOf(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

std::vector<Seen> readWithUmbolib(const std::string& file)
{
    CalcFile f(file, OpenMode::Read);
    std::vector<Seen> seen;
    for (int s = 1; s <= f.solutionCount(); ++s) {
        Seen one;
        if (!f.readSolutionTime(s, one.time)) throw umbolib::Error("no time of output " + std::to_string(s));
        for (const std::string& name : f.solutionValueNames(s, Location::Node)) {
            std::vector<double> v;
            if (!f.readSolutionValues(s, name, Location::Node, v))
                throw umbolib::Error("no values of " + name + " in output " + std::to_string(s));
            one.sums.push_back(sumOf(v));
        }
        std::sort(one.sums.begin(), one.sums.end());
        seen.push_back(one);
    }
    return seen;
}

const std::string kHdf5Reader = KELPA_BINARY_DIR "/bin/layerflow_hdf5_reader";

// A read in a process of its own: umbolib's in a child of this one, HDF5's
// in layerflow_hdf5_reader. Its status: 0 with the outputs written to `out`
// (a line an output: its time and its sums), 3 with the reason there.
int readInChild(bool withHdf5, const std::string& file, const std::string& out)
{
    const pid_t pid = ::fork();
    if (pid == 0 && withHdf5) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(126);
        ::execl(kHdf5Reader.c_str(), kHdf5Reader.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid == 0) {
        std::ofstream o(out);
        o.precision(17);
        try {
            for (const Seen& s : readWithUmbolib(file)) {
                o << s.time;
                for (double v : s.sums) o << ' ' << v;
                o << '\n';
            }
        } catch (const std::exception& e) {
            o << "refused: " << e.what() << '\n';
            o.close();
            ::_exit(3);
        }
        o.close();
        ::_exit(o ? 0 : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::vector<Seen> parse(const std::string& text)
{
    std::vector<Seen> seen;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        Seen s;
        l >> s.time;
        for (double v; l >> v;) s.sums.push_back(v);
        seen.push_back(s);
    }
    return seen;
}

class ReadersDuringRun : public RunFilesTest {};

TEST_F(ReadersDuringRun, EveryReadGivesOneWholeCommitOrRefusesWithAMessage)
{
    // The channel with an output every step: many commits in a few seconds.
    const int outputs = 300;
    FlowCase c = channel(1);
    c.end = outputs;
    c.firstOutput = 1.0;
    c.outputInterval = 1.0;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const std::string log = (dir_ / "run.log").string();
    const auto started = std::chrono::steady_clock::now();
    const pid_t run = ::fork();
    if (run == 0) {
        if (::chdir(dir_.c_str()) != 0) ::_exit(126);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(kLayerflow.c_str(), kLayerflow.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(run, 0);
    struct Read {
        bool withHdf5;
        int status;
        std::string text;
    };
    std::vector<Read> reads;
    int status = 0;
    for (int k = 0; ::waitpid(run, &status, WNOHANG) == 0; ++k) {
        const std::string out = (dir_ / ("read" + std::to_string(k) + ".txt")).string();
        const bool withHdf5 = k % 2 == 1;
        const int st = readInChild(withHdf5, file, out);
        reads.push_back({withHdf5, st, readText(out)});
        std::filesystem::remove(out);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(log).substr(0, 4000);
    const std::vector<Seen> whole = readWithUmbolib(file);
    ASSERT_EQ(whole.size(), std::size_t(outputs));
    const std::string finished = (dir_ / "finished.txt").string();
    ASSERT_EQ(readInChild(true, file, finished), 0) << readText(finished);
    EXPECT_EQ(parse(readText(finished)), whole);

    int wholeReads[2] = {0, 0}, refused = 0;
    std::size_t last[2] = {0, 0};
    for (std::size_t k = 0; k < reads.size(); ++k) {
        const Read& r = reads[k];
        SCOPED_TRACE((r.withHdf5 ? "HDF5 read " : "umbolib read ") + std::to_string(k));
        ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
        if (WEXITSTATUS(r.status) == 3) {
            EXPECT_GT(r.text.size(), std::string("refused: \n").size()) << r.text;
            ++refused;
            continue;
        }
        ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.text;
        const std::vector<Seen> seen = parse(r.text);
        ASSERT_LE(seen.size(), whole.size());
        EXPECT_GE(seen.size(), last[r.withHdf5]) << "fewer outputs than an earlier read";
        last[r.withHdf5] = seen.size();
        for (std::size_t s = 0; s < seen.size(); ++s) ASSERT_EQ(seen[s], whole[s]) << "output " << s + 1;
        if (!seen.empty() && seen.size() < whole.size()) ++wholeReads[r.withHdf5];
    }
    // Reads fell within the run, not only before its first or after its
    // last output.
    EXPECT_GE(wholeReads[0], 2) << reads.size() << " reads";
    EXPECT_GE(wholeReads[1], 2) << reads.size() << " reads";
    RecordProperty("reads", int(reads.size()));
    RecordProperty("refused", refused);
    RecordProperty("run_ms", int(seconds * 1000));
}

} // namespace
