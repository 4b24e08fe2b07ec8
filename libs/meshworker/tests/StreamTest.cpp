/*
 * Pins the byte layout of the streams MeshWorker exchanges and checks that its readers undo its
 * writers. An array is stored as an int32 count of values followed by the values, and a request or
 * reply is six such arrays in a row, points first. The tests build streams through the writers or
 * by hand with put, look into them with at, and read them back; malformed ones must end in
 * TriangleProcessError. The last test goes through files and a triangulation.
 */
#include <common/exception/Exceptions.h>
#include <meshworker/MeshWorker.h>
#include <meshworker/TriangleProcessError.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using meshworker::MeshWorker;
using meshworker::TriangleProcessError;

namespace {

// Appends the native bytes of v, so the width on the stream is that of T; naming T, as in
// put<int32_t>(&s, 5), fixes it at four bytes.
template <typename T>
void put(std::string* s, T v)
{
    s->append(reinterpret_cast<const char*>(&v), sizeof(v));
}

// Uses memcpy because offsets such as 4 or 44 aren't aligned for a double; offset + sizeof(T) must
// not pass the end of s.
template <typename T>
T at(const std::string& s, size_t offset)
{
    T v;
    std::memcpy(&v, s.data() + offset, sizeof(v));
    return v;
}

// Six coordinates take 4 + 6 * 8 = 52 bytes, and each of the five empty arrays adds only its zero
// count, which makes 72. Value k sits at 4 + 8 * k, the sixth at 44.
TEST(Stream, RequestOfThreePointsIs72Bytes)
{
    std::ostringstream os;
    MeshWorker::writeFromVectors({1, 2, 3, 4, 5, 6}, {}, {}, {}, {}, {}, &os);
    const std::string s = os.str();
    ASSERT_EQ(s.size(), 72u);
    EXPECT_EQ(at<int32_t>(s, 0), 6);
    EXPECT_EQ(at<double>(s, 4), 1.0);
    EXPECT_EQ(at<double>(s, 44), 6.0);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(at<int32_t>(s, 52 + 4 * k), 0);
    }
}

TEST(Stream, ReplyLayoutAndRoundTrip)
{
    std::vector<double> pts = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<int> tris = {0, 1, 2, 0, 2, 3};
    // io borrows the memory of the vectors, so freeTriangleIo is called for back alone.
    triangleio_t io;
    MeshWorker::clearTriangleIo(&io);
    io.pointlist = pts.data();
    io.numberofpoints = 4;
    io.trianglelist = tris.data();
    io.numberoftriangles = 2;
    std::ostringstream os;
    MeshWorker::writeFromTriangulateio(&io, &os);
    const std::string s = os.str();
    // Count and 64 bytes of points, count and 24 bytes of corners, then zero counts for the four
    // arrays left empty.
    ASSERT_EQ(s.size(), 4 + 64 + 4 + 24 + 16u);
    EXPECT_EQ(at<int32_t>(s, 0), 8);
    EXPECT_EQ(at<int32_t>(s, 68), 6);
    EXPECT_EQ(at<int32_t>(s, 72 + 20), 3); // last corner of the second triangle

    std::istringstream is(s);
    triangleio_t back;
    // The junk makes the null checks below fail for any pointer that the reader doesn't set
    // itself.
    std::memset(&back, 0x5a, sizeof(back));
    MeshWorker::readToTriangulateio(&is, &back);
    EXPECT_EQ(back.numberofpoints, 4);
    EXPECT_EQ(back.numberoftriangles, 2);
    EXPECT_EQ(back.numberofsegments, 0);
    EXPECT_EQ(back.segmentlist, nullptr);
    EXPECT_EQ(back.neighborlist, nullptr);
    EXPECT_EQ(back.holelist, nullptr);
    EXPECT_EQ(std::vector<double>(back.pointlist, back.pointlist + 8), pts);
    EXPECT_EQ(std::vector<int>(back.trianglelist, back.trianglelist + 6), tris);
    MeshWorker::freeTriangleIo(&back);
}

// Five values make 5 / 2 = 2 whole points; the odd one must be read as well, or the next count
// would be taken from its bytes.
TEST(Stream, OddPairCountReadsAllValuesButCountsWholePoints)
{
    std::string s;
    put<int32_t>(&s, 5);
    for (int i = 0; i < 5; ++i) {
        put<double>(&s, i);
    }
    for (int k = 0; k < 5; ++k) {
        put<int32_t>(&s, 0);
    }
    std::istringstream is(s);
    triangleio_t io;
    MeshWorker::readToTriangulateio(&is, &io);
    EXPECT_EQ(io.numberofpoints, 2);
    EXPECT_EQ(is.peek(), EOF); // the fifth value was consumed
    MeshWorker::freeTriangleIo(&io);
}

TEST(Stream, MalformedStreamsAreRejected)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string negative;
    put<int32_t>(&negative, -1);
    std::string huge;
    put<int32_t>(&huge, 0x7fffffff);
    put<double>(&huge, 1.0);
    std::string truncated;
    put<int32_t>(&truncated, 4);
    put<double>(&truncated, 1.0);
    put<double>(&truncated, 2.0);
    // Two zero counts and then the end, where six arrays are due.
    std::string missingArrays;
    put<int32_t>(&missingArrays, 0);
    put<int32_t>(&missingArrays, 0);
    const std::vector<Case> cases = {
        {"negative count", negative},      {"count beyond the data", huge},        {"truncated values", truncated},
        {"missing arrays", missingArrays}, {"half a count", std::string(2, '\0')}, {"empty", std::string()},
    };
    for (const Case& c : cases) {
        {
            std::istringstream is(c.bytes);
            triangleio_t io;
            std::memset(&io, 0x5a, sizeof(io));
            EXPECT_THROW(MeshWorker::readToTriangulateio(&is, &io), TriangleProcessError) << c.name;
            // The pointer must not keep the 0x5a filling, or a cleanup after the failure would
            // free a junk address.
            EXPECT_EQ(io.pointlist, nullptr) << c.name;
        }
        {
            std::istringstream is(c.bytes);
            MeshWorker worker;
            EXPECT_THROW(worker.read(&is), TriangleProcessError) << c.name;
        }
    }
    std::istringstream is(negative);
    double* values = nullptr;
    int count = 0;
    EXPECT_THROW(MeshWorker::readToDouble(&is, &values, &count), TriangleProcessError);
}

TEST(Stream, SingleArrayReadersAndWriters)
{
    std::ostringstream os;
    std::vector<int> v = {7, 8, 9};
    MeshWorker::writeFromInt(v.data(), 2, &os);
    MeshWorker::writeFromDouble(std::vector<double>{2.5}, &os);
    std::istringstream is(os.str());
    int* ints = nullptr;
    int n = 0;
    MeshWorker::readToInt(&is, &ints, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ints[1], 8);
    // The array handed out by readToInt belongs to the caller and is released with free.
    std::free(ints);
    // The old contents show that the vector is replaced, not appended to.
    std::vector<double> d = {99, 98};
    MeshWorker::readToDouble(&is, &d);
    EXPECT_EQ(d, std::vector<double>{2.5});
}

TEST(Stream, FilesHoldTheSameBytes)
{
    const std::string dir = ::testing::TempDir();
    const std::string request = dir + "/mw_request.bin";
    const std::string pts = dir + "/mw_points.bin";
    const std::string segs = dir + "/mw_segments.bin";
    const std::string marks = dir + "/mw_markers.bin";
    {
        // The streams close at the end of this block, which brings the bytes to disk before the
        // worker opens the files.
        std::ofstream f(request, std::ios::binary);
        MeshWorker::writeFromVectors({0, 0, 10, 0, 10, 10, 0, 10}, {0, 1, 2}, {0, 1, 1, 2, 2, 3, 3, 0}, {5, 5, 5, 5},
                                     {}, {}, &f);
        std::ofstream p(pts, std::ios::binary), s(segs, std::ios::binary), m(marks, std::ios::binary);
        MeshWorker::writeFromDouble(std::vector<double>{0, 0, 20, 0, 20, 20, 0, 20}, &p);
        MeshWorker::writeFromInt(std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}, &s);
        MeshWorker::writeFromInt(std::vector<int>{6, 6, 6, 6}, &m);
    }
    MeshWorker worker;
    worker.readFile(request.c_str());
    // Points, segments and markers are replaced, while the triangle list of the request stays.
    worker.readFiles(pts.c_str(), segs.c_str(), marks.c_str());
    triangleio_t in;
    worker.setupInput(&in);
    EXPECT_EQ(in.numberoftriangles, 1); // left from the request file
    EXPECT_EQ(in.pointlist[2], 20.0);
    EXPECT_EQ(in.segmentmarkerlist[0], 6);
    // For Triangle, p takes the segments as input and z numbers from zero, as the segment ends 0
    // to 3 do; the four sides must come back with marker 6.
    worker.execTriangulate("pjzQ");
    EXPECT_EQ(worker.out()->numberofsegments, 4);
    EXPECT_EQ(worker.out()->segmentmarkerlist[0], 6);
    EXPECT_THROW(worker.readFile((dir + "/mw_no_such_file.bin").c_str()), common::exception::FileOpenException);
    std::remove(request.c_str());
    std::remove(pts.c_str());
    std::remove(segs.c_str());
    std::remove(marks.c_str());
}

} // namespace
