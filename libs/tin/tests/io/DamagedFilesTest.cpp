// Damaged files of every format: truncated, garbage, empty and randomly
// changed bytes. Each read ends in success or InvalidFileFormatException,
// never in another exception or a crash.
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <Poco/BinaryWriter.h>

#include "IoTestSupport.h"
#include "TinIoTestSupport.h"
#include "tin/io/BinPointContainerExporter.h"
#include "tin/io/BinPointPtrVectorImporter.h"
#include "tin/io/BinPointSetImporter.h"
#include "tin/io/BinPointVectorImporter.h"
#include "tin/io/BinPolygonExporter.h"
#include "tin/io/BinPolygonImporter.h"
#include "tin/io/BinPolylineImporter.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"
#include "tin/io/TpoPointSetExporter.h"
#include "tin/io/TpoPointSetImporter.h"

using namespace tin::core;
using namespace tin::io;
using namespace iotest;

namespace {
// Other stands for an exception of a type the importers are not meant to throw; it fails each test
// here. An Invalid result still fails if its message does not name the file.
enum class Outcome { Read, Invalid, Other };

struct Format {
    const char* name;
    // Writes a valid file to the path.
    std::function<void(const std::string&)> write;
    // Where several importers are called in a row, the first one that throws ends the call. Later
    // importers see a damaged file only if the earlier ones accepted it.
    std::function<void(const char*)> read;
    // Every shorter file, the empty one included, is invalid.
    bool truncationFails;
    // Garbage without structure is invalid.
    bool garbageFails;
};

// Message stays untouched when all is well, so callers pass an empty string and treat text in it
// as a failure. It is filled in two cases: an unexpected exception, or an
// InvalidFileFormatException whose text lacks the path. The specific catch has to come before the
// one for std::exception, which would otherwise turn refusals into Other.
Outcome attempt(const Format& f, const std::string& p, std::string* message)
{
    try {
        f.read(p.c_str());
        return Outcome::Read;
    } catch (const common::exception::InvalidFileFormatException& e) {
        if (std::string(e.what()).find(p) == std::string::npos) *message = std::string("unnamed: ") + e.what();
        return Outcome::Invalid;
    } catch (const std::exception& e) {
        *message = e.what();
        return Outcome::Other;
    }
}

// The writers outlive this function, so their lambdas capture tin and set by value; a reference
// would dangle once the list is returned.
std::vector<Format> formats()
{
    const Tin tin = gridTin(40000, 2, 2);
    PointSet set;
    for (int i = 0; i < 6; ++i) set.addPoint(Point(40100 + i, i * 0.5, i * 1.0));
    return {
        {"binary points",
         [](const std::string& p) {
             // The stream is closed when the lambda ends, so the whole file is on disk before the
             // caller reads it back.
             std::ofstream out(p, std::ios::binary);
             Poco::BinaryWriter w(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
             std::vector<std::shared_ptr<Point>> pts = {std::make_shared<Point>(40200, 1, 2.0),
                                                        std::make_shared<Point>(40201, 1, 2.0)};
             BinPointContainerExporter().exportPoints(&w, pts.begin(), pts.end(), 2);
         },
         [](const char* p) {
             BinPointSetImporter().importPointSet(p);
             BinPointVectorImporter().importPointVector(p);
             BinPointPtrVectorImporter().importPointPtrVector(p);
         },
         // A negative count means "as many records as fit", so garbage may read.
         true, false},
        {"polygon",
         [](const std::string& p) {
             // Three points make 4 + 3 * 16 = 52 bytes, so the truncation test tries 52 cuts of
             // this format.
             BinPolygonExporter().exportPolygon(p.c_str(), Polygon({Point2D(0, 0), Point2D(1, 0), Point2D(0, 1)}));
         },
         [](const char* p) {
             // The caller owns the returned shape, hence the delete. Polygon and polyline share
             // one layout, so one file serves both importers.
             delete BinPolygonImporter().importPolygon(p);
             delete BinPolylineImporter().importPolyline(p);
         },
         true, true},
        {"text points", [set](const std::string& p) { TpoPointSetExporter().exportPointSet(p.c_str(), set); },
         [](const char* p) { TpoPointSetImporter().importPointSet(p); }, false, false},
        {"binary STL", [tin](const std::string& p) { StlTinExporter(StlType::Binary).exportTin(p.c_str(), tin); },
         [](const char* p) {
             StlTinImporter().importTin(p);
             StlTinImporter(StlType::Binary).importTin(p);
         },
         true, true},
        {"ASCII STL", [tin](const std::string& p) { StlTinExporter(StlType::Ascii).exportTin(p.c_str(), tin); },
         [](const char* p) {
             // The exporter writes no closing line after the last facet. A file cut right behind a
             // whole facet is therefore a valid smaller mesh, which is why truncationFails is
             // false for this format.
             StlTinImporter().importTin(p);
             StlTinImporter(StlType::Ascii).importTin(p);
         },
         false, true},
        {"TIN archive", [tin](const std::string& p) { TinTinExporter().exportTin(p.c_str(), tin); },
         [](const char* p) { TinTinImporter().importTin(p); }, true, true},
    };
}

class DamagedFilesTest : public TempDirTest {};
} // namespace

// Control for the other tests: if an importer refused even the undamaged file, the truncation test
// would still pass, since it counts refusals as success.
TEST_F(DamagedFilesTest, ValidFilesAreRead)
{
    for (const Format& f : formats()) {
        const std::string p = path("valid");
        f.write(p);
        std::string message;
        EXPECT_EQ(attempt(f, p, &message), Outcome::Read) << f.name << ": " << message;
    }
}

TEST_F(DamagedFilesTest, TruncatedAndEmptyFiles)
{
    for (const Format& f : formats()) {
        const std::string good = path("good");
        f.write(good);
        const Bytes bytes = readBytes(good);
        const std::string p = path("cut");
        int invalid = 0;
        // The loop stops one byte short of the full size, so the intact file is not among the
        // cuts; n = 0 gives the empty file.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            writeBytes(p, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
            std::string message;
            const Outcome o = attempt(f, p, &message);
            ASSERT_NE(o, Outcome::Other) << f.name << " cut at " << n << ": " << message;
            // Catches a refusal that does not name the file, which the check on the outcome lets
            // through.
            ASSERT_TRUE(message.empty()) << f.name << " cut at " << n << ": " << message;
            if (f.truncationFails) {
                ASSERT_EQ(o, Outcome::Invalid) << f.name << " cut at " << n;
            }
            if (o == Outcome::Invalid) ++invalid;
        }
        // Formats that tolerate some cuts must still refuse at least one, or an importer that
        // accepts everything would pass.
        EXPECT_GT(invalid, 0) << f.name;
    }
}

TEST_F(DamagedFilesTest, Garbage)
{
    // The fixed seed repeats the same files in each run. The generator is shared by all formats,
    // so inserting a format into the list changes the bytes that later ones get.
    Lcg random(12345);
    for (const Format& f : formats()) {
        const std::string p = path("garbage");
        for (int round = 0; round < 60; ++round) {
            // The size runs from 1 to 3000; the empty file belongs to the truncation test.
            Bytes b(1 + random.next() % 3000);
            for (char& c : b) c = static_cast<char>(random.next());
            writeBytes(p, b);
            std::string message;
            const Outcome o = attempt(f, p, &message);
            ASSERT_NE(o, Outcome::Other) << f.name << ": " << message;
            ASSERT_TRUE(message.empty()) << f.name << ": " << message;
            if (f.garbageFails) {
                ASSERT_EQ(o, Outcome::Invalid) << f.name << " round " << round;
            }
        }
    }
}

TEST_F(DamagedFilesTest, ChangedBytes)
{
    Lcg random(777);
    for (const Format& f : formats()) {
        const std::string good = path("good");
        f.write(good);
        const Bytes bytes = readBytes(good);
        const std::string p = path("changed");
        for (int round = 0; round < 300; ++round) {
            Bytes b = bytes;
            const int changes = 1 + static_cast<int>(random.next() % 4);
            // The right side of the assignment is evaluated first since C++17, so the first draw
            // is the new byte and the second its position. The modulo needs a file that is not
            // empty. Positions may repeat and a byte may get its old value, so a round can leave
            // the file intact; that is why a successful read is accepted here.
            for (int k = 0; k < changes; ++k) b[random.next() % b.size()] = static_cast<char>(random.next());
            writeBytes(p, b);
            std::string message;
            const Outcome o = attempt(f, p, &message);
            ASSERT_NE(o, Outcome::Other) << f.name << " round " << round << ": " << message;
            ASSERT_TRUE(message.empty()) << f.name << ": " << message;
        }
    }
}

// A write that fails (here: a full device) is reported with the system's
// reason, not passed as success.
TEST(FailedWriteTest, WritersReportAFullDevice)
{
    // The device exists on Linux and can be opened; the error comes when data is written to it.
    if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The data is made large on purpose: the binary STL alone takes 84 + 800 * 50 = 40084 bytes.
    // That is more than stream buffers commonly hold, so the error can show up in the middle of
    // writing and not just at the close.
    const Tin tin = gridTin(40300, 20, 20);
    PointSet set;
    for (int i = 0; i < 2000; ++i) set.addPoint(Point(40400 + i, 0.5, i * 1.0));
    std::vector<double> many(4000, 1.5);
    std::vector<Point2D> shape;
    for (int i = 0; i < 2000; ++i) shape.emplace_back(i, i * 0.5);
    const char* full = "/dev/full";
    const std::function<void()> writes[] = {
        [&] { TinTinExporter().exportTin(full, tin); },
        [&] { StlTinExporter(StlType::Binary).exportTin(full, tin); },
        [&] { StlTinExporter(StlType::Ascii).exportTin(full, tin); },
        [&] { TpoPointSetExporter().exportPointSet(full, set); },
        [&] { BinPolygonExporter().exportPolygon(full, Polygon(shape)); },
    };
    int index = 0;
    // Copied into a string at once, because a later strerror call may overwrite the buffer it
    // returns.
    const std::string reason = std::strerror(ENOSPC);
    for (const auto& write : writes) {
        // The number in the trace is the position of the failing writer in the array, counted from
        // 0.
        SCOPED_TRACE(index++);
        try {
            write();
            ADD_FAILURE() << "the write to a full device passed";
        } catch (const common::exception::RuntimeException& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}
