/*
 * Checks the mold files from both sides: the exporter's binary and text forms must have the
 * expected contents, and the importer must give the same mold back or refuse damaged input with
 * the right exception. The fixture supplies a scratch directory and helpers to write and read
 * whole files; many inputs derive from EXAMPLE, whose bytes binaryBytes produces. A replaced
 * global operator new records the largest single request while g_tracking is set, which lets two
 * tests show that a huge count in a file doesn't lead to a huge allocation.
 */
#include "mold/core/Mold.h"
#include "mold/io/MoldExporter.h"
#include "mold/io/MoldImporter.h"

#include "common/exception/Exceptions.h"
#include "common/io/FileUtil.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <unistd.h>

// The largest single allocation while tracking is on.
namespace {
std::atomic<bool> g_tracking{false};
std::atomic<std::size_t> g_largest{0};

// Streams allocate their buffers: a fixed allowance beside the file's size.
constexpr std::size_t STREAM_ALLOWANCE = 65536;
} // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the allocator for the whole program; the default new[] ends up here too. The largest
// single request is kept rather than a sum, since one oversized reserve is what the tests look
// for.
void* operator new(std::size_t n)
{
    if (g_tracking.load() && n > g_largest.load()) g_largest.store(n);
    // malloc(0) may return null, which would be mistaken for exhausted memory.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The memory comes from malloc above, so both forms must give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using common::exception::InvalidFileFormatException;
using mold::core::Mold;
using mold::io::MoldExporter;
using mold::io::MoldImporter;
namespace fs = std::filesystem;

namespace {

const std::uint64_t HEADER = static_cast<std::uint64_t>(common::io::FileUtil::headerSize());

// Gives each test a directory that is removed with its contents at the end; the process id in the
// name keeps parallel runs apart.
class MoldFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("mold_files_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // The stream closes on return, so the caller can open the file at once.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
        return path(name);
    }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
};

// Mold's own == tells identity and would be false for a mold read back, hence the comparison field
// by field. Values must match exactly, without a tolerance.
void expectSameValues(const Mold& a, const Mold& b)
{
    EXPECT_EQ(a.editType(), b.editType());
    EXPECT_EQ(a.l(), b.l());
    EXPECT_EQ(a.h(), b.h());
    EXPECT_EQ(a.baseL(), b.baseL());
    EXPECT_EQ(a.baseH(), b.baseH());
}

// An empty profile, a single vertex, and 1000 vertices with values such as sin(i) / 3 that six
// digits couldn't hold, so a loss of precision in the binary form would show.
std::vector<Mold> roundTripMolds()
{
    std::vector<double> longL, longH;
    for (int i = 0; i < 1000; ++i) {
        longL.push_back(-50 + 0.1 * i + 1e-13 * i);
        longH.push_back(std::sin(i) / 3.0);
    }
    return {
        Mold(Mold::Add, {}, {}, 0, 0),
        Mold(Mold::Sub, {0.1}, {-2.5}, 0.1, 7),
        Mold(Mold::Overwrite, longL, longH, -1.0 / 3.0, 1e300),
    };
}

// Reads in native byte order, as the writer wrote; memcpy is used because the offset needn't be a
// multiple of 8.
std::uint64_t u64At(const std::string& bytes, std::uint64_t offset)
{
    std::uint64_t v;
    std::memcpy(&v, bytes.data() + offset, 8);
    return v;
}

// The binary form of the documented example mold, from a writer into a string.
std::string binaryBytes(const Mold& mold)
{
    std::ostringstream out;
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    MoldExporter().exportMoldBinary(&writer, mold);
    writer.flush();
    return out.str();
}

// After the header this takes 36 fixed bytes and 6 * 8 = 48 for the values, the numbers that
// return in the tests below.
const Mold EXAMPLE(Mold::Sub, {-3, 0, 3}, {-1, 1, 1}, 0, 0);

} // namespace

TEST_F(MoldFiles, BinaryRoundTrips)
{
    for (const Mold& mold : roundTripMolds()) {
        const std::string file = path("round.mld");
        const MoldExporter exporter(mold);
        exporter.exportMold(file.c_str());
        // 36 is 4 for the edit type, 16 for the two counts and 16 for the base point; the three
        // molds take HEADER + 36, + 52 and + 16036 bytes.
        const std::uint64_t size = HEADER + 36 + 8 * (mold.l().size() + mold.h().size());
        EXPECT_EQ(exporter.binarySize(), size);
        EXPECT_EQ(fs::file_size(file), size);
        const std::string bytes = read(file);
        EXPECT_EQ(u64At(bytes, HEADER + 4), mold.l().size());
        // The H count moves with the L list: it is at HEADER + 12 without values and at HEADER +
        // 20 with one.
        EXPECT_EQ(u64At(bytes, HEADER + 12 + 8 * mold.l().size()), mold.h().size());
        expectSameValues(MoldImporter().importMold(file.c_str()), mold);

        // The same bytes as an archive entry, read with and without its size.
        std::istringstream in(bytes);
        Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
        expectSameValues(MoldImporter().importMold(&reader, size), mold);
        // The first import used up the stream; this one starts over and finds its bound by
        // measuring the rest.
        in.seekg(0);
        expectSameValues(MoldImporter().importMold(&reader), mold);
    }
}

TEST_F(MoldFiles, BinaryLayoutOfEqualLists)
{
    const std::string bytes = binaryBytes(EXAMPLE);
    ASSERT_EQ(bytes.size(), HEADER + 36 + 48);
    std::string signature, version;
    const std::string file = write("layout.mld", bytes);
    common::io::FileUtil::readHeader(file, &signature, &version);
    EXPECT_EQ(signature, "Mold binary file");
    EXPECT_EQ(version, "v0.1");
    std::int32_t editType;
    std::memcpy(&editType, bytes.data() + HEADER, 4);
    EXPECT_EQ(editType, 1);
    EXPECT_EQ(u64At(bytes, HEADER + 4), 3u);
    EXPECT_EQ(u64At(bytes, HEADER + 36), 3u);
    const double expected[] = {-3, 0, 3, -1, 1, 1, 0, 0};
    // L starts at 12, behind the edit type and its count, and ends at 36. The H count fills 36 to
    // 44, H follows up to 68, and the base point closes the body.
    const std::uint64_t offsets[] = {12, 20, 28, 44, 52, 60, 68, 76};
    for (int i = 0; i < 8; ++i) {
        double v;
        std::memcpy(&v, bytes.data() + HEADER + offsets[i], 8);
        EXPECT_EQ(v, expected[i]) << i;
    }
}

TEST_F(MoldFiles, SizeOfAnEntryIsChecked)
{
    // Eight extra bytes keep the stream longer than the mold, so the refusals below can come only
    // from the size argument.
    const std::string bytes = binaryBytes(EXAMPLE) + "trailing";
    std::istringstream in(bytes);
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    try {
        // The mold reads well within this size but takes one byte less, so the comparison after
        // the read refuses it.
        MoldImporter().importMold(&reader, HEADER + 36 + 48 + 1);
        FAIL() << "no exception";
    } catch (const InvalidFileFormatException& e) {
        EXPECT_STREQ(e.what(), "Invalid file size");
    }
    // The same stream and reader are used again, so flags and position are reset.
    in.clear();
    in.seekg(0);
    // Leaves 47 bytes for the lists: L takes 24, and the remaining 23 allow two H values, not
    // three.
    EXPECT_THROW(MoldImporter().importMold(&reader, HEADER + 36 + 47), InvalidFileFormatException);

    // By path a longer file is accepted, and another version is read too.
    std::string other = bytes;
    std::memcpy(&other[common::io::FileUtil::TITLE_FIELD], "v9.9", 4);
    expectSameValues(MoldImporter().importMold(write("long.mld", other).c_str()), EXAMPLE);
}

TEST_F(MoldFiles, TextFormOfTheExample)
{
    const std::string file = path("example.txt");
    MoldExporter(EXAMPLE).exportMoldAscii(file.c_str());
    std::istringstream in(read(file));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Mold ascii file");
    std::getline(in, line);
    EXPECT_EQ(line, "v0.1");
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    const std::vector<std::string> expected = {"editType:", "1", "horizontal length:", "3", "horizontal values:", "-3",
                                               "0",         "3", "vertical length:",   "3", "vertical values:",   "-1",
                                               "1",         "1", "baseL value:",       "0", "baseH value:",       "0"};
    EXPECT_EQ(lines, expected);
    expectSameValues(MoldImporter().importMold(file.c_str()), EXAMPLE);
}

TEST_F(MoldFiles, TextKeepsSixSignificantDigits)
{
    const std::string file = path("digits.txt");
    // At six digits 1234567 is written as 1.23457e+06 and comes back as 1234570, while -4.5 and
    // 0.1 survive unchanged.
    MoldExporter().exportMoldAscii(file.c_str(), Mold(Mold::Add, {-4.5, 0.1, 1234567}, {1.0 / 3.0, 0.00001, 2}, 0, 0));
    const std::string text = read(file);
    EXPECT_NE(text.find("\n-4.5\n0.1\n1.23457e+06\n"), std::string::npos);
    EXPECT_NE(text.find("\n0.333333\n1e-05\n2\n"), std::string::npos);
    const Mold back = MoldImporter().importMold(file.c_str());
    EXPECT_EQ(back.l(), std::vector<double>({-4.5, 0.1, 1234570}));

    // A stream handed in keeps its own formatting.
    const std::string precise = path("precise.txt");
    {
        std::ofstream out(precise);
        // 17 significant digits are enough to restore any double exactly.
        out.precision(17);
        MoldExporter(Mold(Mold::Add, {1.0 / 3.0}, {1234567}, 0, 0)).exportMoldAscii(&out);
    }
    EXPECT_NE(read(precise).find("\n0.33333333333333331\n"), std::string::npos);
    EXPECT_EQ(MoldImporter().importMold(precise.c_str()).h(), std::vector<double>({1234567}));
}

TEST_F(MoldFiles, TextReadingRules)
{
    struct Case {
        const char* body;
        std::vector<double> l, h;
        int editType;
        double baseL, baseH;
    };
    const Case cases[] = {
        // The count does not bound the values; repeated blocks append.
        {"horizontal length:\n2\nhorizontal values:\n1\n2\n3\nvertical values:\n4\n5\n6\n\nhorizontal "
         "values:\n5\nvertical values:\n7\n",
         {1, 2, 3, 5},
         {4, 5, 6, 7},
         0,
         0,
         0},
        // Missing edit type and base point lines give Add and 0.
        {"horizontal values:\n-1\n1\nvertical values:\n0\n0\n", {-1, 1}, {0, 0}, 0, 0, 0},
        // A later value replaces an earlier one; trailing text is ignored.
        {"editType:\n1\n2xyz\nbaseL value:\n1\n 2.5\nbaseH value:\n-3\n", {}, {}, 2, 2.5, -3},
        // A huge count reserves nothing.
        {"horizontal length:\n1152921504606846976\nvertical length:\nabc\n", {}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, or the peak of one would spill over into the next.
        g_largest = 0;
        g_tracking = true;
        // Tracking also covers the helper that writes the file, so its stream buffer has to fit
        // into STREAM_ALLOWANCE too.
        const Mold m =
            MoldImporter().importMold(write("rules.txt", std::string("Mold ascii file\nv0.1\n") + c.body).c_str());
        g_tracking = false;
        EXPECT_LT(g_largest.load(), STREAM_ALLOWANCE) << c.body;
        EXPECT_EQ(m.l(), c.l) << c.body;
        EXPECT_EQ(m.h(), c.h) << c.body;
        EXPECT_EQ(m.editType(), c.editType) << c.body;
        EXPECT_EQ(m.baseL(), c.baseL) << c.body;
        EXPECT_EQ(m.baseH(), c.baseH) << c.body;
    }
}

TEST_F(MoldFiles, DamagedFilesAreRefused)
{
    // The exception due: InvalidFileFormatException for Format, and std::invalid_argument or
    // std::out_of_range, as stoi and stod throw them, for the other two.
    enum Kind { Format, Invalid, Range };
    const std::string good = binaryBytes(EXAMPLE);
    // Patches one field in a copy, so the other bytes stay valid and only that field can cause the
    // refusal.
    auto withU64 = [&](std::uint64_t offset, std::uint64_t v) {
        std::string b = good;
        std::memcpy(&b[offset], &v, 8);
        return b;
    };
    auto withEditType = [&](std::int32_t v) {
        std::string b = good;
        std::memcpy(&b[HEADER], &v, 4);
        return b;
    };
    std::string wrongSignature = good;
    wrongSignature[0] = 'X';
    const std::string text = "Mold ascii file\nv0.1\n";
    // The text form of the example with its line `line` (counted after the
    // header, from 0) dropped or written twice.
    auto exampleText = [&](int line, int copies) {
        std::istringstream in(text + "editType:\n1\nhorizontal length:\n3\nhorizontal values:\n-3\n0\n3\nvertical "
                                     "length:\n3\nvertical values:\n-1\n1\n1\nbaseL value:\n0\nbaseH value:\n0\n");
        std::string out, l;
        for (int i = -2; std::getline(in, l); ++i) {
            for (int k = 0; k < (i == line ? copies : 1); ++k) out += l + "\n";
        }
        return out;
    };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char* name;
        std::string bytes;
        Kind kind;
        const char* message;
    };
    // Some rows need a trace. "H count 1" reads -1 as the only H and the next values, 1 and 1, as
    // the base point; the surplus is accepted by path, so only the unequal lists give it away. In
    // "text L keyword dropped" the three values fall under "horizontal length:" and are ignored,
    // which leaves 0 L. "H count all ones" would wrap when multiplied by 8, so it must be caught
    // before that. "editType: 1" has a colon and so becomes a keyword of its own, unknown when the
    // value line comes.
    const std::vector<Case> cases = {
        {"empty", "", Format, nullptr},
        {"header only", good.substr(0, HEADER), Format, "Invalid file size"},
        {"cut in the L values", good.substr(0, HEADER + 20), Format, "Invalid file size"},
        {"cut in the base point", good.substr(0, good.size() - 1), Format, "Invalid file size"},
        {"L count 2^60", withU64(HEADER + 4, std::uint64_t(1) << 60), Format, "Invalid file size"},
        {"L count 2^27", withU64(HEADER + 4, std::uint64_t(1) << 27), Format, "Invalid file size"},
        {"H count 2^60", withU64(HEADER + 36, std::uint64_t(1) << 60), Format, "Invalid file size"},
        {"H count all ones", withU64(HEADER + 36, ~std::uint64_t(0)), Format, "Invalid file size"},
        {"edit type 12345", withEditType(12345), Format, "Invalid edit type"},
        {"edit type -1", withEditType(-1), Format, "Invalid edit type"},
        {"wrong signature", wrongSignature, Format, "Signature not matched."},
        {"H count 1", withU64(HEADER + 36, 1), Format, "Unequal L and H counts (3 L, 1 H)"},
        {"lists written unequal", binaryBytes(Mold(Mold::Add, {-3, 0, 3}, {1, 2}, 0, 0)), Format, "Unequal"},
        {"binary NaN L", binaryBytes(Mold(Mold::Add, {0, nan}, {1, 1}, 0, 0)), Format, "Value not finite"},
        {"binary infinite H", binaryBytes(Mold(Mold::Add, {0}, {-inf}, 0, 0)), Format, "Value not finite"},
        {"binary NaN baseH", binaryBytes(Mold(Mold::Add, {0}, {0}, 0, nan)), Format, "Value not finite"},
        {"text L value dropped", exampleText(6, 0), Format, "Unequal L and H counts (2 L, 3 H)"},
        {"text H value doubled", exampleText(12, 2), Format, "Unequal L and H counts (3 L, 4 H)"},
        {"text L keyword dropped", exampleText(4, 0), Format, "Unequal L and H counts (0 L, 3 H)"},
        {"text H keyword dropped", exampleText(10, 0), Format, "Unequal L and H counts (3 L, 0 H)"},
        {"text H value nan", text + "horizontal values:\n1\nvertical values:\nnan\n", Format, "Value not finite"},
        {"text L value inf", text + "horizontal values:\n-inf\nvertical values:\n1\n", Format, "Value not finite"},
        {"text baseL infinity", text + "baseL value:\ninfinity\n", Format, "Value not finite"},
        {"unknown keyword", text + "editType: 1\n1\n", Format, "Invalid mold ascii file format."},
        {"text edit type 3", text + "editType:\n3\n", Format, "Invalid edit type"},
        {"garbage edit type", text + "editType:\nAdd\n", Invalid, nullptr},
        {"edit type out of range", text + "editType:\n99999999999\n", Range, nullptr},
        {"garbage value", text + "horizontal values:\n1\nx\n", Invalid, nullptr},
        {"value out of range", text + "vertical values:\n1e999\n", Range, nullptr},
    };
    for (const Case& c : cases) {
        const std::string file = write("damaged.mld", c.bytes);
        g_largest = 0;
        g_tracking = true;
        try {
            MoldImporter().importMold(file.c_str());
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const InvalidFileFormatException& e) {
            EXPECT_EQ(c.kind, Format) << c.name << ": " << e.what();
            if (c.message) {
                // rfind at position 0 tests for a prefix, so messages may go on after the given
                // text; the path must appear in them as well.
                EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << c.name;
            }
        } catch (const std::invalid_argument&) {
            EXPECT_EQ(c.kind, Invalid) << c.name;
        } catch (const std::out_of_range&) {
            EXPECT_EQ(c.kind, Range) << c.name;
        }
        // Switched off after the catch blocks, so building the exception counts as well.
        g_tracking = false;
        // Even a tiny file costs a stream buffer, hence the larger of the two limits.
        EXPECT_LE(g_largest.load(), std::max(c.bytes.size(), STREAM_ALLOWANCE)) << c.name;
    }
}

TEST_F(MoldFiles, EveryCutOfABinaryBodyIsRefusedFromAReader)
{
    const std::string good = binaryBytes(EXAMPLE);
    // Each length short of the whole is tried in two ways: as a stream that really ends there,
    // where the measured rest is the bound, and as a complete stream with n given as the size,
    // where the size is.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::istringstream in(good.substr(0, n));
        Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
        EXPECT_THROW(MoldImporter().importMold(&reader), InvalidFileFormatException) << n;
        std::istringstream sized(good);
        Poco::BinaryReader sizedReader(sized, Poco::BinaryReader::NATIVE_BYTE_ORDER);
        EXPECT_THROW(MoldImporter().importMold(&sizedReader, n), InvalidFileFormatException) << n;
    }
}

TEST_F(MoldFiles, FailedWritesThrow)
{
    const MoldExporter exporter(EXAMPLE);
    // On Linux /dev/full opens normally but refuses writes for lack of space, so the error shows
    // only once buffered bytes are flushed.
    EXPECT_THROW(exporter.exportMoldBinary("/dev/full"), common::exception::RuntimeException);
    EXPECT_THROW(exporter.exportMoldAscii("/dev/full"), common::exception::RuntimeException);
    std::ofstream full("/dev/full", std::ios::binary);
    EXPECT_THROW(exporter.exportMoldBinary(&full), common::exception::RuntimeException);
    // A directory can't be opened for writing, so this fails at the opening, with another
    // exception than a failed write.
    EXPECT_THROW(exporter.exportMold(m_dir.string().c_str()), common::exception::FileOpenException);
    // With no mold held, the call throws before it opens the file.
    EXPECT_THROW(MoldExporter().exportMold(path("none.mld").c_str()), common::exception::RuntimeException);
    EXPECT_THROW(MoldExporter().binarySize(), common::exception::RuntimeException);
}
