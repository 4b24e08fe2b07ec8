/*
 * Thins a TIN by greedy insertion: it triangulates the sides that must stay, in plan, and then
 * adds the vertex with the largest vertical error until no ranked face is above the bound.
 * findSides picks those sides from the facets, and thin hands them to a Thinner. Its constructor
 * constrains them, marks the faces inside the outline and shares out the remaining vertices among
 * these faces; run() then refines and collects the facets. The info of a face is its index in
 * m_faces, or -1 outside the outline, and the info of a vertex is its index in the TIN. Input that
 * cannot be handled ends in an exception.
 */
#include "Thinning.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Projection_traits_xy_3.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <queue>
#include <unordered_set>
#include <utility>

namespace tinshrink {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Traits = CGAL::Projection_traits_xy_3<Kernel>;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Traits>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<int, Traits>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Traits, FaceInfoBase>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Traits, DataStructure, CGAL::No_constraint_intersection_tag>;
using Point = Kernel::Point_3;
using FaceHandle = Cdt::Face_handle;
using VertexHandle = Cdt::Vertex_handle;

// Gives a side the same key in both directions by putting the smaller index in the upper 32 bits:
// (7, 3) and (3, 7) both give 3 << 32 | 7. findSides takes the indices out of the key again, so
// the two must agree on this layout.
std::uint64_t sideKey(int a, int b)
{
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Takes half the cross product of two sides and leaves z out, so a vertical facet has area 0. The
// corners (0,0), (4,0), (0,3) give 0.5 * |4 * 3 - 0| = 6.
double planArea(const IndexedTin& tin, const std::array<int, 3>& f)
{
    const Vertex& a = tin.vertices[f[0]];
    const Vertex& b = tin.vertices[f[1]];
    const Vertex& c = tin.vertices[f[2]];
    return 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Upward unit normal; false for a facet without area in space.
bool upwardNormal(const IndexedTin& tin, const std::array<int, 3>& f, double n[3])
{
    const Vertex& a = tin.vertices[f[0]];
    const Vertex& b = tin.vertices[f[1]];
    const Vertex& c = tin.vertices[f[2]];
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negation so that a NaN length is rejected as well as 0.
    if (!(length > 0)) return false;
    // Turning the normal upward makes the result independent of the winding of the facet, so
    // neighbours wound in opposite ways can still be compared.
    const double scale = (n[2] < 0 ? -1.0 : 1.0) / length;
    for (int k = 0; k < 3; ++k) n[k] *= scale;
    return true;
}

// Candidate vertices of one face of the triangulation and the farthest of them.
struct FaceRecord {
    FaceHandle face;
    std::vector<int> candidates;
    // Index in the TIN, or -1 while there are no candidates or rank() has not run.
    int farthest = -1;
    // Vertical distance of the farthest candidate from the plane of the face.
    double error = 0;
    // Becomes false once an insertion replaces the face; the handle must not be used from then on.
    bool alive = false;
};

// Holds the triangulation together with one record per inside face. It keeps a reference to the
// TIN, which must outlive it.
class Thinner {
public:
    Thinner(const IndexedTin& tin, const Sides& sides, double maximumError, const std::function<void(double)>& progress)
        : m_tin(tin), m_maximumError(maximumError), m_progress(progress), m_vertexOf(tin.vertices.size())
    {
        // Feature sides are constrained below but stay out of this set: crossing one does not lead
        // out of the surface, so markInside() must not count it.
        for (const auto& s : sides.outline) m_outline.insert(sideKey(s[0], s[1]));
        for (const auto& s : sides.outline) constrain(s);
        for (const auto& s : sides.features) constrain(s);
        // Without sides, or with all their ends on one line, there are no finite faces to refine.
        if (m_cdt.dimension() != 2) throw NotATinError("the outline encloses no area");
        // The order matters: inserting constraints replaces faces, so the faces are numbered only
        // after the last one, and place() needs those numbers.
        markInside();
        distribute();
    }

    // Takes the face with the largest error from the queue, inserts its farthest vertex and
    // repeats; insert() queues the new faces that are still above the bound. The faces alive at
    // the end are the result.
    std::vector<std::array<int, 3>> run()
    {
        const double first = m_queue.empty() ? 0 : m_queue.top().first;
        double lowest = first;
        while (!m_queue.empty()) {
            const auto [error, id] = m_queue.top();
            m_queue.pop();
            FaceRecord& record = m_faces[id];
            // Entries are not removed from the queue when their face is replaced, so outdated ones
            // are dropped here. Record numbers are not reused, which means an old entry cannot hit
            // a newer face.
            if (!record.alive || record.farthest < 0 || record.error != error) continue;
            // This appends to m_faces and may move its elements, so the reference record is not
            // valid after the call.
            insert(id);
            // New faces can have larger errors than the one just handled. Reporting new minima
            // only keeps the progress from running backwards. With a first error of 8, a bound of
            // 1 and an error of 2, done is log 4 / log 8 = 0.67.
            if (error < lowest && m_progress) {
                lowest = error;
                // Share of the way, on a log scale, from the first largest
                // error down to the bound.
                const double done = std::log(first / lowest) / std::log(first / std::max(m_maximumError, 1e-12));
                m_progress(std::clamp(done, 0.0, 1.0));
            }
        }
        std::vector<std::array<int, 3>> facets;
        for (const FaceRecord& record : m_faces) {
            if (!record.alive) continue;
            const FaceHandle f = record.face;
            // The triangulation keeps the corners of a face counterclockwise in plan, so the
            // facets face upward whatever the winding of the input.
            facets.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
        }
        return facets;
    }

private:
    // Inserts vertex i on first use and returns the stored handle later, since sides share their
    // end vertices.
    VertexHandle vertexOf(int i)
    {
        if (m_vertexOf[i] != VertexHandle()) return m_vertexOf[i];
        const Vertex& v = m_tin.vertices[i];
        const auto before = m_cdt.number_of_vertices();
        const VertexHandle h = m_cdt.insert(Point(v.x, v.y, v.z), hint());
        // Inserting at an occupied plan position returns the vertex already there, and the count
        // stays the same. Going on would overwrite the index of that vertex.
        if (m_cdt.number_of_vertices() == before) throw NotATinError("two vertices at one plan position");
        h->info() = i;
        m_lastVertex = h;
        return m_vertexOf[i] = h;
    }

    void constrain(const std::array<int, 2>& s)
    {
        const VertexHandle a = vertexOf(s[0]);
        const VertexHandle b = vertexOf(s[1]);
        try {
            // With the tag chosen for Cdt, crossing constraints throw instead of creating a new
            // vertex, which would have no index in the TIN. Sides that meet at a common end are
            // fine.
            m_cdt.insert_constraint(a, b);
        } catch (const Cdt::Intersection_of_constraints_exception&) {
            throw NotATinError("outline or feature sides cross");
        }
    }

    // A face near the last vertex put in, where the next search starts. Faces
    // do not outlive every change (inserting a constraint replaces the faces
    // it crosses), vertices do: the hint is always taken afresh from one.
    FaceHandle hint() const { return m_lastVertex == VertexHandle() ? FaceHandle() : m_lastVertex->face(); }

    // Side i of a face lies opposite its corner i. The infinite vertex has no index in the TIN, so
    // it is ruled out before the key is built.
    bool isOutline(FaceHandle f, int i) const
    {
        const VertexHandle a = f->vertex(Cdt::ccw(i));
        const VertexHandle b = f->vertex(Cdt::cw(i));
        if (m_cdt.is_infinite(a) || m_cdt.is_infinite(b)) return false;
        return m_outline.count(sideKey(a->info(), b->info())) != 0;
    }

    // Faces inside the outline: an odd number of outline sides away from
    // the infinite faces.
    void markInside()
    {
        std::unordered_set<FaceHandle, CGAL::Handle_hash_function> seen;
        std::vector<std::pair<FaceHandle, bool>> stack;
        stack.emplace_back(m_cdt.infinite_face(), false);
        seen.insert(m_cdt.infinite_face());
        while (!stack.empty()) {
            const auto [f, inside] = stack.back();
            stack.pop_back();
            if (inside) {
                addFace(f);
            } else {
                f->info() = -1;
            }
            for (int i = 0; i < 3; ++i) {
                const FaceHandle n = f->neighbor(i);
                if (!seen.insert(n).second) continue;
                // Crossing an outline side switches between inside and outside, any other side
                // keeps the state. From the infinite faces, one crossing leads into the surface
                // and a second one into a hole.
                stack.emplace_back(n, inside != isOutline(f, i));
            }
        }
    }

    // Appends a record and stores its number in the face. Both directions of this link have to be
    // set together, as place() and insert() go from the face to the record.
    int addFace(FaceHandle f)
    {
        const int id = static_cast<int>(m_faces.size());
        m_faces.push_back(FaceRecord{f, {}, -1, 0, true});
        f->info() = id;
        return id;
    }

    // Vertical distance between vertex i and the plane of the face, with s and t as the weights of
    // corners b and c. For a = (0,0,0), b = (4,0,8), c = (0,4,4) and p = (1,1,5), d is 16, s and t
    // are 0.25, the plane is at 2 + 1 = 3 and the error is 2.
    double errorIn(FaceHandle f, int i) const
    {
        const Vertex& p = m_tin.vertices[i];
        const Vertex& a = m_tin.vertices[f->vertex(0)->info()];
        const Vertex& b = m_tin.vertices[f->vertex(1)->info()];
        const Vertex& c = m_tin.vertices[f->vertex(2)->info()];
        const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const double s = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / d;
        const double t = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / d;
        return std::fabs(a.z + s * (b.z - a.z) + t * (c.z - a.z) - p.z);
    }

    // Puts vertex i into the record of a face whose closed triangle holds it;
    // of the two faces at a side it lies on, the one with a record numbered
    // from newest on, when the other is older. Returns that face, a hint for
    // the next search while the triangulation stays as it is.
    FaceHandle place(int i, FaceHandle hint, int newest = 0)
    {
        const Vertex& v = m_tin.vertices[i];
        Cdt::Locate_type type;
        int li = 0;
        FaceHandle f = m_cdt.locate(Point(v.x, v.y, v.z), type, li, hint);
        const bool onConstraint = type == Cdt::EDGE && f->is_constrained(li);
        if (type == Cdt::EDGE && !onConstraint && f->info() < newest) f = f->neighbor(li);
        if (type == Cdt::VERTEX || onConstraint || (type != Cdt::FACE && type != Cdt::EDGE) || m_cdt.is_infinite(f) ||
            f->info() < 0 || !m_faces[f->info()].alive) {
            // No face can take it: it counts only if it is off the surface.
            if (type != Cdt::VERTEX || std::fabs(f->vertex(li)->point().z() - v.z) > m_maximumError) ++m_unplaced;
            return f;
        }
        m_faces[f->info()].candidates.push_back(i);
        return f;
    }

    // Finds the farthest candidate of a face and queues the face if it is above the bound. It has
    // to run after the last place() into that record, because candidates added later are not
    // looked at.
    void rank(int id)
    {
        FaceRecord& record = m_faces[id];
        record.farthest = -1;
        record.error = 0;
        for (int i : record.candidates) {
            const double e = errorIn(record.face, i);
            if (e > record.error || record.farthest < 0) {
                record.error = e;
                record.farthest = i;
            }
        }
        // A face within the bound is not queued and so is not split on its own account, but it can
        // still be replaced when a vertex is inserted nearby.
        if (record.farthest >= 0 && record.error > m_maximumError) m_queue.emplace(record.error, id);
    }

    // Gives the vertices that are not ends of constrained sides to the faces that hold them, then
    // ranks these faces. Sorting by place keeps each search short, because it starts at the face
    // found before.
    void distribute()
    {
        std::vector<int> order;
        order.reserve(m_tin.vertices.size());
        for (int i = 0; i < static_cast<int>(m_tin.vertices.size()); ++i) {
            if (m_vertexOf[i] == VertexHandle()) order.push_back(i);
        }
        // Neighbours in a row of cells are located one after the other.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const Vertex& v : m_tin.vertices) {
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
        // Aims at about 16 vertices per cell: 1600 vertices give sqrt(1600) / 4 = 10 cells along
        // each axis.
        const double cells = std::max(1.0, std::sqrt(static_cast<double>(order.size())) / 4);
        // The lower limit avoids a division by zero when the vertices have no extent along an
        // axis.
        const double width = std::max((x1 - x0) / cells, 1e-12);
        const double height = std::max((y1 - y0) / cells, 1e-12);
        auto key = [&](int i) {
            const auto cx = static_cast<std::int64_t>((m_tin.vertices[i].x - x0) / width);
            const auto cy = static_cast<std::int64_t>((m_tin.vertices[i].y - y0) / height);
            // Odd rows run backwards, so the step to the next row stays short: the last cell of
            // row 0, column 10, is followed by column 10 of row 1, whose key -10 sorts first.
            return std::make_pair(cy, cy % 2 ? -cx : cx);
        };
        std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
        FaceHandle next = hint();
        for (int i : order) next = place(i, next);
        for (int id = 0; id < static_cast<int>(m_faces.size()); ++id) rank(id);
    }

    // Makes the farthest candidate of a face a vertex of the triangulation and passes the other
    // candidates of the replaced faces on to the new ones.
    void insert(int id)
    {
        const int i = m_faces[id].farthest;
        const Vertex& v = m_tin.vertices[i];
        const Point p(v.x, v.y, v.z);
        const FaceHandle face = m_faces[id].face;
        std::vector<FaceHandle> conflicts;
        // Asks for the faces that the insertion will replace while they still exist. The search
        // does not cross constrained sides, so it stays within the outline and these faces have
        // records.
        m_cdt.get_conflicts(p, std::back_inserter(conflicts), face);

        std::vector<int> moved;
        for (const FaceHandle f : conflicts) {
            FaceRecord& record = m_faces[f->info()];
            for (int c : record.candidates) {
                if (c != i) moved.push_back(c);
            }
            // The empty record is not alive, which makes its remaining queue entries void and
            // keeps it out of the result.
            record = FaceRecord();
        }
        const VertexHandle h = m_cdt.insert(p, face);
        h->info() = i;
        m_vertexOf[i] = h;

        // The faces made take the vertices of the faces they replace; one on
        // a side of the region they cover lies in a face made as well as in an
        // older one, and goes to the one made, which is ranked below.
        const int firstCreated = static_cast<int>(m_faces.size());
        std::vector<int> created;
        auto circulator = m_cdt.incident_faces(h);
        const auto end = circulator;
        // The new faces are exactly those around the new vertex. They need their numbers before
        // place() runs, which looks up the record through the face.
        do {
            created.push_back(addFace(circulator));
        } while (++circulator != end);
        for (int c : moved) place(c, h->face(), firstCreated);
        // Ranking waits until all moved vertices are placed, since a new face can receive
        // candidates from several old ones.
        for (int newId : created) rank(newId);
    }

    const IndexedTin& m_tin;
    double m_maximumError;
    std::function<void(double)> m_progress;
    Cdt m_cdt;
    VertexHandle m_lastVertex;
    // By index in the TIN; a default handle means that the vertex is not in the triangulation.
    std::vector<VertexHandle> m_vertexOf;
    std::unordered_set<std::uint64_t> m_outline;
    // Grows only, because its indices are stored in faces and queue entries; records of replaced
    // faces stay as dead ones.
    std::vector<FaceRecord> m_faces;
    // Pairs of error and record number, largest error first; may hold outdated entries.
    std::priority_queue<std::pair<double, int>> m_queue;

public:
    // Counted during construction as well as in run(), so it is final only when run() has
    // returned.
    int m_unplaced = 0;
};

} // namespace

// Splits the sides of the TIN by how many facets hold them: one makes an outline side, two a
// possible feature, more an error. A negative angleThreshold turns features off, a negative
// lineLength keeps them whatever their length.
Sides findSides(const IndexedTin& tin, double minimumArea, double lineLength, double angleThreshold)
{
    // Every side with the facets that hold it, sorted by side.
    std::vector<std::pair<std::uint64_t, int>> sides;
    sides.reserve(tin.facets.size() * 3);
    for (int f = 0; f < static_cast<int>(tin.facets.size()); ++f) {
        for (int k = 0; k < 3; ++k) sides.emplace_back(sideKey(tin.facets[f][k], tin.facets[f][(k + 1) % 3]), f);
    }
    std::sort(sides.begin(), sides.end());

    Sides result;
    for (size_t i = 0; i < sides.size();) {
        size_t j = i;
        while (j < sides.size() && sides[j].first == sides[i].first) ++j;
        const std::array<int, 2> side = {static_cast<int>(sides[i].first >> 32),
                                         static_cast<int>(sides[i].first & 0xffffffffu)};
        if (j - i == 1) {
            result.outline.push_back(side);
        } else if (j - i > 2) {
            throw NotATinError("a side is shared by more than two facets");
        } else if (angleThreshold >= 0) {
            const auto& a = tin.facets[sides[i].second];
            const auto& b = tin.facets[sides[i + 1].second];
            double na[3];
            double nb[3];
            // If either facet is too small in plan or has no normal, the side does not become a
            // feature, however sharp the fold.
            if (planArea(tin, a) >= minimumArea && planArea(tin, b) >= minimumArea && upwardNormal(tin, a, na) &&
                upwardNormal(tin, b, nb)) {
                // Rounding can push the product of two unit normals slightly past 1, where acos
                // would return NaN.
                const double cosine = std::clamp(na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2], -1.0, 1.0);
                // Angle between the facets: 180 when they are level with each other, smaller for a
                // sharper fold. Normals 60 degrees apart give a fold of 120, which is a feature at
                // a threshold of 150 but not at 100.
                const double fold = 180.0 - std::acos(cosine) * 180.0 / M_PI;
                if (fold < angleThreshold) result.features.push_back(side);
            }
        }
        i = j;
    }
    if (lineLength < 0 || result.features.empty()) return result;

    // Connected lines through shared end vertices, and their plan lengths.
    std::vector<int> parent(tin.vertices.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    // Joins the lines of both ends. This must be finished before lengths are added up, because a
    // later join would change the root and split the sum.
    for (const auto& s : result.features) parent[root(s[0])] = root(s[1]);
    std::vector<double> length(tin.vertices.size(), 0.0);
    for (const auto& s : result.features) {
        const Vertex& a = tin.vertices[s[0]];
        const Vertex& b = tin.vertices[s[1]];
        length[root(s[0])] += std::hypot(b.x - a.x, b.y - a.y);
    }
    std::vector<std::array<int, 2>> kept;
    for (const auto& s : result.features) {
        // The length of the whole connected line decides, not that of the side. With a lineLength
        // of 6, two joined sides of 3 and 4 both stay, as 7 >= 6, while a lone side of 5 is
        // dropped.
        if (length[root(s[0])] >= lineLength) kept.push_back(s);
    }
    result.features.swap(kept);
    return result;
}

std::vector<std::array<int, 3>> thin(const IndexedTin& tin, const Sides& sides, double maximumError,
                                     const std::function<void(double)>& progress)
{
    Thinner thinner(tin, sides, maximumError, progress);
    std::vector<std::array<int, 3>> facets = thinner.run();
    // These vertices were in no record, so the refinement did not check them against the bound;
    // the facets are given up rather than returned.
    if (thinner.m_unplaced > 0) {
        throw std::runtime_error(std::to_string(thinner.m_unplaced) + " vertices lie off the result");
    }
    return facets;
}

} // namespace tinshrink
