/*
 * Moves triangulation data between byte streams, vectors and the engine's C record, and runs the
 * engine on it. A request is six counted arrays in a fixed order; reading fills the vectors in the
 * shared state, running links a record to them without copying, and writing sends the output
 * record in the same six-array form. Input must therefore be loaded before the run, and the run
 * must come before the reply. Input arrays belong to the vectors, while output arrays are released
 * through triangle_free.
 */
#include <meshworker/MeshWorker.h>

#include "TriangleRun.h"

#include <common/io/IoUtil.h>
#include <meshworker/TriangleProcessError.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace meshworker {

namespace {

// Values are read in slices so that a count larger than what follows fails
// on the missing bytes instead of on a huge allocation.
const size_t kSlice = 1 << 16;

// Checks gcount instead of the stream state, so a partly present count is reported as truncation.
// Zero is valid and means an empty array.
int32_t readCount(std::istream* in)
{
    int32_t count = 0;
    in->read(reinterpret_cast<char*>(&count), sizeof(count));
    if (in->gcount() != static_cast<std::streamsize>(sizeof(count))) {
        throw TriangleProcessError("Truncated stream: array count missing");
    }
    if (count < 0) {
        throw TriangleProcessError("Invalid array count " + std::to_string(count));
    }
    return count;
}

// Replaces the target's contents. When it throws, the target may already hold part of the array,
// so callers should not use it after a failure.
template <typename T>
void readArray(std::istream* in, std::vector<T>* values)
{
    values->clear();
    const int32_t count = readCount(in);
    size_t remaining = static_cast<size_t>(count);
    while (remaining > 0) {
        // A count of 100000 is read as 65536 values and then 34464; the vector grows by one slice
        // at a time.
        const size_t n = std::min(remaining, kSlice);
        const size_t old = values->size();
        values->resize(old + n);
        in->read(reinterpret_cast<char*>(values->data() + old), static_cast<std::streamsize>(n * sizeof(T)));
        // If five ints are declared and eight bytes follow, gcount is 8 and the message reports 2
        // values present.
        if (in->gcount() != static_cast<std::streamsize>(n * sizeof(T))) {
            throw TriangleProcessError("Truncated stream: " + std::to_string(count) + " values declared, " +
                                       std::to_string(old + in->gcount() / sizeof(T)) + " present");
        }
        remaining -= n;
    }
}

// Makes a malloc block that can be put into an engine record; ownership passes to the caller. An
// empty vector gives null, which freeTriangleIo skips and writeArray writes as a zero count.
template <typename T>
T* mallocCopy(const std::vector<T>& values)
{
    if (values.empty()) {
        return nullptr;
    }
    T* p = static_cast<T*>(std::malloc(values.size() * sizeof(T)));
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(p, values.data(), values.size() * sizeof(T));
    return p;
}

template <typename T>
void writeArray(const T* values, int count, std::ostream* os)
{
    // A missing list still writes a count of zero. Leaving the count out would make the reader
    // take the next array for this one.
    const int32_t n = (values == nullptr || count < 0) ? 0 : count;
    os->write(reinterpret_cast<const char*>(&n), sizeof(n));
    if (n > 0) {
        os->write(reinterpret_cast<const char*>(values), static_cast<std::streamsize>(n) * sizeof(T));
    }
}

template <typename T>
int sizeOf(const std::vector<T>& v)
{
    return static_cast<int>(v.size());
}

// A null list clears the target even if the count is positive, as can happen for markers, whose
// count is borrowed from their segments or edges.
template <typename T>
void assignFrom(const T* values, long count, std::vector<T>* target)
{
    if (values == nullptr || count <= 0) {
        target->clear();
    } else {
        target->assign(values, values + count);
    }
}

} // namespace

// Holds one worker's data for all copies of it. The record in points into the vectors and owns
// nothing, so it must never go to freeTriangleIo; the arrays of out are owned here once hasOutput
// is set.
struct MeshWorker::State {
    std::vector<double> points;
    std::vector<int> triangles;
    std::vector<int> segments;
    std::vector<int> segmentMarkers;
    std::vector<int> edges;
    std::vector<int> edgeMarkers;
    triangleio_t in;
    triangleio_t out;
    bool hasOutput = false;

    State()
    {
        // Both records start zeroed, so out can be written before any run and then gives six empty
        // arrays.
        clearTriangleIo(&in);
        clearTriangleIo(&out);
    }
    ~State()
    {
        if (hasOutput) {
            freeTriangleIo(&out);
        }
    }
    // A copied state would release the same output arrays twice.
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

MeshWorker::MeshWorker() : m_state(std::make_shared<State>()) {}

void MeshWorker::setVectors(const std::vector<double>& points, const std::vector<int>& triangles,
                            const std::vector<int>& segments, const std::vector<int>& segmentMarkers,
                            const std::vector<int>& edges, const std::vector<int>& edgeMarkers)
{
    m_state->points = points;
    m_state->triangles = triangles;
    m_state->segments = segments;
    m_state->segmentMarkers = segmentMarkers;
    m_state->edges = edges;
    m_state->edgeMarkers = edgeMarkers;
}

// The record borrows the vectors' storage. Loading new input may move or free that storage, so the
// record must then be set up again, and its arrays must not be freed through it.
void MeshWorker::setupInput(triangleio_t* in)
{
    State& s = *m_state;
    linkToTriangulateio(&s.points, &s.triangles, &s.segments, &s.segmentMarkers, &s.edges, &s.edgeMarkers, in);
}

void MeshWorker::read(std::istream* in)
{
    State& s = *m_state;
    readToVectors(in, &s.points, &s.triangles, &s.segments, &s.segmentMarkers, &s.edges, &s.edgeMarkers);
}

void MeshWorker::readFile(const char* path)
{
    std::ifstream in = common::io::IoUtil::openInBinary(path);
    read(&in);
    in.close();
}

// Replaces just these three arrays; triangles, edges and edge markers keep what an earlier load
// left there. Each file holds one array with its own leading count.
void MeshWorker::readFiles(const char* pointsPath, const char* segmentsPath, const char* segmentMarkersPath)
{
    std::ifstream pointsIn = common::io::IoUtil::openInBinary(pointsPath);
    std::ifstream segmentsIn = common::io::IoUtil::openInBinary(segmentsPath);
    std::ifstream markersIn = common::io::IoUtil::openInBinary(segmentMarkersPath);
    readToDouble(&pointsIn, &m_state->points);
    readToInt(&segmentsIn, &m_state->segments);
    readToInt(&markersIn, &m_state->segmentMarkers);
}

void MeshWorker::execTriangulate(const char* switches)
{
    State& s = *m_state;
    // A worker can run repeatedly. The old arrays are released and the flag dropped first, so a
    // later exception cannot lead to a second release.
    if (s.hasOutput) {
        freeTriangleIo(&s.out);
        s.hasOutput = false;
    }
    // Linked anew for each run, because the vectors may have been reloaded since the last one.
    setupInput(&s.in);
    // Must come before the flag is set: the destructor frees whatever non-null pointers the record
    // holds, and stale ones would be freed again.
    clearTriangleIo(&s.out);
    s.hasOutput = true; // whatever a failed copy left is released with the state
    // The record has no separate count for markers, so their number has to be compared with the
    // segments while both vectors are at hand.
    detail::checkSegmentMarkers(s.segments, s.segmentMarkers);
    detail::runTriangle(switches != nullptr ? std::string(switches) : std::string(), &s.in, &s.out);
}

// The pointer stays valid while any copy of this worker exists, but the next execTriangulate
// releases the arrays it refers to.
triangleio_t* MeshWorker::out() { return &m_state->out; }

void MeshWorker::write(std::ostream* os) { writeFromTriangulateio(&m_state->out, os); }

// Converts element counts into item counts: 8 coordinates are 4 points and 9 corner indices are 3
// triangles. Empty vectors are linked as null, since data() on them need not be null. Marker lists
// get no count of their own.
void MeshWorker::linkToTriangulateio(std::vector<double>* points, std::vector<int>* triangles,
                                     std::vector<int>* segments, std::vector<int>* segmentMarkers,
                                     std::vector<int>* edges, std::vector<int>* edgeMarkers, triangleio_t* io)
{
    clearTriangleIo(io);
    io->pointlist = points->empty() ? nullptr : points->data();
    io->numberofpoints = sizeOf(*points) / 2;
    io->trianglelist = triangles->empty() ? nullptr : triangles->data();
    io->numberoftriangles = sizeOf(*triangles) / 3;
    io->segmentlist = segments->empty() ? nullptr : segments->data();
    io->numberofsegments = sizeOf(*segments) / 2;
    io->segmentmarkerlist = segmentMarkers->empty() ? nullptr : segmentMarkers->data();
    io->edgelist = edges->empty() ? nullptr : edges->data();
    io->numberofedges = sizeOf(*edges) / 2;
    io->edgemarkerlist = edgeMarkers->empty() ? nullptr : edgeMarkers->data();
}

void MeshWorker::clearTriangleIo(triangleio_t* io) { std::memset(io, 0, sizeof(triangleio_t)); }

// Releases the lists but leaves the pointers in the record, so the caller must clear or drop the
// record afterwards; a second call would free them twice.
void MeshWorker::freeTriangleIo(triangleio_t* io)
{
    void* lists[] = {io->pointlist,
                     io->pointattributelist,
                     io->pointmarkerlist,
                     io->trianglelist,
                     io->triangleattributelist,
                     io->trianglearealist,
                     io->neighborlist,
                     io->segmentlist,
                     io->segmentmarkerlist,
                     io->regionlist,
                     io->edgelist,
                     io->edgemarkerlist};
    for (void* p : lists) {
        if (p != nullptr) {
            triangle_free(p);
        }
    }
}

// The reverse of linking, but with copies: 4 points become 8 doubles and 3 triangles become 9
// indices. The vectors stay usable after the record is released.
void MeshWorker::copyToVectors(triangleio_t* io, std::vector<double>* points, std::vector<int>* triangles,
                               std::vector<int>* segments, std::vector<int>* segmentMarkers, std::vector<int>* edges,
                               std::vector<int>* edgeMarkers)
{
    assignFrom(io->pointlist, 2L * io->numberofpoints, points);
    assignFrom(io->trianglelist, 3L * io->numberoftriangles, triangles);
    assignFrom(io->segmentlist, 2L * io->numberofsegments, segments);
    assignFrom(io->segmentmarkerlist, static_cast<long>(io->numberofsegments), segmentMarkers);
    assignFrom(io->edgelist, 2L * io->numberofedges, edges);
    assignFrom(io->edgemarkerlist, static_cast<long>(io->numberofedges), edgeMarkers);
}

void MeshWorker::readToDouble(std::istream* in, std::vector<double>* values) { readArray(in, values); }

void MeshWorker::readToInt(std::istream* in, std::vector<int>* values) { readArray(in, values); }

void MeshWorker::readToDouble(std::istream* in, double** values, int* count)
{
    // Reading into a local vector first means that a bad stream throws before either output is
    // touched. The count returned is in values, not in points, and the caller owns the block.
    std::vector<double> v;
    readArray(in, &v);
    *values = mallocCopy(v);
    *count = sizeOf(v);
}

void MeshWorker::readToInt(std::istream* in, int** values, int* count)
{
    std::vector<int> v;
    readArray(in, &v);
    *values = mallocCopy(v);
    *count = sizeOf(v);
}

void MeshWorker::readToVectors(std::istream* in, std::vector<double>* points, std::vector<int>* triangles,
                               std::vector<int>* segments, std::vector<int>* segmentMarkers, std::vector<int>* edges,
                               std::vector<int>* edgeMarkers)
{
    // This order is the stream format and must match writeFromVectors and writeFromTriangulateio.
    // The arrays carry no tags, so a swap would go unnoticed until a count or the data made no
    // sense.
    readArray(in, points);
    readArray(in, triangles);
    readArray(in, segments);
    readArray(in, segmentMarkers);
    readArray(in, edges);
    readArray(in, edgeMarkers);
}

void MeshWorker::readToTriangulateio(std::istream* in, triangleio_t* io)
{
    clearTriangleIo(io);
    // Everything is read before anything is allocated, so a bad stream
    // leaves the record empty.
    std::vector<double> points;
    std::vector<int> triangles, segments, segmentMarkers, edges, edgeMarkers;
    readToVectors(in, &points, &triangles, &segments, &segmentMarkers, &edges, &edgeMarkers);

    // Built in a local record and handed over at the end, so a failed allocation leaves the
    // caller's record cleared.
    triangleio_t r;
    // Zeroed first so that the handler below skips lists that were not yet allocated.
    clearTriangleIo(&r);
    try {
        r.pointlist = mallocCopy(points);
        r.numberofpoints = sizeOf(points) / 2;
        r.trianglelist = mallocCopy(triangles);
        r.numberoftriangles = sizeOf(triangles) / 3;
        r.segmentlist = mallocCopy(segments);
        r.numberofsegments = sizeOf(segments) / 2;
        r.segmentmarkerlist = mallocCopy(segmentMarkers);
        r.edgelist = mallocCopy(edges);
        r.numberofedges = sizeOf(edges) / 2;
        r.edgemarkerlist = mallocCopy(edgeMarkers);
    } catch (...) {
        freeTriangleIo(&r);
        throw;
    }
    *io = r;
}

void MeshWorker::writeFromDouble(const std::vector<double>& values, std::ostream* os)
{
    writeArray(values.data(), sizeOf(values), os);
}

void MeshWorker::writeFromDouble(double* values, int count, std::ostream* os) { writeArray(values, count, os); }

void MeshWorker::writeFromInt(const std::vector<int>& values, std::ostream* os)
{
    writeArray(values.data(), sizeOf(values), os);
}

void MeshWorker::writeFromInt(int* values, int count, std::ostream* os) { writeArray(values, count, os); }

void MeshWorker::writeFromVectors(const std::vector<double>& points, const std::vector<int>& triangles,
                                  const std::vector<int>& segments, const std::vector<int>& segmentMarkers,
                                  const std::vector<int>& edges, const std::vector<int>& edgeMarkers, std::ostream* os)
{
    writeFromDouble(points, os);
    writeFromInt(triangles, os);
    writeFromInt(segments, os);
    writeFromInt(segmentMarkers, os);
    writeFromInt(edges, os);
    writeFromInt(edgeMarkers, os);
}

// Converts item counts back into element counts, so 4 points are written as a count of 8 and then
// 8 doubles. Segment and edge markers are written one for each segment and edge.
void MeshWorker::writeFromTriangulateio(triangleio_t* io, std::ostream* os)
{
    writeArray(io->pointlist, io->numberofpoints * 2, os);
    writeArray(io->trianglelist, io->numberoftriangles * 3, os);
    writeArray(io->segmentlist, io->numberofsegments * 2, os);
    writeArray(io->segmentmarkerlist, io->numberofsegments, os);
    writeArray(io->edgelist, io->numberofedges * 2, os);
    writeArray(io->edgemarkerlist, io->numberofedges, os);
}

} // namespace meshworker
