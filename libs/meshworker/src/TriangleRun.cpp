/*
 * Performs a single in-process engine run and turns its non-zero result codes into exceptions that
 * carry the number. The context lives only for that run and is released on every way out, while
 * the result is copied into the caller's record.
 */
#include "TriangleRun.h"

#include <meshworker/TriangleProcessError.h>

#include <memory>
#include <vector>

namespace meshworker {
namespace detail {

namespace {
struct ContextRelease {
    void operator()(triangle_context* ctx) const { triangle_context_destroy(ctx); }
};
} // namespace

void runTriangle(const std::string& switches, triangleio_t* in, triangleio_t* out)
{
    // The engine takes the switches as C text, so the terminator is added by hand.
    std::vector<char> buffer(switches.begin(), switches.end());
    buffer.push_back('\0');

    std::unique_ptr<triangle_context, ContextRelease> ctx(triangle_context_create());
    if (!ctx) {
        throw TriangleProcessError("triangle_mesh_create failed: " + std::to_string(TRI_MEMORY));
    }
    // An option error is reported again by triangle_mesh_create.
    triangle_context_options(ctx.get(), buffer.data());
    int rc = triangle_mesh_create(ctx.get(), in);
    if (rc != 0) {
        throw TriangleProcessError("triangle_mesh_create failed: " + std::to_string(rc));
    }
    rc = triangle_mesh_copy(ctx.get(), out, 1, 1);
    if (rc != 0) {
        throw TriangleProcessError("triangle_mesh_copy: " + std::to_string(rc));
    }
}

// Segments are index pairs, so 12 entries need 6 markers and 2 markers are refused. An empty
// marker array passes, meaning no markers were given.
void checkSegmentMarkers(const std::vector<int>& segments, const std::vector<int>& segmentMarkers)
{
    if (!segmentMarkers.empty() && segmentMarkers.size() < segments.size() / 2) {
        throw TriangleProcessError("triangle_mesh_create failed: " + std::to_string(TRI_INPUT));
    }
}

} // namespace detail
} // namespace meshworker
