#pragma once

#include <triangle.h>

#include <iosfwd>
#include <memory>
#include <vector>

namespace meshworker {

// The helper side of the triangulation protocol: reads a request, runs the
// engine and writes the reply. Also holds the record helpers and the stream
// readers and writers (int32 count, then the elements, native byte order).
// Copies share one state; the output arrays are released with the last copy.
class MeshWorker {
public:
    MeshWorker();

    void setVectors(const std::vector<double>& points, const std::vector<int>& triangles,
                    const std::vector<int>& segments, const std::vector<int>& segmentMarkers,
                    const std::vector<int>& edges, const std::vector<int>& edgeMarkers);
    void setupInput(triangleio_t* in);
    void read(std::istream* in);
    void readFile(const char* path);
    void readFiles(const char* pointsPath, const char* segmentsPath, const char* segmentMarkersPath);
    void execTriangulate(const char* switches);
    triangleio_t* out();
    void write(std::ostream* os);

    // Record helpers.
    static void linkToTriangulateio(std::vector<double>* points, std::vector<int>* triangles,
                                    std::vector<int>* segments, std::vector<int>* segmentMarkers,
                                    std::vector<int>* edges, std::vector<int>* edgeMarkers, triangleio_t* io);
    static void clearTriangleIo(triangleio_t* io);
    static void freeTriangleIo(triangleio_t* io);
    static void copyToVectors(triangleio_t* io, std::vector<double>* points, std::vector<int>* triangles,
                              std::vector<int>* segments, std::vector<int>* segmentMarkers, std::vector<int>* edges,
                              std::vector<int>* edgeMarkers);

    // Stream readers; a negative count or a stream that ends early throws
    // TriangleProcessError.
    static void readToDouble(std::istream* in, std::vector<double>* values);
    static void readToInt(std::istream* in, std::vector<int>* values);
    static void readToDouble(std::istream* in, double** values, int* count);
    static void readToInt(std::istream* in, int** values, int* count);
    static void readToVectors(std::istream* in, std::vector<double>* points, std::vector<int>* triangles,
                              std::vector<int>* segments, std::vector<int>* segmentMarkers, std::vector<int>* edges,
                              std::vector<int>* edgeMarkers);
    static void readToTriangulateio(std::istream* in, triangleio_t* io);

    // Stream writers.
    static void writeFromDouble(const std::vector<double>& values, std::ostream* os);
    static void writeFromDouble(double* values, int count, std::ostream* os);
    static void writeFromInt(const std::vector<int>& values, std::ostream* os);
    static void writeFromInt(int* values, int count, std::ostream* os);
    static void writeFromVectors(const std::vector<double>& points, const std::vector<int>& triangles,
                                 const std::vector<int>& segments, const std::vector<int>& segmentMarkers,
                                 const std::vector<int>& edges, const std::vector<int>& edgeMarkers, std::ostream* os);
    static void writeFromTriangulateio(triangleio_t* io, std::ostream* os);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace meshworker
