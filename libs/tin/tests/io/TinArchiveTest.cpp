/*
 * Exports small grid TINs as tar archives and checks the bytes, the sizes and what the importer
 * makes of them. The offset helpers work out the archive layout on their own: an entry is a
 * 512-byte header block followed by content filled up to whole blocks. This lets a test read or
 * overwrite one number at a known place. The usual path is gridTin, exportTin to a temporary file,
 * perhaps a change to its bytes, then the importer, with faces() comparing both ends. Tests that
 * build a TIN start at different x values, so their points do not coincide with another test's.
 */
#include <cstdio>
#include <memory>
#include <sstream>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include "IoTestSupport.h"
#include "TinCheck.h"
#include "TinIoTestSupport.h"
#include "common/exception/FileOpenException.h"
#include "common/io/FileUtil.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;
using tintest::isConsistent;

namespace {
const std::size_t BLOCK = 512;
// Bytes that open the content of the points entry. A 4-byte count and 24 bytes per point follow,
// so n points take H + 4 + 24 * n bytes. The value comes from the library, so the offsets here
// follow it if it changes.
const std::size_t H = static_cast<std::size_t>(common::io::FileUtil::headerSize());

// Rounds up to whole blocks: 37 gives (37 + 511) / 512 * 512 = 512, 512 stays 512 and 513 gives
// 1024. 0 stays 0, so empty content takes no block at all.
std::size_t padded(std::size_t n) { return (n + BLOCK - 1) / BLOCK * BLOCK; }

// Offset of the triangles entry's content in an archive of n points.
std::size_t trianglesOffset(std::size_t n) { return BLOCK + padded(37) + BLOCK + padded(H + 4 + 24 * n) + BLOCK; }

std::string runCommand(const std::string& command)
{
    // Joins what the command prints from pieces of at most 511 characters. A pipe that cannot be
    // opened gives an empty string and the exit status is not passed on, so callers judge by the
    // text alone.
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    pclose(pipe);
    return output;
}

class TinArchiveTest : public TempDirTest {
protected:
    std::string exportTin(const Tin& tin, const std::string& file = "model.tin")
    {
        const std::string p = path(file);
        TinTinExporter().exportTin(p.c_str(), tin);
        return p;
    }
};
} // namespace

TEST_F(TinArchiveTest, TarListsTheThreeEntriesAndTheTrianglesComeBack)
{
    // 4 by 3 cells have 5 * 4 = 20 distinct corners and 2 * 12 = 24 triangles, the numbers behind
    // the sizes expected below.
    const Tin tin = gridTin(10000.5, 4, 3, 0.5);
    const std::string p = exportTin(tin);

    // Error output is merged in, so a complaint from tar adds a row and shows up in the failure
    // text.
    const std::string listing = runCommand("tar -tvf '" + p + "' 2>&1");
    std::istringstream lines(listing);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // An ASSERT, because the checks below index rows 0 to 2.
    ASSERT_EQ(rows.size(), 3u) << listing;
    // The spaces on both sides keep 37 from matching inside a longer number.
    EXPECT_NE(rows[0].find(" 37 "), std::string::npos);
    EXPECT_NE(rows[0].find("meta.txt"), std::string::npos);
    EXPECT_NE(rows[1].find(" " + std::to_string(H + 4 + 24 * 20) + " "), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("coordinatePoints.tpobin"), std::string::npos);
    EXPECT_NE(rows[2].find(" " + std::to_string(12 * 24) + " "), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find("triangles.tribin"), std::string::npos);

    const std::string meta = runCommand("tar -xOf '" + p + "' meta.txt");
    EXPECT_EQ(meta, "This file is reserved for future use.");

    std::unique_ptr<TinImporterI> importer(new TinTinImporter());
    const Tin back = importer->importTin(p.c_str());
    EXPECT_TRUE(isConsistent(back));
    EXPECT_EQ(faces(back), faces(tin));
    EXPECT_EQ(back.pointCount(), tin.pointCount());
    // The registry gives back the live corner points themselves.
    for (const auto& t : back.allTriangles()) {
        EXPECT_FALSE(tin.findTriangleFromPoint(t->point(0)).empty());
    }
}

TEST_F(TinArchiveTest, SizeMatchesTheBytesWritten)
{
    Tin one;
    one.addTriangle(Point(10100, 0, 1.0), Point(10101, 0, 2.0), Point(10100, 1, 3.0));
    // No points, 3 points and 10 * 8 = 80 points, so size() is checked without content and with
    // content of different lengths.
    for (const Tin& tin : {Tin(), one, gridTin(10200, 9, 7)}) {
        const TinTinExporter exporter(tin);
        std::ostringstream out;
        Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
        exporter.exportTin(&writer);
        writer.flush();
        EXPECT_EQ(exporter.size(), out.str().size());
        EXPECT_EQ(out.str().size() % BLOCK, 0u);
    }
}

TEST_F(TinArchiveTest, EmptyTinHasEmptyEntries)
{
    const std::string p = exportTin(Tin());
    const Bytes bytes = readBytes(p);
    // The third entry is a header block with no content behind it. The last two blocks are the end
    // mark of a tar archive.
    EXPECT_EQ(bytes.size(), BLOCK + padded(37) + BLOCK + padded(H + 4) + BLOCK + 2 * BLOCK);
    EXPECT_EQ(peek<std::int32_t>(bytes, BLOCK + padded(37) + BLOCK + H), 0);
    EXPECT_TRUE(TinTinImporter().importTin(p.c_str()).empty());
}

TEST_F(TinArchiveTest, ExportNumbersTheCornersAndWritesTheirIds)
{
    Tin tin = gridTin(10300, 2, 1);
    const std::string p = exportTin(tin);
    const Bytes bytes = readBytes(p);
    const std::size_t n = static_cast<std::size_t>(tin.pointCount());
    ASSERT_EQ(n, 6u);

    std::set<int> ids;
    // The ids are read from the tin itself after the export: exportTin takes it as const, but the
    // numbers end up on the point objects that its triangles share.
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) ids.insert(t->point(i)->id());
    }
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4, 5}));

    // Entry 3 holds the ids; each names the point stored at that position.
    const std::size_t pointsAt = BLOCK + padded(37) + BLOCK + H + 4;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const int id = t->point(i)->id();
            EXPECT_EQ(peek<double>(bytes, pointsAt + 24 * static_cast<std::size_t>(id)), t->point(i)->x());
            EXPECT_EQ(peek<double>(bytes, pointsAt + 24 * static_cast<std::size_t>(id) + 16), t->point(i)->elevation());
        }
    }

    // A corner left without triangles is not written.
    const std::shared_ptr<Triangle> first = *tin.allTriangles().begin();
    tin.removeTriangle(first);
    const std::string q = exportTin(tin, "smaller.tin");
    const Tin back = TinTinImporter().importTin(q.c_str());
    EXPECT_TRUE(isConsistent(back));
    EXPECT_EQ(back.pointCount(), tin.pointCount());
    EXPECT_EQ(faces(back), faces(tin));
}

TEST_F(TinArchiveTest, HeldTinFormsAndSharedCopies)
{
    const Tin tin = gridTin(10400, 2, 2);
    const TinTinExporter held(tin);
    const TinTinExporter copy = held;
    const std::string p = path("held.tin");
    copy.exportTin(p.c_str());
    EXPECT_EQ(readBytes(p).size(), held.size());
    EXPECT_EQ(faces(TinTinImporter().importTin(p.c_str())), faces(tin));

    std::ofstream out(path("stream.tin"), std::ios::binary);
    held.exportTin(&out);
    // Closing writes out what is still buffered; the file is read back on the next line.
    out.close();
    EXPECT_EQ(readBytes(path("stream.tin")), readBytes(p));

    // An exporter that holds no tin has size 0 and refuses the form of exportTin that is given
    // only a path.
    EXPECT_EQ(TinTinExporter().size(), 0u);
    EXPECT_THROW(TinTinExporter().exportTin(p.c_str()), common::exception::RuntimeException);
}

TEST_F(TinArchiveTest, StreamFormsInsideAnOuterFile)
{
    const Tin tin = gridTin(10500, 3, 2);
    const TinTinExporter exporter(tin);
    std::stringstream outer;
    {
        Poco::BinaryWriter writer(outer, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
        writer.writeRaw("HEAD", 4);
        exporter.exportTin(&writer);
        writer.writeRaw("TAIL", 4);
        writer.flush();
    }
    // Skips HEAD, so the archive starts in the middle of the stream and offsets must count from
    // there.
    outer.seekg(4);
    Poco::BinaryReader reader(outer, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    const Tin back = TinTinImporter().importTin(&reader, exporter.size());
    EXPECT_TRUE(isConsistent(back));
    EXPECT_EQ(faces(back), faces(tin));
    std::string tail;
    // Reading TAIL here shows that the importer stopped exactly at the end of the archive, with
    // its closing blocks consumed.
    reader.readRaw(4, tail);
    EXPECT_EQ(tail, "TAIL");

    outer.clear();
    outer.seekg(4);
    // The stream still has one more byte, the T of TAIL, so the refusal is not caused by running
    // out of data.
    expectInvalid([&] { TinTinImporter().importTin(&reader, exporter.size() + 1); }, "Invalid file size");
}

TEST_F(TinArchiveTest, BadTriangleRecords)
{
    const Tin tin = gridTin(10600, 1, 1);
    const std::string p = exportTin(tin);
    const Bytes good = readBytes(p);
    const std::size_t at = trianglesOffset(4);

    // One cell has 4 points, so valid ids are 0 to 3: 4 is the first one too large, -1 lies below
    // the range and 0x7fffffff is the largest 32-bit value. A record is three 4-byte ids, and at +
    // 4 is the second id of the first record.
    for (std::int32_t bad : {4, -1, 0x7fffffff}) {
        Bytes b = good;
        poke<std::int32_t>(b, at + 4, bad);
        writeBytes(p, b);
        expectInvalid([&] { TinTinImporter().importTin(p.c_str()); }, p, "out of range");
    }

    // A record naming one point twice adds no triangle; the rest is read.
    Bytes twice = good;
    poke<std::int32_t>(twice, at + 4, peek<std::int32_t>(twice, at));
    writeBytes(p, twice);
    EXPECT_EQ(TinTinImporter().importTin(p.c_str()).allTriangles().size(), 1u);
}

TEST_F(TinArchiveTest, PointsEntryWithoutCount)
{
    const Tin tin = gridTin(10700, 2, 2);
    const std::string p = exportTin(tin);
    Bytes b = readBytes(p);
    const std::size_t countAt = BLOCK + padded(37) + BLOCK + H;
    // Confirms that countAt really is the count, 3 * 3 = 9 points, before it is overwritten.
    ASSERT_EQ(peek<std::int32_t>(b, countAt), 9);
    poke<std::int32_t>(b, countAt, -1);
    writeBytes(p, b);
    // With -1 in place of the count the same faces must come back, so the reader cannot depend on
    // that number.
    EXPECT_EQ(faces(TinTinImporter().importTin(p.c_str())), faces(tin));
}

TEST_F(TinArchiveTest, MissingFileIsAnOpenError)
{
    const std::string p = path("none.tin");
    EXPECT_THROW(TinTinImporter().importTin(p.c_str()), common::exception::FileOpenException);
}

namespace {
struct CutCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Bytes kept of an archive of 9 points and 8 triangles.
    std::size_t kept;
    const char* entry;
    // The reader's own text, which the message starts with.
    const char* reader;
};

// Adds a parameter to the existing fixture, so exportTin and the temporary directory stay
// available.
class TinArchiveCutTest : public TinArchiveTest, public ::testing::WithParamInterface<CutCase> {};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
} // namespace

// A file cut short names the file once, the entry it failed in and that the file ends early.
TEST_P(TinArchiveCutTest, NamesTheFileTheEntryAndTheCut)
{
    const CutCase c = GetParam();
    const std::string p = exportTin(gridTin(10800, 2, 2));
    const Bytes b = readBytes(p);
    // Makes sure that the case really removes bytes.
    ASSERT_LT(c.kept, b.size());
    writeBytes(p, Bytes(b.begin(), b.begin() + static_cast<long>(c.kept)));
    try {
        TinTinImporter().importTin(p.c_str());
        // Reached only if the import returns. An exception of another type is not caught here and
        // fails the test as well.
        ADD_FAILURE() << "a cut archive was read";
    } catch (const common::exception::InvalidFileFormatException& e) {
        const std::string text = e.what();
        EXPECT_EQ(occurrences(text, "(file: "), 1u) << text;
        EXPECT_EQ(occurrences(text, p), 1u) << text;
        EXPECT_NE(text.find("cut short"), std::string::npos) << text;
        EXPECT_NE(text.find(std::to_string(c.kept) + " bytes"), std::string::npos) << text;
        EXPECT_NE(text.find(c.entry), std::string::npos) << text;
        EXPECT_EQ(text.find("loading points of Tin"), std::string::npos) << text;
        EXPECT_EQ(text.find(c.reader), 0u) << text;
    }
}

// The first case keeps one whole point of 24 bytes and 6 bytes of the second. The other keeps one
// whole record of 12 bytes and two of the three ids of the next.
INSTANTIATE_TEST_SUITE_P(Cuts, TinArchiveCutTest,
                         ::testing::Values(CutCase{"InThePoints", BLOCK + padded(37) + BLOCK + H + 4 + 30,
                                                   TinTinExporter::POINTS_NAME, "Invalid file format: "},
                                           CutCase{"InTheTriangles", trianglesOffset(9) + 20,
                                                   TinTinExporter::TRIANGLES_NAME,
                                                   "Invalide file format (in readTrianglesContent): "}),
                         [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });
