// Restart-style record files exchanged with the Fortran run time, both ways.

#include "GfortranRunner.h"

#include "solver/RecordFile.h"

#include <cstring>

using solver::FArray;
using solver::RecordFile;

namespace {

// The restart-like content both sides write: time, layer count, a node
// record of integer and real arrays, a flag, an empty record and 100 reals.
struct State {
    // These three scalars start with their final values; only the arrays need fill().
    double time = 3600.5;
    std::int32_t nlayer = 3;
    FArray<std::int32_t, 1> nodeLayers{4};
    FArray<double, 2> u{4, 3};
    FArray<double, 2> v{4, 3};
    FArray<std::int32_t, 2> wet{4, 3};
    std::int32_t flag = 1;
    FArray<double, 1> big{100};

    // The formulas and their order of operations must stay the same as in kFortranWrite, because
    // checkFortranFile compares the values for equality with no tolerance. nodeLayers becomes 2,
    // 3, 1, 2.
    void fill()
    {
        for (int i = 1; i <= 4; ++i) {
            nodeLayers(i) = i % 3 + 1;
            for (int k = 1; k <= 3; ++k) {
                u(i, k) = 0.1 * i - 0.01 * k;
                v(i, k) = -1.0 / (i + 10 * k);
                wet(i, k) = (i + k) % 2;
            }
        }
        for (int i = 1; i <= 100; ++i) big(i) = i * 1.5e-3;
    }
};

// Comes first in the program, since declarations must precede the statements of the two parts
// below. Both parts use these variables, so the reading part overwrites what the writing part set.
// part takes only the first half of the 100 reals.
const char* kFortranDecl = R"(
  implicit none
  double precision :: t, u(4,3), v(4,3), big(100), part(50)
  integer :: nl, nn(4), wl(4,3), flag, ios, i, k
)";

// Must write the same records in the same order as writeOurs, as one reader checks this file and
// the other part of the program reads ours.bin by the same layout.
const char* kFortranWrite = R"(
  t = 3600.5d0
  nl = 3
  do i = 1, 4
    nn(i) = mod(i, 3) + 1
    do k = 1, 3
      u(i,k) = 0.1d0 * i - 0.01d0 * k
      v(i,k) = -1.0d0 / (i + 10 * k)
      wl(i,k) = mod(i + k, 2)
    end do
  end do
  do i = 1, 100
    big(i) = i * 1.5d-3
  end do
  flag = 1
  open(10, file='fort.bin', form='unformatted', access='sequential', status='replace')
  write(10) t
  write(10) nl
  write(10) nn, u, v, wl
  write(10) flag
  write(10)
  write(10) big
  close(10)
)";

// Reads ours.bin and prints what it found.
const char* kFortranRead = R"(
  open(10, file='ours.bin', form='unformatted', access='sequential', status='old')
  open(12, file='read.txt', status='replace')
  read(10) t
  read(10) nl
  read(10) nn, u, v, wl
  read(10) flag
  read(10)
  read(10) part
  write(12, '(F10.3,I3)') t, nl
  write(12, '(4I3)') nn
  write(12, '(4F12.6)') u, v
  write(12, '(12I2)') wl
  write(12, '(I3,2F10.6)') flag, part(1), part(50)
  read(10, iostat=ios) i
  write(12, '(A,L1)') 'eof ', ios < 0
  close(10)
  close(12)
)";

// Builds with snprintf what kFortranRead prints, one conversion for each edit descriptor: F10.3 is
// %10.3f and I3 is %3d. A change to a Fortran format needs the same change here.
std::string expectedReadText()
{
    State s;
    s.fill();
    char buf[256];
    std::string out;
    std::snprintf(buf, sizeof buf, "%10.3f%3d\n", s.time, s.nlayer);
    out += buf;
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(buf, sizeof buf, "%3d", s.nodeLayers(i));
        out += buf;
    }
    out += "\n";
    int n = 0;
    // The format (4F12.6) starts a new line after every four values. The 12 values of u and 12 of
    // v run on as one list, giving six full lines. The loop has to visit elements with the first
    // index fastest, as Fortran prints them.
    for (const FArray<double, 2>* a : {&s.u, &s.v}) {
        for (double x : *a) {
            std::snprintf(buf, sizeof buf, "%12.6f", x);
            out += buf;
            if (++n % 4 == 0) out += "\n";
        }
    }
    for (int x : s.wet) {
        std::snprintf(buf, sizeof buf, "%2d", x);
        out += buf;
    }
    out += "\n";
    std::snprintf(buf, sizeof buf, "%3d%10.6f%10.6f\n", s.flag, s.big(1), s.big(50));
    out += buf;
    // The seventh read finds no record, so ios is negative and L1 prints T.
    return out + "eof T\n";
}

// Writes the six records of State. A maxSubrecord of 24 makes the long records split; the plain
// test leaves it at 0.
void writeOurs(const std::string& path, std::int64_t maxSubrecord = 0)
{
    State s;
    s.fill();
    RecordFile f;
    f.open(path, RecordFile::Mode::Write);
    f.setMaxSubrecordForTest(maxSubrecord);
    f.write(s.time);
    f.write(s.nlayer);
    f.write(s.nodeLayers, s.u, s.v, s.wet);
    f.write(s.flag);
    // An empty record is still a record, and the Fortran side has a read statement of its own for
    // it.
    f.writeRecord({});
    f.write(s.big);
    f.close();
}

void checkFortranFile(const std::string& path)
{
    State expected;
    expected.fill();
    State got;
    // State already starts with the expected time and layer count, so they are cleared here;
    // otherwise a read that stored nothing would pass.
    got.time = 0;
    got.nlayer = 0;
    RecordFile f;
    f.open(path, RecordFile::Mode::Read);
    // Lengths of the records ahead, subrecords summed; the query moves nothing.
    EXPECT_EQ(f.nextRecordLength(), 8);
    EXPECT_EQ(f.nextRecordLength(), 8);
    f.read(got.time);
    EXPECT_EQ(f.nextRecordLength(), 4);
    f.read(got.nlayer);
    // 4 integers, 12 reals, 12 reals and 12 integers: 16 + 96 + 96 + 48 = 256 bytes.
    EXPECT_EQ(f.nextRecordLength(), 256);
    f.read(got.nodeLayers, got.u, got.v, got.wet);
    // The flag record holds one integer: asking for two is a fault.
    std::int32_t two[2];
    EXPECT_THROW(f.readRecord({solver::RecordItem(two, sizeof two)}), solver::RecordError);
    // The failed read has used up the flag record, so the next one is the empty record, with
    // length 0.
    EXPECT_EQ(f.nextRecordLength(), 0);
    f.skipRecord(); // the empty record
    EXPECT_EQ(f.nextRecordLength(), 800);
    FArray<double, 1> part(50);
    f.read(part); // the rest of the record is skipped
    // The end of the file is -1, which keeps it apart from an empty record.
    EXPECT_EQ(f.nextRecordLength(), -1);
    EXPECT_THROW(f.skipRecord(), solver::RecordEndOfFile);
    f.close();

    EXPECT_EQ(got.time, expected.time);
    EXPECT_EQ(got.nlayer, expected.nlayer);
    EXPECT_TRUE(std::equal(got.nodeLayers.begin(), got.nodeLayers.end(), expected.nodeLayers.begin()));
    EXPECT_TRUE(std::equal(got.u.begin(), got.u.end(), expected.u.begin()));
    EXPECT_TRUE(std::equal(got.v.begin(), got.v.end(), expected.v.begin()));
    EXPECT_TRUE(std::equal(got.wet.begin(), got.wet.end(), expected.wet.begin()));
    EXPECT_EQ(part(1), expected.big(1));
    EXPECT_EQ(part(50), expected.big(50));
}

} // namespace

TEST(GfortranRecordTest, FilesCrossBothWays)
{
    if (!testutil::haveGfortran()) GTEST_SKIP() << "gfortran not installed";
    const std::string dir = testutil::makeScratchDir("records");
    ASSERT_FALSE(dir.empty());
    // ours.bin has to exist before the program runs, because the program writes fort.bin and then
    // reads ours.bin in the same run.
    writeOurs(dir + "/ours.bin");
    const std::string src =
        std::string("program records\n") + kFortranDecl + kFortranWrite + kFortranRead + "end program\n";
    // The program runs inside dir, which is where the bare file names in its source are looked up.
    ASSERT_TRUE(testutil::buildAndRun(dir, "records", src));
    EXPECT_EQ(testutil::readFile(dir + "/read.txt"), expectedReadText());
    checkFortranFile(dir + "/fort.bin");
    if (!HasFailure()) testutil::removeDir(dir);
}

TEST(GfortranRecordTest, SubrecordsCrossBothWays)
{
    if (!testutil::haveGfortran()) GTEST_SKIP() << "gfortran not installed";
    const std::string dir = testutil::makeScratchDir("subrecords");
    ASSERT_FALSE(dir.empty());
    // Long records split into subrecords of 24 bytes on both sides.
    writeOurs(dir + "/ours.bin", 24);
    const std::string src =
        std::string("program records\n") + kFortranDecl + kFortranWrite + kFortranRead + "end program\n";
    // The flag makes the Fortran run time split its records as well. The 256-byte record then
    // takes ten pieces of 24 bytes and one of 16, yet checkFortranFile still expects 256, since
    // the split must not show to a reader.
    ASSERT_TRUE(testutil::buildAndRun(dir, "records", src, "-fmax-subrecord-length=24"));
    EXPECT_EQ(testutil::readFile(dir + "/read.txt"), expectedReadText());
    checkFortranFile(dir + "/fort.bin");
    if (!HasFailure()) testutil::removeDir(dir);
}

TEST(RecordFileTest, BrokenFilesAreReported)
{
    const std::string dir = testutil::makeScratchDir("broken");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/r.bin";
    {
        RecordFile f;
        f.open(path, RecordFile::Mode::Write);
        const double x[3] = {1, 2, 3};
        f.writeRecord({solver::RecordItem(x, sizeof x)});
    }
    const std::string whole = testutil::readFile(path);
    // A record is its data between two 4-byte lengths: bytes 0 to 3, then 4 to 27, then 28 to 31.
    ASSERT_EQ(whole.size(), 4u + 24u + 4u);
    double y[3] = {};
    // Cut inside the data, and inside the trailing length.
    for (std::size_t cut : {std::size_t(2), std::size_t(10), std::size_t(30)}) {
        // Keeping 2 bytes breaks the leading length, 10 leaves 6 of the 24 data bytes, and 30
        // leaves half of the trailing length.
        testutil::writeFile(path, whole.substr(0, cut));
        RecordFile f;
        f.open(path, RecordFile::Mode::Read);
        EXPECT_THROW(f.readRecord({solver::RecordItem(y, sizeof y)}), solver::RecordError) << cut;
        // Whether close() throws after a failed read does not matter to this loop.
        try {
            f.close();
        } catch (...) {}
    }
    // A trailing length that disagrees with the leading one.
    std::string bad = whole;
    // Byte 28 is the first of the trailing length; on a little-endian machine this turns 24 into
    // 9.
    bad[28] = 9;
    testutil::writeFile(path, bad);
    RecordFile f;
    f.open(path, RecordFile::Mode::Read);
    EXPECT_THROW(f.readRecord({solver::RecordItem(y, sizeof y)}), solver::RecordError);
    f.close();
    EXPECT_THROW(f.open(dir + "/missing/none.bin", RecordFile::Mode::Read), solver::RecordError);
    testutil::removeDir(dir);
}

TEST(RecordFileTest, AnExceptionDropsAFileBeingWritten)
{
    const std::string dir = testutil::makeScratchDir("unwind");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/r.bin";
    try {
        RecordFile f;
        f.open(path, RecordFile::Mode::Write);
        f.write(1.0);
        // The throw destroys f while it is still open for writing, and the destructor must then
        // drop the file rather than keep it.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {}
    // readFile gives an empty string for a file it cannot open, so this is how a missing file
    // shows.
    EXPECT_TRUE(testutil::readFile(path).empty());
    EXPECT_TRUE(testutil::readFile(path + ".partial").empty());
    {
        RecordFile f;
        f.open(path, RecordFile::Mode::Write);
        f.write(1.0);
        f.rewind(); // writing starts again
        f.write(std::int32_t(5));
    } // kept by the destructor
    // Only the integer's record is left, 4 + 4 + 4 bytes; the 16 bytes of the real went with the
    // rewind.
    EXPECT_EQ(testutil::readFile(path).size(), 12u);
    testutil::removeDir(dir);
}

TEST(RecordFileTest, RewindReadsFromTheStartAgain)
{
    const std::string dir = testutil::makeScratchDir("rewind");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/r.bin";
    writeOurs(path);
    RecordFile f;
    f.open(path, RecordFile::Mode::Read);
    double t = 0;
    f.read(t);
    // Moves on to the third record, so the rewind has to go back over more than the last one read.
    f.skipRecord();
    f.rewind();
    // Cleared so that the check below can pass only if the second read stores the value again.
    t = 0;
    f.read(t);
    EXPECT_EQ(t, 3600.5);
    f.close();
    testutil::removeDir(dir);
}

TEST(RecordFileTest, LengthQueryFindsTruncatedRecords)
{
    const std::string dir = testutil::makeScratchDir("truncated");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/cut.bin";
    writeOurs(path);
    const std::string whole = testutil::readFile(path);
    // Cut inside the third record's data, then inside its trailing count.
    for (const std::size_t keep : {std::size_t{16 + 12 + 4 + 40}, std::size_t{16 + 12 + 4 + 256 + 2}}) {
        // The first two records take 16 and 12 bytes. The cuts at 72 and 290 bytes leave them
        // whole, and the third record with 40 of its 256 data bytes, or with all its data and 2
        // bytes of the trailing count.
        testutil::writeFile(path, whole.substr(0, keep));
        RecordFile f;
        f.open(path, RecordFile::Mode::Read);
        f.skipRecord();
        f.skipRecord();
        // The leading count can be read in both cases, so the query must also look at the record's
        // end to find the damage.
        EXPECT_THROW(f.nextRecordLength(), solver::RecordError) << keep;
        f.close();
    }
    testutil::removeDir(dir);
}
