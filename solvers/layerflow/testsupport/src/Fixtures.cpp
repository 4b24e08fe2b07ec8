#include "layerflow/testsupport/Fixtures.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"

#include <triangle.h>

#include <cstring>
#include <string>

namespace lftest {

solver::FArray<double, 1> reals(const std::vector<double>& v)
{
    solver::FArray<double, 1> a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
    return a;
}

solver::FArray<std::int32_t, 1> ints(const std::vector<int>& v)
{
    solver::FArray<std::int32_t, 1> a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
    return a;
}

Mesh meshPolygon(const std::vector<std::pair<double, double>>& outline, double maxArea)
{
    std::vector<double> pts;
    std::vector<int> segs;
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        pts.push_back(outline[static_cast<std::size_t>(i)].first);
        pts.push_back(outline[static_cast<std::size_t>(i)].second);
        segs.push_back(i);
        segs.push_back((i + 1) % n);
    }
    triangleio_t in;
    std::memset(&in, 0, sizeof(in));
    in.pointlist = pts.data();
    in.numberofpoints = n;
    in.segmentlist = segs.data();
    in.numberofsegments = n;
    triangle_context* ctx = triangle_context_create();
    const std::string switches = "pzQq30a" + std::to_string(maxArea);
    triangle_context_options(ctx, switches.c_str());
    Mesh m;
    if (triangle_mesh_create(ctx, &in) == TRI_OK) {
        triangleio_t out;
        std::memset(&out, 0, sizeof(out));
        triangle_mesh_copy(ctx, &out, 0, 0);
        for (int i = 0; i < out.numberofpoints; ++i) {
            m.x.push_back(out.pointlist[2 * i]);
            m.y.push_back(out.pointlist[2 * i + 1]);
        }
        for (int i = 0; i < 3 * out.numberoftriangles; ++i) m.triangles.push_back(out.trianglelist[i] + 1);
        for (void* p : {(void*)out.pointlist, (void*)out.trianglelist, (void*)out.segmentlist,
                        (void*)out.segmentmarkerlist, (void*)out.pointmarkerlist})
            triangle_free(p);
    }
    triangle_context_destroy(ctx);
    return m;
}

void resetGlobals()
{
    layerflow::resetConditions();
    layerflow::setConstantsBlock(layerflow::constants());
}

} // namespace lftest
