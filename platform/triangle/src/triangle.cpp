// Triangulation engine over CGAL: constrained Delaunay triangulation with
// segment markers, carving from the convex hull, and bounded quality/area
// refinement. All CGAL code of the engine lives in this file.
#include <triangle.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/hilbert_sort.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

namespace {

// Asks for huge pages under the whole 2 MB pages of a large block, so that
// filling it costs a page fault per 2 MB instead of one per 4 KB. Only a
// hint: without huge pages the block works the same.
void adviseHugePages(void* p, size_t bytes)
{
    const uintptr_t HUGE_PAGE = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(HUGE_PAGE - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

// Vertex data: the lowest input index at this position (-1 for new
// vertices) and the output index. Until the output is numbered, out only
// tells whether a mesh face uses the vertex (VERTEX_USED or VERTEX_UNUSED).
struct VertexInfo {
    int input = -1;
    int out = -1;
};
const int VERTEX_USED = -1;
const int VERTEX_UNUSED = -3;

// Face data: the face's output number, or one of the marks below.
const int FACE_INSIDE = -1;  // in the mesh, not numbered yet
const int FACE_OUTSIDE = -2; // outside the mesh (plain triangulation only)
struct FaceInfo {
    int number = FACE_INSIDE;
};

typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
typedef K::Point_2 Point;

// The triangulation of runs that refine, with the mesher's vertex and face
// bases; whether a face is in the mesh is the mesher's domain mark.
typedef CGAL::Delaunay_mesh_vertex_base_2<K> MeshVbb;
typedef CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, K, MeshVbb> MeshVb;
typedef CGAL::Constrained_triangulation_face_base_2<K> MeshFbbb;
typedef CGAL::Delaunay_mesh_face_base_2<K, MeshFbbb> MeshFbb;
typedef CGAL::Triangulation_face_base_with_info_2<FaceInfo, K, MeshFbb> MeshFb;
typedef CGAL::Triangulation_data_structure_2<MeshVb, MeshFb> MeshTds;
typedef CGAL::Constrained_Delaunay_triangulation_2<K, MeshTds, CGAL::Exact_predicates_tag> MeshCdt;
typedef CGAL::Constrained_triangulation_plus_2<MeshCdt> MeshTriBase;

// Thrown when the mesher would insert a point that its cavity cannot take.
struct CavityRefused {};

// The triangulation of refining runs. The mesher inserts each new point by
// joining it to the sides of the cavity it computed for it. A point that
// rounding put outside that cavity, or on the line of one of its sides,
// would leave folded or flat triangles, on which every later step goes
// astray; such an insertion is refused before the triangles change.
class MeshTri : public MeshTriBase {
public:
    template <class EdgeIt, class FaceIt>
    Vertex_handle star_hole(const Point& p, EdgeIt edgeBegin, EdgeIt edgeEnd, FaceIt faceBegin, FaceIt faceEnd)
    {
        if (!starShaped(p, edgeBegin, edgeEnd)) {
            throw CavityRefused();
        }
        return MeshTriBase::star_hole(p, edgeBegin, edgeEnd, faceBegin, faceEnd);
    }

private:
    // Whether each new triangle, from p to a side of the cavity (given as
    // the face beyond it and the index there), turns counter-clockwise, and
    // where the cavity reaches past the convex hull, whether the hull stays
    // convex at p and at its neighbours on it.
    template <class EdgeIt>
    bool starShaped(const Point& p, EdgeIt begin, EdgeIt end) const
    {
        size_t sides = 0;
        Vertex_handle before, after; // p's neighbours on the hull, in hull order
        for (EdgeIt it = begin; it != end; ++it, ++sides) {
            const Face_handle beyond = it->first;
            const int j = it->second;
            const Vertex_handle a = beyond->vertex(ccw(j)), b = beyond->vertex(cw(j));
            const Point& c = beyond->vertex(j)->point();
            if (is_infinite(b)) {
                // The hull runs p, a, c.
                if (after != Vertex_handle() || !convexTurn(p, a->point(), c)) {
                    return false;
                }
                after = a;
            } else if (is_infinite(a)) {
                // The hull runs c, b, p.
                if (before != Vertex_handle() || !convexTurn(c, b->point(), p)) {
                    return false;
                }
                before = b;
            } else if (orientation(b->point(), a->point(), p) != CGAL::LEFT_TURN) {
                return false;
            }
        }
        if ((before == Vertex_handle()) != (after == Vertex_handle())) {
            return false;
        }
        return sides >= 3 && (before == Vertex_handle() || convexTurn(before->point(), p, after->point()));
    }

    // Whether u, v, w turn left at v, or run straight on through v.
    bool convexTurn(const Point& u, const Point& v, const Point& w) const
    {
        const CGAL::Orientation o = orientation(u, v, w);
        return o == CGAL::LEFT_TURN ||
               (o == CGAL::COLLINEAR && CGAL::collinear_are_strictly_ordered_along_line(u, v, w));
    }
};

// The triangulation of runs without refinement: the plain bases, so that
// vertices are as small as can be; whether a face is in the mesh is its
// number's mark.
typedef CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, K> PlainVb;
typedef CGAL::Constrained_triangulation_face_base_2<K> PlainFbb;
typedef CGAL::Triangulation_face_base_with_info_2<FaceInfo, K, PlainFbb> PlainFb;
typedef CGAL::Triangulation_data_structure_2<PlainVb, PlainFb> PlainTds;
typedef CGAL::Constrained_Delaunay_triangulation_2<K, PlainTds, CGAL::Exact_predicates_tag> PlainCdt;
typedef CGAL::Constrained_triangulation_plus_2<PlainCdt> PlainTriBase;

// Takes the pieces of one input segment as one constraint, as CGAL's own
// insertion of a polyline does but from vertices already in place: the
// constraint records of a segment are shared by its pieces instead of made
// for each of them.
class PlainTri : public PlainTriBase {
public:
    Constraint_id insertChain(const std::vector<Vertex_handle>& chain)
    {
        Constraint_id cid = hierarchy.insert_constraint(chain[0], chain[1]);
        insert_subconstraint(chain[0], chain[1]);
        for (size_t k = 1; k + 1 < chain.size(); ++k) {
            hierarchy.append_constraint(cid, chain[k], chain[k + 1]);
            insert_subconstraint(chain[k], chain[k + 1]);
        }
        return cid;
    }
};

// Smallest-angle (squared sine) and area bounds for the CGAL mesher.
template <class Tr>
class QualityCriteria {
public:
    typedef typename Tr::Face_handle Face_handle;
    typedef std::pair<double, double> Quality; // squared sine of smallest angle, area

    explicit QualityCriteria(double sin2Bound = 0.0, double areaBound = 0.0) : m_sin2(sin2Bound), m_area(areaBound) {}

    class Is_bad {
    public:
        Is_bad(double sin2Bound, double areaBound) : m_sin2(sin2Bound), m_area(areaBound) {}

        CGAL::Mesh_2::Face_badness operator()(const Quality& q) const
        {
            if (m_area > 0 && q.second > m_area) {
                return CGAL::Mesh_2::IMPERATIVELY_BAD;
            }
            if (q.first < m_sin2) {
                return CGAL::Mesh_2::BAD;
            }
            return CGAL::Mesh_2::NOT_BAD;
        }

        CGAL::Mesh_2::Face_badness operator()(const Face_handle& fh, Quality& q) const
        {
            q = faceQuality(fh);
            return operator()(q);
        }

    private:
        double m_sin2;
        double m_area;
    };

    Is_bad is_bad_object() const { return Is_bad(m_sin2, m_area); }

    // As quality(), but a smallest angle enclosed by two segments is an
    // input angle that no refinement can widen: it does not count.
    static Quality faceQuality(const Face_handle& fh)
    {
        const Point& pa = fh->vertex(0)->point();
        const Point& pb = fh->vertex(1)->point();
        const Point& pc = fh->vertex(2)->point();
        Quality q = quality(pa, pb, pc);
        const double a = CGAL::squared_distance(pb, pc);
        const double b = CGAL::squared_distance(pc, pa);
        const double c = CGAL::squared_distance(pa, pb);
        const int apex = (a < b) ? ((a < c) ? 0 : 2) : ((b < c) ? 1 : 2);
        if (fh->is_constrained((apex + 1) % 3) && fh->is_constrained((apex + 2) % 3)) {
            q.first = 1.0;
        }
        return q;
    }

    static Quality quality(const Point& pa, const Point& pb, const Point& pc)
    {
        const double cross = (pb.x() - pa.x()) * (pc.y() - pa.y()) - (pb.y() - pa.y()) * (pc.x() - pa.x());
        const double a = CGAL::squared_distance(pb, pc);
        const double b = CGAL::squared_distance(pc, pa);
        const double c = CGAL::squared_distance(pa, pb);
        // The smallest angle is opposite the shortest side: sin^2 = cross^2 / (product of the other two).
        double denom;
        if (a < b) {
            denom = (a < c) ? b * c : a * b;
        } else {
            denom = (b < c) ? a * c : a * b;
        }
        const double sin2 = denom > 0 ? (cross * cross) / denom : 0.0;
        return Quality(sin2, std::fabs(cross) * 0.5);
    }

private:
    double m_sin2;
    double m_area;
};

typedef QualityCriteria<MeshTri> Criteria;
typedef CGAL::Delaunay_mesher_2<MeshTri, Criteria> Mesher;

struct Switches {
    bool poly = false;
    bool jettison = false;
    bool zeroBased = false;
    bool edges = false;
    bool noBoundarySteiner = false;
    double minAngle = 0.0; // degrees, 0 = no angle bound
    double maxArea = 0.0;  // 0 = no area bound
    long maxSteiner = -1;  // most vertices refinement may add; -1 = no cap
    bool valid = true;
};

bool parseNumber(const char* s, size_t* pos, double* value)
{
    size_t start = *pos;
    size_t i = start;
    while (s[i] != '\0' && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == 'e' || s[i] == 'E' ||
                            ((s[i] == '-' || s[i] == '+') && i > start && (s[i - 1] == 'e' || s[i - 1] == 'E')))) {
        // 'e' belongs to the number only when a digit follows it.
        if ((s[i] == 'e' || s[i] == 'E')) {
            const char n = s[i + 1];
            const char n2 = (n == '-' || n == '+') ? s[i + 2] : n;
            if (!(n2 >= '0' && n2 <= '9') || i == start) {
                break;
            }
        }
        ++i;
    }
    if (i == start) {
        return false;
    }
    std::string text(s + start, i - start);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite(v)) {
        *pos = i;
        return false;
    }
    *value = v;
    *pos = i;
    return true;
}

Switches parseSwitches(const char* s)
{
    Switches sw;
    if (s == nullptr) {
        return sw;
    }
    size_t i = 0;
    while (s[i] != '\0') {
        const char c = s[i++];
        switch (c) {
        case '-':
        case 'Q':
        case 'V': break;
        case 'p': sw.poly = true; break;
        case 'j': sw.jettison = true; break;
        case 'z': sw.zeroBased = true; break;
        case 'e': sw.edges = true; break;
        case 'Y': sw.noBoundarySteiner = true; break;
        case 'q': {
            double v = 20.0;
            if ((s[i] >= '0' && s[i] <= '9') || s[i] == '.') {
                if (!parseNumber(s, &i, &v) || v < 0) {
                    sw.valid = false;
                }
            }
            sw.minAngle = v;
            break;
        }
        case 'a': {
            double v = 0.0;
            if (!parseNumber(s, &i, &v) || !(v > 0)) {
                sw.valid = false;
            }
            sw.maxArea = v;
            break;
        }
        case 'S': {
            long v = 0;
            while (s[i] >= '0' && s[i] <= '9') {
                v = std::min(v * 10 + (s[i++] - '0'), 1000000000L);
            }
            sw.maxSteiner = v;
            break;
        }
        default: sw.valid = false; break;
        }
    }
    return sw;
}

// A mesh built from one input record, and its copy into output arrays.
class EngineBase {
public:
    virtual ~EngineBase() = default;
    // Builds the mesh; the input record is read only during this call.
    virtual int run(const triangleio_t& in) = 0;
    virtual int copy(triangleio_t* out, bool wantEdges, bool wantNeighbors) = 0;
};

template <class Tri>
class Engine : public EngineBase {
public:
    typedef typename Tri::Vertex_handle Vertex_handle;
    typedef typename Tri::Face_handle Face_handle;
    // Whether this is the triangulation of refining runs.
    static constexpr bool REFINES = std::is_same<Tri, MeshTri>::value;

    explicit Engine(const Switches& sw) : m_sw(sw) {}

    int run(const triangleio_t& in) override
    {
        m_in = &in;
        const int rc = build();
        m_in = nullptr;
        return rc;
    }

private:
    int build()
    {
        int rc = checkInput();
        if (rc != TRI_OK) {
            return rc;
        }
        rc = insertPoints();
        if (rc != TRI_OK) {
            return rc;
        }
        rc = insertConstraints();
        if (rc != TRI_OK) {
            return rc;
        }
        markDomain();
        if (m_sw.minAngle > 0 || m_sw.maxArea > 0) {
            rc = refine();
            if (rc != TRI_OK) {
                return rc;
            }
            // New faces carry no number yet.
            for (auto f = m_tri.all_faces_begin(); f != m_tri.all_faces_end(); ++f) {
                f->info().number = FACE_INSIDE;
            }
        }
        numberOutput();
        return TRI_OK;
    }

public:
    int copy(triangleio_t* out, bool wantEdges, bool wantNeighbors) override;

private:
    struct ConstraintInfo {
        int order;
        int marker;
    };

    int checkInput() const
    {
        const int n = m_in->numberofpoints;
        if (n < 3 || m_in->pointlist == nullptr) {
            return TRI_INPUT;
        }
        for (long i = 0; i < 2L * n; ++i) {
            if (!std::isfinite(m_in->pointlist[i])) {
                return TRI_INPUT;
            }
        }
        if (m_in->numberofholes > 0 || m_in->numberofregions > 0) {
            return TRI_UNSUPPORTED;
        }
        if (m_sw.poly) {
            if (m_in->numberofsegments < 0 || (m_in->numberofsegments > 0 && m_in->segmentlist == nullptr)) {
                return TRI_INPUT;
            }
            const int base = m_sw.zeroBased ? 0 : 1;
            for (long i = 0; i < 2L * m_in->numberofsegments; ++i) {
                const long idx = static_cast<long>(m_in->segmentlist[i]) - base;
                if (idx < 0 || idx >= n) {
                    return TRI_INPUT;
                }
            }
        }
        return TRI_OK;
    }

    int insertPoints()
    {
        const int n = m_in->numberofpoints;
        typedef std::pair<Point, int> Entry;
        std::vector<Entry> entries;
        entries.reserve(n);
        adviseHugePages(entries.data(), n * sizeof(Entry));
        for (int i = 0; i < n; ++i) {
            entries.emplace_back(Point(m_in->pointlist[2 * i], m_in->pointlist[2 * i + 1]), i);
        }
        typedef CGAL::Spatial_sort_traits_adapter_2<K, CGAL::First_of_pair_property_map<Entry>> SortTraits;
        CGAL::spatial_sort(entries.begin(), entries.end(), SortTraits());

        m_inputCount = n;
        m_vertex.reserve(n);
        adviseHugePages(m_vertex.data(), n * sizeof(Vertex_handle));
        m_vertex.assign(n, Vertex_handle());
        Face_handle hint;
        for (const Entry& e : entries) {
            const int i = e.second;
            Vertex_handle v = m_tri.insert(e.first, hint);
            if (v->info().input < 0 || i < v->info().input) {
                v->info().input = i;
            }
            m_vertex[i] = v;
            hint = v->face();
        }
        if (m_tri.dimension() < 2) {
            return TRI_INPUT;
        }
        return TRI_OK;
    }

    void addConstraint(Vertex_handle a, Vertex_handle b, int order, int marker)
    {
        if (a == b) {
            return;
        }
        typename Tri::Constraint_id cid = m_tri.insert_constraint(a, b);
        if (cid.vl_ptr() != nullptr) {
            m_constraints.emplace(static_cast<const void*>(cid.vl_ptr()), ConstraintInfo{order, marker});
        }
    }

    // The chain's pieces as one constraint; a chain whose ends are one
    // vertex makes none.
    void addChain(const std::vector<Vertex_handle>& chain, int order, int marker)
    {
        if constexpr (!REFINES) {
            if (chain.size() < 2 || chain.front() == chain.back()) {
                return;
            }
            typename Tri::Constraint_id cid = m_tri.insertChain(chain);
            if (cid.vl_ptr() != nullptr) {
                m_constraints.emplace(static_cast<const void*>(cid.vl_ptr()), ConstraintInfo{order, marker});
            }
        }
    }

    // The vertices from a to b that lie exactly on the segment ab, in order.
    std::vector<Vertex_handle> vertexChain(Vertex_handle a, Vertex_handle b)
    {
        std::vector<Vertex_handle> chain{a};
        if (a == b) {
            return chain;
        }
        if (!m_tri.is_edge(a, b)) {
            const Point& pa = a->point();
            const Point& pb = b->point();
            std::vector<Vertex_handle> inner;
            typename Tri::Line_face_circulator lfc = m_tri.line_walk(pa, pb, a->face()), done(lfc);
            const size_t cap = 2 * m_tri.number_of_faces() + 8;
            size_t visited = 0;
            if (lfc != nullptr) {
                do {
                    bool reachedB = false;
                    if (!m_tri.is_infinite(lfc)) {
                        for (int k = 0; k < 3; ++k) {
                            Vertex_handle v = lfc->vertex(k);
                            reachedB = reachedB || v == b;
                            if (v != a && v != b && CGAL::collinear(pa, pb, v->point()) &&
                                CGAL::collinear_are_strictly_ordered_along_line(pa, v->point(), pb)) {
                                inner.push_back(v);
                            }
                        }
                    }
                    if (reachedB) {
                        break;
                    }
                } while (++lfc != done && ++visited < cap);
            }
            std::sort(inner.begin(), inner.end(), [&pa](Vertex_handle u, Vertex_handle w) {
                return CGAL::compare_distance_to_point(pa, u->point(), w->point()) == CGAL::SMALLER;
            });
            inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
            chain.insert(chain.end(), inner.begin(), inner.end());
        }
        chain.push_back(b);
        return chain;
    }

    // Whether segments ab and cd cross at one point inside both (exact
    // predicates); touching, shared ends and overlaps do not count.
    static bool properlyCross(const Point& a, const Point& b, const Point& c, const Point& d)
    {
        const CGAL::Orientation abc = CGAL::orientation(a, b, c);
        const CGAL::Orientation abd = CGAL::orientation(a, b, d);
        if (abc == CGAL::COLLINEAR || abd == CGAL::COLLINEAR || abc == abd) {
            return false;
        }
        const CGAL::Orientation cda = CGAL::orientation(c, d, a);
        const CGAL::Orientation cdb = CGAL::orientation(c, d, b);
        return cda != CGAL::COLLINEAR && cdb != CGAL::COLLINEAR && cda != cdb;
    }

    // The crossing point of two properly crossing segments, from their ends.
    static Point crossingPoint(const Point& a, const Point& b, const Point& c, const Point& d)
    {
        const long double ux = static_cast<long double>(b.x()) - a.x(), uy = static_cast<long double>(b.y()) - a.y();
        const long double vx = static_cast<long double>(d.x()) - c.x(), vy = static_cast<long double>(d.y()) - c.y();
        const long double wx = static_cast<long double>(c.x()) - a.x(), wy = static_cast<long double>(c.y()) - a.y();
        const long double t = (wx * vy - wy * vx) / (ux * vy - uy * vx);
        return Point(static_cast<double>(a.x() + t * ux), static_cast<double>(a.y() + t * uy));
    }

    typedef std::vector<std::pair<Vertex_handle, Vertex_handle>> SegmentEnds;
    typedef std::pair<long long, int> CellEntry; // cell key, segment

    // The cells of a grid about as large as a typical segment that each
    // segment passes, or lies next to, as (cell, segment) entries sorted by
    // cell: only segments sharing a cell can cross. None for fewer than two
    // segments or a grid of no size.
    static std::vector<CellEntry> bucketSegments(const SegmentEnds& ends)
    {
        const size_t count = ends.size();
        std::vector<CellEntry> entries;
        if (count < 2) {
            return entries;
        }
        double xMin = std::numeric_limits<double>::max(), yMin = xMin;
        double xMax = -xMin, yMax = -xMin;
        std::vector<double> lengths;
        lengths.reserve(count);
        for (const auto& e : ends) {
            const Point& a = e.first->point();
            const Point& b = e.second->point();
            xMin = std::min({xMin, a.x(), b.x()});
            xMax = std::max({xMax, a.x(), b.x()});
            yMin = std::min({yMin, a.y(), b.y()});
            yMax = std::max({yMax, a.y(), b.y()});
            lengths.push_back(std::hypot(b.x() - a.x(), b.y() - a.y()));
        }
        std::nth_element(lengths.begin(), lengths.begin() + count / 2, lengths.end());
        // At most about 4096 cells a side, and at least the typical length.
        const double span = std::max(xMax - xMin, yMax - yMin);
        double cell = std::max(lengths[count / 2], span / 4096.0);
        if (!(cell > 0) || !std::isfinite(cell)) {
            return entries;
        }
        entries.reserve(4 * count);
        const long long side = static_cast<long long>(span / cell) + 3;
        auto cellOf = [&](double x, double y) {
            return std::make_pair(static_cast<long long>((x - xMin) / cell), static_cast<long long>((y - yMin) / cell));
        };
        std::vector<long long> keys;
        for (size_t i = 0; i < count; ++i) {
            const Point& a = ends[i].first->point();
            const Point& b = ends[i].second->point();
            keys.clear();
            // Samples half a cell apart: every cell the segment passes lies
            // next to the cell of one of them.
            const long long steps = static_cast<long long>(std::ceil(2.0 * lengths[i] / cell)) + 1;
            for (long long k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / static_cast<double>(steps);
                const auto c = cellOf(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
                for (long long dx = -1; dx <= 1; ++dx) {
                    for (long long dy = -1; dy <= 1; ++dy) {
                        keys.push_back((c.first + dx + 1) * side + (c.second + dy + 1));
                    }
                }
            }
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            for (long long key : keys) {
                entries.emplace_back(key, static_cast<int>(i));
            }
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // The pairs of segments that share a cell and cross properly (not at a
    // common end), each once, in increasing order.
    static std::vector<std::pair<int, int>> crossingPairs(const SegmentEnds& ends,
                                                          const std::vector<CellEntry>& entries)
    {
        std::vector<std::pair<int, int>> pairs;
        for (size_t lo = 0; lo < entries.size();) {
            size_t hi = lo;
            while (hi < entries.size() && entries[hi].first == entries[lo].first) {
                ++hi;
            }
            for (size_t p = lo; p < hi; ++p) {
                for (size_t q = p + 1; q < hi; ++q) {
                    const int i = entries[p].second, j = entries[q].second;
                    const auto& e = ends[i];
                    const auto& f = ends[j];
                    if (e.first == f.first || e.first == f.second || e.second == f.first || e.second == f.second) {
                        continue;
                    }
                    if (properlyCross(e.first->point(), e.second->point(), f.first->point(), f.second->point())) {
                        pairs.emplace_back(i, j);
                    }
                }
            }
            lo = hi;
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        return pairs;
    }

    // Inserts a vertex at the crossing point of each pair and returns, per
    // segment, the crossing vertices on it. Without refinement the crossing
    // points go in along a Hilbert curve, so that each point location walks
    // from a near neighbour rather than across the whole triangulation from
    // the last crossing of the previous segment; a refining run keeps the
    // segments' order, on which its refinement builds.
    std::vector<std::vector<Vertex_handle>> insertCrossingPoints(const SegmentEnds& ends,
                                                                 const std::vector<std::pair<int, int>>& pairs)
    {
        std::vector<std::vector<Vertex_handle>> result(ends.size());
        typedef std::pair<Point, std::uint32_t> Crossing; // point, pair
        std::vector<Crossing> crossings;
        crossings.reserve(pairs.size());
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto& e = ends[pairs[k].first];
            const auto& f = ends[pairs[k].second];
            const Point x = crossingPoint(e.first->point(), e.second->point(), f.first->point(), f.second->point());
            if (finitePoint(x)) {
                crossings.emplace_back(x, static_cast<std::uint32_t>(k));
            }
        }
        typedef CGAL::Spatial_sort_traits_adapter_2<K, CGAL::First_of_pair_property_map<Crossing>> SortTraits;
        if constexpr (!REFINES) {
            CGAL::hilbert_sort(crossings.begin(), crossings.end(), SortTraits());
        }
        Face_handle hint;
        for (const Crossing& c : crossings) {
            const auto& pr = pairs[c.second];
            Vertex_handle v = m_tri.insert(c.first, hint);
            hint = v->face();
            result[pr.first].push_back(v);
            result[pr.second].push_back(v);
        }
        return result;
    }

    // Inserts a vertex at every point where two segments cross and returns,
    // per segment, the crossing vertices on it: the segments bucketed by
    // grid cells, the pairs of each cell that cross, their crossing points.
    std::vector<std::vector<Vertex_handle>> insertCrossings(const SegmentEnds& ends)
    {
        return insertCrossingPoints(ends, crossingPairs(ends, bucketSegments(ends)));
    }

    int insertConstraints()
    {
        if (m_sw.poly) {
            const int base = m_sw.zeroBased ? 0 : 1;
            // Input vertices on a segment are found before any segment is
            // inserted: a crossing point is rounded, and the rest of a
            // segment after it may no longer pass exactly through them.
            const int count = m_in->numberofsegments;
            std::vector<std::pair<Vertex_handle, Vertex_handle>> ends(count);
            for (int i = 0; i < count; ++i) {
                ends[i] = {m_vertex[m_in->segmentlist[2 * i] - base], m_vertex[m_in->segmentlist[2 * i + 1] - base]};
            }
            // Crossing points go in first, each computed from the two input
            // segments: placed while the segments go in, a crossing would be
            // computed from pieces already cut at rounded crossings, and where
            // it then falls outside the crossed edge's two triangles the
            // triangulation moves it to the nearer end of that edge, which can
            // lie far off both segments.
            std::vector<std::vector<Vertex_handle>> crossings = insertCrossings(ends);
            std::vector<std::vector<Vertex_handle>> chains(count);
            for (int i = 0; i < count; ++i) {
                chains[i] = vertexChain(ends[i].first, ends[i].second);
                if (!crossings[i].empty() && chains[i].size() >= 2) {
                    std::vector<Vertex_handle> inner(chains[i].begin() + 1, chains[i].end() - 1);
                    inner.insert(inner.end(), crossings[i].begin(), crossings[i].end());
                    const Point& pa = ends[i].first->point();
                    std::sort(inner.begin(), inner.end(), [&pa](Vertex_handle u, Vertex_handle w) {
                        return CGAL::compare_distance_to_point(pa, u->point(), w->point()) == CGAL::SMALLER;
                    });
                    inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
                    inner.erase(
                        std::remove_if(inner.begin(), inner.end(),
                                       [&](Vertex_handle v) { return v == ends[i].first || v == ends[i].second; }),
                        inner.end());
                    std::vector<Vertex_handle> chain{ends[i].first};
                    chain.insert(chain.end(), inner.begin(), inner.end());
                    chain.push_back(ends[i].second);
                    chains[i] = chain;
                }
            }
            std::vector<std::vector<Vertex_handle>>().swap(crossings);
            for (int i = 0; i < m_in->numberofsegments; ++i) {
                const int marker = m_in->segmentmarkerlist != nullptr ? m_in->segmentmarkerlist[i] : 0;
                if constexpr (REFINES) {
                    for (size_t k = 0; k + 1 < chains[i].size(); ++k) {
                        addConstraint(chains[i][k], chains[i][k + 1], i, marker);
                    }
                } else {
                    addChain(chains[i], i, marker);
                }
            }
            std::vector<std::vector<Vertex_handle>>().swap(chains);
        } else {
            // Without a segment graph the convex hull bounds the mesh, with marker 1.
            std::vector<std::pair<Vertex_handle, Vertex_handle>> hull;
            typename Tri::Face_circulator fc = m_tri.incident_faces(m_tri.infinite_vertex()), done(fc);
            do {
                const int i = fc->index(m_tri.infinite_vertex());
                hull.emplace_back(fc->vertex(Tri::cw(i)), fc->vertex(Tri::ccw(i)));
            } while (++fc != done);
            int k = 0;
            for (const auto& e : hull) {
                addConstraint(e.first, e.second, INT_MAX / 2 + k++, 1);
            }
        }
        return TRI_OK;
    }

    bool inDomain(Face_handle f) const
    {
        if constexpr (REFINES) {
            return f->is_in_domain();
        } else {
            return f->info().number != FACE_OUTSIDE;
        }
    }

    void setInDomain(Face_handle f, bool in)
    {
        if constexpr (REFINES) {
            f->set_in_domain(in);
        } else {
            f->info().number = in ? FACE_INSIDE : FACE_OUTSIDE;
        }
    }

    // Faces reachable from the infinite face without crossing a constraint
    // are outside the mesh; so are all infinite faces, as no constraint
    // separates them. Faces of the plain triangulation start inside.
    void markDomain()
    {
        if constexpr (REFINES) {
            for (auto f = m_tri.all_faces_begin(); f != m_tri.all_faces_end(); ++f) {
                f->set_in_domain(true);
            }
        }
        std::vector<Face_handle> stack;
        Face_handle inf = m_tri.infinite_face();
        setInDomain(inf, false);
        stack.push_back(inf);
        while (!stack.empty()) {
            Face_handle f = stack.back();
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                Face_handle nb = f->neighbor(i);
                if (!f->is_constrained(i) && inDomain(nb)) {
                    setInDomain(nb, false);
                    stack.push_back(nb);
                }
            }
        }
    }

    double domainArea() const
    {
        double area = 0.0;
        for (auto f = m_tri.finite_faces_begin(); f != m_tri.finite_faces_end(); ++f) {
            if (inDomain(f)) {
                area += std::fabs(CGAL::area(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point()));
            }
        }
        return area;
    }

    // Refinement is known to end for minimum angles up to about 20.7 degrees
    // (squared sine 1/8); the bound there only guards against numerical
    // trouble. Above it refinement may go on for ever, so the bound is tight.
    size_t stepLimit() const
    {
        const bool guaranteed = sin2Bound(m_sw.minAngle) <= 0.125;
        double limit = guaranteed ? 2.0e6 + 50.0 * m_inputCount : 10000.0 + 20.0 * m_inputCount;
        if (m_sw.maxArea > 0) {
            limit += 8.0 * domainArea() / m_sw.maxArea;
        }
        return static_cast<size_t>(std::min(limit, 1.0e8));
    }

    static double sin2Bound(double degrees)
    {
        if (degrees <= 0) {
            return 0.0;
        }
        const double s = std::sin(degrees * M_PI / 180.0);
        return s * s;
    }

    int refine()
    {
        if constexpr (!REFINES) {
            return TRI_OK;
        } else {
            return refineMesh();
        }
    }

    int refineMesh()
    {
        const size_t limit = stepLimit();
        if (domainArea() <= 0) {
            return TRI_OK;
        }
        if (m_sw.noBoundarySteiner) {
            return refineInside(limit);
        }
        if (constraintsAlongEachOther()) {
            return TRI_FAILURE;
        }
        Mesher mesher(m_tri, Criteria(sin2Bound(m_sw.minAngle), m_sw.maxArea));
        mesher.init(true);
        const size_t start = m_tri.number_of_vertices();
        size_t steps = 0;
        try {
            while (!mesher.is_refinement_done()) {
                if (steps++ >= limit) {
                    return TRI_FAILURE;
                }
                mesher.step_by_step_refine_mesh();
                if (overSteinerCap(m_tri.number_of_vertices() - start)) {
                    return TRI_FAILURE;
                }
            }
        } catch (const CavityRefused&) {
            // Refinement came down to the rounding of the coordinates.
            return TRI_FAILURE;
        }
        return TRI_OK;
    }

    // Whether w lies off the line through a and b by no more than the
    // distance refinement can resolve at these coordinates (a few hundred
    // units of their rounding); with inside, also strictly between a and b.
    static bool nearLine(const Point& a, const Point& b, const Point& w, bool inside)
    {
        typedef long double Real;
        const Real dx = Real(b.x()) - a.x(), dy = Real(b.y()) - a.y();
        const Real wx = Real(w.x()) - a.x(), wy = Real(w.y()) - a.y();
        const Real len2 = dx * dx + dy * dy;
        const Real t = wx * dx + wy * dy;
        if (inside && !(t > 0 && t < len2)) {
            return false;
        }
        const double size = std::max({std::fabs(a.x()), std::fabs(a.y()), std::fabs(b.x()), std::fabs(b.y()),
                                      std::fabs(w.x()), std::fabs(w.y())});
        const Real tolerance = 256 * Real(std::numeric_limits<double>::epsilon()) * size;
        const Real off = wx * dy - wy * dx;
        return off * off <= tolerance * tolerance * len2;
    }

    // Whether two constraints run along each other within the rounding of
    // their coordinates: an end of one lies on the other's interior to that
    // rounding, and the constraint from it goes along the other's line. The
    // mesher would split both down to the rounding, which it cannot. Such an
    // end is the apex of a face at the other constraint.
    bool constraintsAlongEachOther() const
    {
        for (auto e = m_tri.finite_edges_begin(); e != m_tri.finite_edges_end(); ++e) {
            const Face_handle f = e->first;
            const int i = e->second;
            if (!f->is_constrained(i)) {
                continue;
            }
            const Vertex_handle a = f->vertex(Tri::ccw(i)), b = f->vertex(Tri::cw(i));
            const Face_handle g = f->neighbor(i);
            for (const Vertex_handle w : {f->vertex(i), g->vertex(m_tri.mirror_index(f, i))}) {
                if (m_tri.is_infinite(w) || !nearLine(a->point(), b->point(), w->point(), true)) {
                    continue;
                }
                typename Tri::Edge_circulator c = m_tri.incident_edges(w), done(c);
                do {
                    if (m_tri.is_infinite(*c) || !c->first->is_constrained(c->second)) {
                        continue;
                    }
                    const Vertex_handle x = c->first->vertex(Tri::ccw(c->second)) == w
                                                ? c->first->vertex(Tri::cw(c->second))
                                                : c->first->vertex(Tri::ccw(c->second));
                    if (x == a || x == b || nearLine(a->point(), b->point(), x->point(), false)) {
                        return true;
                    }
                } while (++c != done);
            }
        }
        return false;
    }

    // Whether added vertices exceed the cap of the S switch.
    bool overSteinerCap(size_t added) const
    {
        return m_sw.maxSteiner >= 0 && added > static_cast<size_t>(m_sw.maxSteiner);
    }

    bool isBad(Face_handle f, double sin2) const
    {
        const Criteria::Quality q = Criteria::faceQuality(f);
        return (m_sw.maxArea > 0 && q.second > m_sw.maxArea) || q.first < sin2;
    }

    static bool finitePoint(const Point& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

    // Refinement that never splits a segment: circumcentres that stay in the
    // bad face or its unconstrained neighbour, centroids otherwise.
    int refineInside(size_t limit)
    {
        const double sin2 = sin2Bound(m_sw.minAngle);
        size_t steps = 0;
        for (;;) {
            std::vector<std::array<Vertex_handle, 3>> bad;
            for (auto f = m_tri.finite_faces_begin(); f != m_tri.finite_faces_end(); ++f) {
                if (inDomain(f) && isBad(f, sin2)) {
                    bad.push_back({f->vertex(0), f->vertex(1), f->vertex(2)});
                }
            }
            if (bad.empty()) {
                return TRI_OK;
            }
            for (const auto& t : bad) {
                Face_handle f;
                if (!m_tri.is_face(t[0], t[1], t[2], f) || !isBad(f, sin2)) {
                    continue;
                }
                if (steps++ >= limit || overSteinerCap(steps)) {
                    return TRI_FAILURE;
                }
                if (!insertInside(f)) {
                    return TRI_FAILURE;
                }
            }
        }
    }

    bool insertInside(Face_handle f)
    {
        const Point& a = f->vertex(0)->point();
        const Point& b = f->vertex(1)->point();
        const Point& c = f->vertex(2)->point();
        typename Tri::Locate_type lt;
        int li = 0;
        Point p = CGAL::circumcenter(a, b, c);
        Face_handle g;
        bool ok = false;
        if (finitePoint(p)) {
            g = m_tri.locate(p, lt, li, f);
            if (lt == Tri::FACE && inDomain(g)) {
                if (g == f) {
                    ok = true;
                } else {
                    for (int i = 0; i < 3; ++i) {
                        if (f->neighbor(i) == g && !f->is_constrained(i)) {
                            ok = true;
                        }
                    }
                }
            }
        }
        if (!ok) {
            p = CGAL::centroid(a, b, c);
            g = m_tri.locate(p, lt, li, f);
            if (lt != Tri::FACE || !inDomain(g)) {
                return false;
            }
        }
        Vertex_handle v = m_tri.insert(p, lt, g, li);
        typename Tri::Face_circulator fc = m_tri.incident_faces(v), done(fc);
        do {
            setInDomain(fc, true);
        } while (++fc != done);
        return true;
    }

    int markerOf(Vertex_handle a, Vertex_handle b)
    {
        if (!m_tri.is_subconstraint(a, b)) {
            return 0;
        }
        int bestOrder = INT_MAX;
        int marker = 0;
        for (auto it = m_tri.contexts_begin(a, b); it != m_tri.contexts_end(a, b); ++it) {
            auto found = m_constraints.find(static_cast<const void*>(it->id().vl_ptr()));
            if (found == m_constraints.end()) {
                continue;
            }
            // A later segment on the same place only replaces a zero marker.
            if (found->second.marker != 0 && found->second.order < bestOrder) {
                bestOrder = found->second.order;
                marker = found->second.marker;
            }
        }
        return marker;
    }

    bool outside(Face_handle f) const
    {
        if constexpr (REFINES) {
            return m_tri.is_infinite(f) || !f->is_in_domain();
        } else {
            return f->info().number == FACE_OUTSIDE;
        }
    }

    // Numbers the faces of the mesh and the output vertices, and counts
    // segments and edges.
    void numberOutput()
    {
        // Faces are numbered in iteration order, so a neighbour that has no
        // number yet comes later and the edge is listed with this face.
        m_faceCount = 0;
        m_segmentCount = 0;
        m_edgeCount = 0;
        for (auto f = m_tri.finite_faces_begin(); f != m_tri.finite_faces_end(); ++f) {
            if (!inDomain(f)) {
                continue;
            }
            f->info().number = m_faceCount++;
            // Only segments are counted unless edges are asked for, which
            // spares a look at the neighbours of most faces.
            for (int i = 0; i < 3; ++i) {
                if (!m_sw.edges && !f->is_constrained(i)) {
                    continue;
                }
                Face_handle nb = f->neighbor(i);
                if (outside(nb) || nb->info().number < 0) {
                    ++m_edgeCount;
                    if (f->is_constrained(i)) {
                        ++m_segmentCount;
                    }
                }
            }
        }
        // A vertex is used when one of its faces is in the mesh.
        for (auto v = m_tri.finite_vertices_begin(); v != m_tri.finite_vertices_end(); ++v) {
            bool used = !outside(v->face());
            if (!used) {
                typename Tri::Face_circulator fc = m_tri.incident_faces(v), done(fc);
                do {
                    used = !outside(fc);
                } while (!used && ++fc != done);
            }
            v->info().out = used ? VERTEX_USED : VERTEX_UNUSED;
        }
        // Input vertices first, in input order, then new vertices.
        const int n = m_inputCount;
        int next = 0;
        if (m_sw.jettison) {
            for (int i = 0; i < n; ++i) {
                Vertex_handle v = m_vertex[i];
                if (v->info().input == i && v->info().out == VERTEX_USED) {
                    v->info().out = next++;
                }
            }
        } else {
            for (int i = 0; i < n; ++i) {
                if (m_vertex[i]->info().input == i) {
                    m_vertex[i]->info().out = i;
                }
            }
            next = n;
        }
        m_newVertices.clear();
        for (auto v = m_tri.finite_vertices_begin(); v != m_tri.finite_vertices_end(); ++v) {
            if (v->info().input < 0 && (v->info().out == VERTEX_USED || !m_sw.jettison)) {
                v->info().out = next++;
                m_newVertices.push_back(v);
            }
        }
        m_pointCount = next;
    }

    // An edge is listed with the lower-numbered of its two mesh faces.
    bool listedHere(Face_handle f, int i) const
    {
        Face_handle nb = f->neighbor(i);
        return outside(nb) || f->info().number < nb->info().number;
    }

    Switches m_sw;
    const triangleio_t* m_in = nullptr;
    int m_inputCount = 0;
    int m_faceCount = 0;
    int m_pointCount = 0;
    long m_segmentCount = 0;
    long m_edgeCount = 0;
    std::vector<Vertex_handle> m_newVertices;
    Tri m_tri;
    std::vector<Vertex_handle> m_vertex;
    std::unordered_map<const void*, ConstraintInfo> m_constraints;
};

template <typename T>
T* allocate(long count, bool* ok)
{
    if (count <= 0) {
        return nullptr;
    }
    T* p = static_cast<T*>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
    if (p == nullptr) {
        *ok = false;
    } else {
        adviseHugePages(p, static_cast<size_t>(count) * sizeof(T));
    }
    return p;
}

template <class Tri>
int Engine<Tri>::copy(triangleio_t* out, bool wantEdges, bool wantNeighbors)
{
    std::memset(out, 0, sizeof(triangleio_t));
    const int base = m_sw.zeroBased ? 0 : 1;
    bool ok = true;
    double* points = allocate<double>(2L * m_pointCount, &ok);
    int* triangles = allocate<int>(3L * m_faceCount, &ok);
    int* neighbors = wantNeighbors ? allocate<int>(3L * m_faceCount, &ok) : nullptr;
    int* segments = allocate<int>(2 * m_segmentCount, &ok);
    int* segmentMarkers = allocate<int>(m_segmentCount, &ok);
    const bool edges = wantEdges && m_sw.edges;
    int* edgeList = edges ? allocate<int>(2 * m_edgeCount, &ok) : nullptr;
    int* edgeMarkers = edges ? allocate<int>(m_edgeCount, &ok) : nullptr;
    // Whatever was allocated is handed out, also on failure; the caller
    // releases it like a full result.
    out->pointlist = points;
    out->trianglelist = triangles;
    out->neighborlist = neighbors;
    out->segmentlist = segments;
    out->segmentmarkerlist = segmentMarkers;
    out->edgelist = edgeList;
    out->edgemarkerlist = edgeMarkers;
    if (!ok) {
        return TRI_MEMORY;
    }

    for (int i = 0; i < m_inputCount; ++i) {
        Vertex_handle v = m_vertex[i];
        const int o = m_sw.jettison ? (v->info().input == i && v->info().out >= 0 ? v->info().out : -1) : i;
        if (o >= 0) {
            points[2 * o] = v->point().x();
            points[2 * o + 1] = v->point().y();
        }
    }
    for (Vertex_handle v : m_newVertices) {
        points[2 * v->info().out] = v->point().x();
        points[2 * v->info().out + 1] = v->point().y();
    }
    out->numberofpoints = m_pointCount;

    long t = 0, s = 0, e = 0;
    for (auto f = m_tri.finite_faces_begin(); f != m_tri.finite_faces_end(); ++f) {
        if (!inDomain(f)) {
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            triangles[3 * t + i] = f->vertex(i)->info().out + base;
            if (neighbors != nullptr) {
                Face_handle nb = f->neighbor(i);
                neighbors[3 * t + i] = outside(nb) ? -1 : nb->info().number + base;
            }
        }
        ++t;
        for (int i = 0; i < 3; ++i) {
            const bool constrained = f->is_constrained(i);
            if ((!constrained && !edges) || !listedHere(f, i)) {
                continue;
            }
            const bool boundary = outside(f->neighbor(i));
            Vertex_handle a = f->vertex(Tri::ccw(i));
            Vertex_handle b = f->vertex(Tri::cw(i));
            const int ia = a->info().out + base;
            const int ib = b->info().out + base;
            int marker = 0;
            if (constrained) {
                marker = markerOf(a, b);
                if (boundary && marker == 0) {
                    marker = 1;
                }
                segments[2 * s] = ia;
                segments[2 * s + 1] = ib;
                segmentMarkers[s] = marker;
                ++s;
            } else if (boundary) {
                marker = 1;
            }
            if (edges) {
                edgeList[2 * e] = ia;
                edgeList[2 * e + 1] = ib;
                edgeMarkers[e] = marker;
                ++e;
            }
        }
    }
    out->numberoftriangles = m_faceCount;
    out->numberofcorners = 3;
    out->numberofsegments = static_cast<int>(m_segmentCount);
    if (edges) {
        out->numberofedges = static_cast<int>(m_edgeCount);
    }
    return TRI_OK;
}

} // namespace

struct triangle_context {
    std::string options;
    Switches switches;
    std::unique_ptr<EngineBase> mesh;
};

extern "C" {

triangle_context* triangle_context_create(void) { return new (std::nothrow) triangle_context(); }

void triangle_context_destroy(triangle_context* ctx) { delete ctx; }

int triangle_context_options(triangle_context* ctx, const char* options)
{
    if (ctx == nullptr || options == nullptr) {
        return TRI_NULL;
    }
    try {
        ctx->options = options;
        ctx->switches = parseSwitches(options);
    } catch (const std::bad_alloc&) {
        return TRI_MEMORY;
    }
    return ctx->switches.valid ? TRI_OK : TRI_OPTIONS;
}

int triangle_mesh_create(triangle_context* ctx, triangleio_t* in)
{
    if (ctx == nullptr || in == nullptr) {
        return TRI_NULL;
    }
    ctx->mesh.reset();
    if (!ctx->switches.valid) {
        return TRI_OPTIONS;
    }
    try {
        // Runs that refine need the mesher's bases; the others take the
        // plain, smaller ones.
        const Switches& sw = ctx->switches;
        std::unique_ptr<EngineBase> engine;
        if (sw.minAngle > 0 || sw.maxArea > 0) {
            engine.reset(new Engine<MeshTri>(sw));
        } else {
            engine.reset(new Engine<PlainTri>(sw));
        }
        const int rc = engine->run(*in);
        if (rc != TRI_OK) {
            return rc;
        }
        ctx->mesh = std::move(engine);
        return TRI_OK;
    } catch (const std::bad_alloc&) {
        return TRI_MEMORY;
    } catch (...) {
        return TRI_FAILURE;
    }
}

int triangle_mesh_copy(triangle_context* ctx, triangleio_t* out, int edges, int neighbors)
{
    if (ctx == nullptr || out == nullptr || !ctx->mesh) {
        return TRI_NULL;
    }
    try {
        return ctx->mesh->copy(out, edges != 0, neighbors != 0);
    } catch (const std::bad_alloc&) {
        return TRI_MEMORY;
    } catch (...) {
        return TRI_FAILURE;
    }
}

void triangle_free(void* memptr) { std::free(memptr); }

} // extern "C"
