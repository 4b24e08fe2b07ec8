#pragma once

#include <meshworker/TriangleProcessError.h>
#include <triangle.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace meshworker {

// Runs the triangulation engine on six flat arrays (points, triangles,
// segments, segment markers, edges, edge markers), in this process or in the
// helper program "meshworker" through pipes. The caller owns every array of
// the output record and releases it with triangle_free.
class TriangleProcess {
public:
    static void execute(const std::string& switches, const std::vector<double>& points,
                        const std::vector<int>& triangles, const std::vector<int>& segments,
                        const std::vector<int>& segmentMarkers, const std::vector<int>& edges,
                        const std::vector<int>& edgeMarkers, triangleio_t* out, bool sameProcess);

    // Sends a complete request from `request` to the helper and copies its
    // reply bytes unchanged to `reply`.
    static void execute(const std::string& switches, std::istream* request, std::ostream* reply);

    // Absolute path of the helper program, fixed when the library is loaded.
    static const std::string& helperPath();

private:
    TriangleProcess();

    static void execute_sameProcess(std::string switches, std::vector<double> points, std::vector<int> triangles,
                                    std::vector<int> segments, std::vector<int> segmentMarkers, std::vector<int> edges,
                                    std::vector<int> edgeMarkers, triangleio_t* out);

    static void execute_independentProcess(const std::string& switches, const std::vector<double>& points,
                                           const std::vector<int>& triangles, const std::vector<int>& segments,
                                           const std::vector<int>& segmentMarkers, const std::vector<int>& edges,
                                           const std::vector<int>& edgeMarkers, triangleio_t* out);
};

} // namespace meshworker
