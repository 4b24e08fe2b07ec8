#include "MoldSweep.h"

#include "common/exception/RuntimeException.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tincreator {
namespace util {

namespace {

constexpr int NONE = -1;
constexpr double INF = std::numeric_limits<double>::infinity();

struct Vec {
    double x;
    double y;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }
Vec planOf(const tin::core::Point& p) { return {p.x(), p.y()}; }

struct SweepVertex {
    Vec p;
    int in = NONE;
    int out = NONE;
    bool settled = false;
    bool removed = false;
    // Vertices placed at path vertices that do not bend the chain keep their
    // own elevation and receive one section only.
    bool split = false;
    bool sectioned = false;
    double elevation = 0;
};

struct SweepSegment {
    int start;
    int end;
    double startTrim;
    double endTrim;
    // The path leg (from corner `number` to the next corner) that gives the elevations.
    int number;
    bool removed;
    bool collapsed;
    bool inRun;
};

class Sweep {
public:
    Sweep(const mold::core::Mold& mold, const std::vector<tin::core::Point>& path, bool closed,
          const std::unordered_set<std::size_t>& indexSet)
        : m_mold(mold), m_path(path), m_closed(closed), m_indexSet(indexSet), m_widthL(mold.widthL()),
          m_widthR(mold.widthR()), m_margin(0.1 * (m_widthL + m_widthR))
    {}

    std::vector<Section> run()
    {
        classifyPathVertices();
        const std::size_t cornerCount = m_corners.size();
        if (cornerCount < (m_closed ? 3u : 2u)) return {};
        buildChain();
        settle();
        std::vector<SweepSegment> chain;
        for (const SweepSegment& s : m_segments) {
            if (!s.removed) chain.push_back(s);
        }
        if (chain.empty()) return {};
        addMargin(chain);
        chain = splitAtPassThroughs(chain);
        return sections(chain);
    }

private:
    // Path vertices where the path goes straight on or turns back, and (open
    // paths only) those the caller names, do not bend the chain. Each is kept
    // with the number of the corner before it (-1 before the first).
    void classifyPathVertices()
    {
        const std::size_t n = m_path.size();
        for (std::size_t i = 0; i < n; ++i) {
            bool hasNeighbours = m_closed || (i > 0 && i + 1 < n);
            bool passThrough = false;
            if (hasNeighbours) {
                const Vec p = planOf(m_path[(i + n - 1) % n]);
                const Vec v = planOf(m_path[i]);
                const Vec next = planOf(m_path[(i + 1) % n]);
                passThrough = cross(v - p, next - v) == 0;
            }
            if (!passThrough && !m_closed && m_indexSet.count(i)) passThrough = true;
            if (passThrough) {
                m_passThroughs.emplace_back(i, static_cast<int>(m_corners.size()) - 1);
            } else {
                m_corners.push_back(i);
            }
        }
    }

    // Segments over the corners; a closed chain begins with the closing segment.
    void buildChain()
    {
        const int n = static_cast<int>(m_corners.size());
        for (int k = 0; k < n; ++k) {
            SweepVertex v;
            v.p = planOf(m_path[m_corners[k]]);
            m_vertices.push_back(v);
        }
        if (m_closed) addSegment(n - 1, 0, n - 1);
        for (int k = 0; k + 1 < n; ++k) addSegment(k, k + 1, k);
    }

    void addSegment(int start, int end, int number)
    {
        const int index = static_cast<int>(m_segments.size());
        m_segments.push_back({start, end, 0, 0, number, false, false, false});
        m_vertices[start].out = index;
        m_vertices[end].in = index;
    }

    Vec direction(const SweepSegment& s) const { return m_vertices[s.end].p - m_vertices[s.start].p; }
    double length(const SweepSegment& s) const { return norm(direction(s)); }

    // Cuts both segments at an inner vertex back to where the inside edges of
    // the band meet. Where the chain goes straight on nothing is cut; where it
    // turns back on itself both segments collapse.
    void computeTrims(int index)
    {
        SweepVertex& v = m_vertices[index];
        SweepSegment& in = m_segments[v.in];
        SweepSegment& out = m_segments[v.out];
        const Vec u = m_vertices[in.start].p - v.p;
        const Vec w = m_vertices[out.end].p - v.p;
        const double c = cross(u, w);
        if (c == 0) {
            const double t = dot(u, w) > 0 ? INF : 0;
            in.endTrim = t;
            out.startTrim = t;
        } else {
            const double width = c < 0 ? m_widthL : m_widthR;
            const double lu = norm(u);
            const double lw = norm(w);
            const double t = width * (dot(u, w) + lu * lw) / std::fabs(c);
            in.endTrim = t / lu;
            out.startTrim = t / lw;
        }
        v.settled = true;
    }

    bool isCollapsed(const SweepSegment& s) const
    {
        if (s.startTrim == INF || s.endTrim == INF) return true;
        return (1 - s.endTrim - s.startTrim) * length(s) - 2 * m_margin <= 0;
    }

    void unsettle(int vertex)
    {
        m_vertices[vertex].settled = false;
        m_work.push_back(vertex);
    }

    // Settling: trims at every unsettled inner vertex, then every run of
    // collapsed segments is merged away; repeated until no inner vertex is
    // unsettled. Only the vertices a merge touched are visited again, and only
    // the segments at them can newly collapse.
    void settle()
    {
        m_work.resize(m_vertices.size());
        for (std::size_t i = 0; i < m_vertices.size(); ++i) m_work[i] = static_cast<int>(i);
        std::vector<int> dirty;
        bool firstPass = true;
        while (true) {
            dirty.clear();
            std::vector<int> work;
            work.swap(m_work);
            for (int index : work) {
                const SweepVertex& v = m_vertices[index];
                if (v.removed || v.settled || v.in == NONE || v.out == NONE) continue;
                computeTrims(index);
                dirty.push_back(v.in);
                dirty.push_back(v.out);
            }
            if (firstPass) {
                dirty.resize(m_segments.size());
                for (std::size_t i = 0; i < m_segments.size(); ++i) dirty[i] = static_cast<int>(i);
                firstPass = false;
            }
            std::vector<int> collapsed;
            for (int index : dirty) {
                SweepSegment& s = m_segments[index];
                if (s.removed || s.collapsed || !isCollapsed(s)) continue;
                s.collapsed = true;
                collapsed.push_back(index);
            }
            if (collapsed.empty()) return;
            // Segment indexes follow the chain's order. Every run is judged on
            // the chain as it stood before this pass, then all are merged.
            std::sort(collapsed.begin(), collapsed.end());
            std::vector<Merge> merges;
            for (int index : collapsed) {
                if (m_segments[index].inRun) continue;
                Merge merge;
                if (!judgeRunAround(index, &merge)) {
                    removeEverything();
                    return;
                }
                merges.push_back(merge);
            }
            for (const Merge& merge : merges) {
                if (!applyMerge(merge)) {
                    removeEverything();
                    return;
                }
            }
            for (int index : collapsed) {
                m_segments[index].collapsed = false;
                m_segments[index].inRun = false;
            }
        }
    }

    void removeVertex(int index) { m_vertices[index].removed = true; }

    void removeEverything()
    {
        for (SweepSegment& s : m_segments) s.removed = true;
        for (SweepVertex& v : m_vertices) v.removed = true;
    }

    enum class MergeKind { AtChainEnd, NewVertex, FirstSpansRun, BeforeSpansAfter };

    // How a run of collapsed segments (from q to r) is merged away.
    struct Merge {
        int q;
        int r;
        MergeKind kind;
        Vec joint;
    };

    // Judges the maximal run of collapsed segments that holds `index`; false
    // when the run leaves nothing of a closed chain.
    bool judgeRunAround(int index, Merge* merge)
    {
        int q = index;
        while (true) {
            const int before = m_vertices[m_segments[q].start].in;
            if (before == index) return false; // collapsed all round
            if (before == NONE || !m_segments[before].collapsed) break;
            q = before;
        }
        int r = index;
        while (true) {
            const int after = m_vertices[m_segments[r].end].out;
            if (after == NONE || !m_segments[after].collapsed) break;
            r = after;
        }
        for (int k = q;; k = m_vertices[m_segments[k].end].out) {
            m_segments[k].inRun = true;
            if (k == r) break;
        }
        merge->q = q;
        merge->r = r;
        merge->joint = {0, 0};
        const int s = m_vertices[m_segments[q].start].in;
        const int a = m_vertices[m_segments[r].end].out;
        if (s == NONE || a == NONE) {
            merge->kind = MergeKind::AtChainEnd;
            return true;
        }
        if (s == a) return false; // a closed chain left with one segment
        const SweepSegment& before = m_segments[s];
        const SweepSegment& after = m_segments[a];
        const Vec ds = direction(before);
        const Vec da = direction(after);
        const double c = cross(ds, da);
        if (q != r) {
            merge->kind = c != 0 ? MergeKind::FirstSpansRun : MergeKind::BeforeSpansAfter;
            return true;
        }
        // One short segment: its two ends give way to one new vertex.
        merge->kind = MergeKind::NewVertex;
        if (c != 0 && dot(ds, da) >= 0) {
            const Vec p1 = m_vertices[before.start].p;
            const Vec p2 = m_vertices[before.end].p;
            const Vec p3 = m_vertices[after.start].p;
            const Vec p4 = m_vertices[after.end].p;
            merge->joint = (1 / c) * (cross(p3, p4) * ds - cross(p1, p2) * da);
        } else {
            const double ls = norm(ds);
            const double la = norm(da);
            const Vec qs = m_vertices[m_segments[q].start].p;
            const Vec qe = m_vertices[m_segments[q].end].p;
            merge->joint = ls + la > 0 ? (1 / (ls + la)) * (la * qe + ls * qs) : 0.5 * (qs + qe);
        }
        return true;
    }

    // Removes the run and joins its neighbours as judged. The neighbours are
    // looked up afresh: a merge next to this one may have replaced them.
    // False when a closed chain is left with one segment.
    bool applyMerge(const Merge& merge)
    {
        const int q = merge.q;
        const int r = merge.r;
        for (int k = q;; k = m_vertices[m_segments[k].end].out) {
            m_segments[k].removed = true;
            if (k != q) removeVertex(m_segments[k].start);
            if (k == r) break;
        }
        const int qStart = m_segments[q].start;
        const int rEnd = m_segments[r].end;
        const int s = m_vertices[qStart].in;
        const int a = m_vertices[rEnd].out;
        if (s != NONE && s == a) return false;
        switch (merge.kind) {
        case MergeKind::AtChainEnd:
            if (s == NONE) {
                removeVertex(qStart);
                if (a != NONE) m_vertices[rEnd].in = NONE;
            }
            if (a == NONE) {
                removeVertex(rEnd);
                if (s != NONE) m_vertices[qStart].out = NONE;
            }
            break;
        case MergeKind::NewVertex: {
            removeVertex(qStart);
            removeVertex(rEnd);
            SweepVertex joint;
            joint.p = merge.joint;
            joint.in = s;
            joint.out = a;
            const int xi = static_cast<int>(m_vertices.size());
            m_vertices.push_back(joint);
            m_segments[s].end = xi;
            m_segments[a].start = xi;
            m_work.push_back(xi);
            break;
        }
        case MergeKind::FirstSpansRun:
            m_segments[q].removed = false;
            m_segments[q].end = rEnd;
            m_vertices[rEnd].in = q;
            unsettle(qStart);
            unsettle(rEnd);
            break;
        case MergeKind::BeforeSpansAfter: {
            // Parallel neighbours: the one before reaches over the run and the one after.
            SweepSegment& after = m_segments[a];
            after.removed = true;
            removeVertex(qStart);
            removeVertex(rEnd);
            m_segments[s].end = after.end;
            m_vertices[after.end].in = s;
            unsettle(m_segments[s].start);
            unsettle(after.end);
            break;
        }
        }
        return true;
    }

    // The corner margin on both ends; an open band runs to the path's ends.
    void addMargin(std::vector<SweepSegment>& chain) const
    {
        for (SweepSegment& s : chain) {
            const double add = m_margin / length(s);
            s.startTrim += add;
            s.endTrim += add;
        }
        if (!m_closed) {
            chain.front().startTrim = 0;
            chain.back().endTrim = 0;
        }
    }

    // Splits every segment at the pass-through vertices that project into its
    // trimmed part; the trimmed ends stay where they were.
    std::vector<SweepSegment> splitAtPassThroughs(const std::vector<SweepSegment>& chain)
    {
        const int cornerCount = static_cast<int>(m_corners.size());
        std::vector<int> byNumber(m_corners.size(), NONE);
        for (std::size_t k = 0; k < chain.size(); ++k) byNumber[chain[k].number] = static_cast<int>(k);
        // (order along the segment, path index) per chain segment
        std::vector<std::vector<std::pair<std::size_t, std::size_t>>> accepted(chain.size());
        for (const auto& [i, corner] : m_passThroughs) {
            int k;
            if (m_closed && (corner == NONE || corner == cornerCount - 1)) {
                k = 0;
            } else {
                if (corner < 0 || byNumber[corner] == NONE) continue;
                k = byNumber[corner];
            }
            const SweepSegment& s = chain[k];
            const Vec d = direction(s);
            const double u = dot(planOf(m_path.at(i)) - m_vertices[s.start].p, d) / dot(d, d);
            if (!(s.startTrim < u && u < 1 - s.endTrim)) continue;
            // On the closing segment the vertices before the first corner come
            // after those behind the last one.
            const std::size_t order = m_closed && corner == NONE ? i + m_path.size() : i;
            accepted[k].emplace_back(order, i);
        }
        std::vector<SweepSegment> result;
        result.reserve(chain.size());
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const SweepSegment& s = chain[k];
            if (accepted[k].empty()) {
                result.push_back(s);
                continue;
            }
            std::sort(accepted[k].begin(), accepted[k].end());
            std::vector<int> points = {s.start};
            const Vec end = m_vertices[s.end].p;
            for (const auto& entry : accepted[k]) {
                const tin::core::Point& p = m_path[entry.second];
                const Vec at = planOf(p);
                const Vec last = m_vertices[points.back()].p;
                // A vertex at the place of its predecessor would give a piece without direction.
                if ((at.x == last.x && at.y == last.y) || (at.x == end.x && at.y == end.y)) continue;
                SweepVertex v;
                v.p = at;
                v.split = true;
                v.elevation = p.elevation();
                points.push_back(static_cast<int>(m_vertices.size()));
                m_vertices.push_back(v);
            }
            points.push_back(s.end);
            if (points.size() == 2) {
                result.push_back(s);
                continue;
            }
            const double whole = length(s);
            const std::size_t first = result.size();
            for (std::size_t j = 0; j + 1 < points.size(); ++j) {
                result.push_back({points[j], points[j + 1], 0, 0, s.number, false, false, false});
            }
            result[first].startTrim = s.startTrim * whole / length(result[first]);
            result.back().endTrim = s.endTrim * whole / length(result.back());
        }
        return result;
    }

    struct Place {
        double x;
        double y;
        double z;
    };

    Place at(const SweepVertex& v, const tin::core::Point& a, const tin::core::Point& b) const
    {
        if (v.split) return {v.p.x, v.p.y, v.elevation};
        const Vec ab = planOf(b) - planOf(a);
        const double dd = dot(ab, ab);
        const double tau = dd > 0 ? dot(v.p - planOf(a), ab) / dd : 0;
        return {v.p.x, v.p.y, (1 - tau) * a.elevation() + tau * b.elevation()};
    }

    static Place mix(double t, const Place& p, const Place& q)
    {
        return {(1 - t) * p.x + t * q.x, (1 - t) * p.y + t * q.y, (1 - t) * p.z + t * q.z};
    }

    Section section(const Place& q, Vec d) const
    {
        const Vec n = {d.y, -d.x};
        const double len = norm(n);
        const std::vector<double>& l = m_mold.l();
        const std::vector<double>& h = m_mold.h();
        Section points;
        points.reserve(l.size());
        for (std::size_t i = 0; i < l.size(); ++i) {
            const double f = l[i] / len;
            points.emplace_back(q.x + n.x * f, q.y + n.y * f, q.z + h[i]);
        }
        return points;
    }

    std::vector<Section> sections(const std::vector<SweepSegment>& chain)
    {
        const std::size_t cornerCount = m_corners.size();
        std::vector<Section> result;
        result.reserve(2 * chain.size());
        for (const SweepSegment& s : chain) {
            const tin::core::Point& a = m_path.at(m_corners.at(s.number));
            const tin::core::Point& b = m_path.at(m_corners.at((s.number + 1) % cornerCount));
            SweepVertex& v1 = m_vertices[s.start];
            SweepVertex& v2 = m_vertices[s.end];
            const Place p1 = at(v1, a, b);
            const Place p2 = at(v2, a, b);
            const Place q1 = mix(s.startTrim, p1, p2);
            const Place q2 = mix(s.endTrim, p2, p1);
            const Vec d = {q2.x - q1.x, q2.y - q1.y};
            for (auto [v, q] : {std::pair<SweepVertex*, const Place*>(&v1, &q1), {&v2, &q2}}) {
                if (v->split && v->sectioned) continue;
                result.push_back(section(*q, d));
                v->sectioned = v->split;
            }
        }
        return result;
    }

    const mold::core::Mold& m_mold;
    const std::vector<tin::core::Point>& m_path;
    const bool m_closed;
    const std::unordered_set<std::size_t>& m_indexSet;
    const double m_widthL;
    const double m_widthR;
    const double m_margin;

    std::vector<std::size_t> m_corners;
    std::vector<std::pair<std::size_t, int>> m_passThroughs;
    std::vector<SweepVertex> m_vertices;
    std::vector<SweepSegment> m_segments;
    std::vector<int> m_work;
};

} // namespace

std::vector<Section> sweepMold(const mold::core::Mold& mold, const std::vector<tin::core::Point>& path, bool closed,
                               const std::unordered_set<std::size_t>& indexSet)
{
    if (mold.empty()) throw common::exception::RuntimeException("The mold has no vertex.");
    if (mold.l().size() != mold.h().size()) {
        throw common::exception::RuntimeException("The mold's L and H lists differ in length.");
    }
    return Sweep(mold, path, closed, indexSet).run();
}

} // namespace util
} // namespace tincreator
