/*
 * Finds the array extents a run needs by measuring the condition file, the survey files and the
 * mesh. READ_CONDITION_SIZES opens one CalcAccess and passes it, with one ConditionSizes, through
 * boundaryGroups, inflowPoints, surveyFiles and layerLevels, then lets meshNeighbourhoodWidths
 * count over the triangles. The order matters: boundaryGroups assigns SERIES_LONGEST and
 * surveyFiles assigns NAREA and MAXROW, while the step after each just raises them. The two
 * counting loops over the mesh run on threads, each thread with its own marks and result slot.
 */
#include "layerflow/input/ConditionSizes.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/Conditions.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/LoopThreads.h"

#include <solver/FloatingPoint.h>
#include <solver/ListReader.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

namespace {

constexpr std::int32_t kSeriesMax = 100000;
constexpr int kSurveyLinesMax = 9999;

bool seriesOk(std::int32_t n) { return n >= 1 && n <= kSeriesMax; }

// Boundary groups.
void boundaryGroups(CalcAccess& calc, ConditionSizes& s, GlobalConditions& gc)
{
    calc.bcCount("IPON_PARM", gc.NBOUND);
    // The longest lengths start at 1, so a run without any series still gets arrays of one row.
    s.SERIES_LONGEST = 1;
    s.TIDE_LONGEST = 1;
    s.BND_NODE_MAX = 0;
    for (int g = 1; g <= gc.NBOUND; ++g) {
        std::int32_t nodes = 0;
        calc.bcIndicesSize("IPON_PARM", g, nodes);
        if (nodes <= 0) {
            stopWith({" Boundary group" + iw(g, 4) + " of \"IPON_PARM\" has no node."});
        }
        // A maximum over the groups, not a sum: groups of 12, 40 and 7 nodes give 40.
        s.BND_NODE_MAX = std::max(s.BND_NODE_MAX, nodes);
        // The water-quality load series share the series extent: count
        // them too (the reader checks their sizes).
        if (gc.waterQualityAsked()) {
            std::int32_t kind = 0, m = 0;
            calc.bcInteger("IPON_PARM", g, "IBCON_07", kind);
            const char* load = kind == 2   ? "IPON_COD_N1"
                               : kind == 4 ? "IPON_MTR_N6"
                               : kind == 6 ? "IPON_MTR_N10"
                                           : nullptr;
            // An absent load or one outside 1 .. 100000 rows is passed over here without a stop,
            // unlike the water-level and flow series further down.
            if (load && calc.bcFunctionalSize("IPON_PARM", g, load, m) && seriesOk(m)) {
                s.SERIES_LONGEST = std::max(s.SERIES_LONGEST, m);
            }
        }
        std::int32_t type = 0;
        calc.bcInteger("IPON_PARM", g, "IPON_IN", type);
        const char* series = nullptr;
        std::string what;
        switch (type) {
        case 1: {
            // The tide tables hold the constituents the group uses; a count
            // beyond its table rows stops the reader, so it is capped here.
            std::int32_t count = 0, m = 0;
            calc.bcInteger("IPON_PARM", g, "TIDE_COUNT", count);
            // With TIDE_COUNT 60 and 40 table rows this takes 40; with TIDE_COUNT 0 the length
            // stays at its start value of 1.
            if (calc.bcFunctionalSize("IPON_PARM", g, "TIDAL_C", m) && seriesOk(m)) {
                s.TIDE_LONGEST = std::max(s.TIDE_LONGEST, std::min(count, m));
            }
            // Moves on to the next group, because a tide group has no series name for the check
            // after the switch.
            continue;
        }
        case 2:
            series = "HYDOR_ELV_OUT";
            what = " 境界線の時系列水位条件が";
            break;
        case 3:
            series = "HYDOR_Q";
            what = " 境界線の流量ハイドロ条件が";
            break;
        case 5:
            series = "HYDOR_Q_E";
            what = " 境界線の時系列水位と流量ハイドロ条件が";
            break;
        default: continue;
        }
        // The result of the call is not tested. If n is left at 0, seriesOk refuses it and the run
        // stops with the message chosen in the switch.
        std::int32_t n = 0;
        calc.bcFunctionalSize("IPON_PARM", g, series, n);
        if (!seriesOk(n)) stopWith({"第" + iw(g, 3) + what + "正しく設定されていません"});
        s.SERIES_LONGEST = std::max(s.SERIES_LONGEST, n);
    }
}

// Rows of a grouped series, checked against lo .. 100000.
std::int32_t groupSeries(CalcAccess& calc, int g, const char* item, std::int32_t lo,
                         const std::vector<std::string>& message)
{
    // n stays 0 when no size is delivered, which stops the run for lo = 1 but passes for lo = 0,
    // as when nphyto or nzoo is 0.
    std::int32_t n = 0;
    calc.complexFunctionalSize("IN_OUT_FLOW_CB", g, item, n);
    if (n < lo || n > kSeriesMax) stopWith(message);
    return n;
}

// Inflow/outflow points.
void inflowPoints(CalcAccess& calc, std::int32_t NNODE, std::int32_t nphyto, std::int32_t nzoo, ConditionSizes& s,
                  const GlobalConditions& gc)
{
    s.NINFLOW_MAX = 0;
    if (!gc.inflowPointsOn()) return;
    std::int32_t count = 0;
    calc.complexCount("IN_OUT_FLOW_CB", count);
    // Flags the groups that pass the ICB_PRT check. The count at the end relies on the entries of
    // skipped groups still being 0.
    solver::FArray<std::int32_t, 1> active(count);
    for (int g = 1; g <= count; ++g) {
        const std::string G = iw(g, 5);
        std::int32_t prt = 0;
        calc.complexInteger("IN_OUT_FLOW_CB", g, "ICB_PRT", prt);
        // Groups with another value are left out altogether: their series are not checked and
        // their nodes are not counted.
        if (prt != 1 && prt != 2) continue;
        if (gc.densityModel() && prt != 2) stopWith({G + "  番目の流入出点に密度の" + "負荷量が設定されていません"});
        active(g) = 1;
        std::int32_t n =
            groupSeries(calc, g, "ETCBQQ_00", 1, {G + "  番目の流入出点に流入出量が" + "正しく設定されていません"});
        s.SERIES_LONGEST = std::max(s.SERIES_LONGEST, n);
        if (!gc.waterQualityAsked()) continue;
        std::int32_t cod = 0;
        calc.complexInteger("IN_OUT_FLOW_CB", g, "INCOD_PRT", cod);
        if (cod == 0) stopWith({G + "  番目の流入出点に拡散計算の" + "負荷量が設定されていません"});
        // The loads of a group are those of the model: "INCOD_PRT" is its number.
        const WaterQualityModel wq = gc.qualityModel();
        // Without a chosen model, cod is not compared with anything and simply selects the table
        // to measure below. With one, modelNumber must lie in 1 .. 3, since it indexes the three
        // names.
        if (wq != WaterQualityModel::None && cod != modelNumber(wq)) {
            static const char* const kModelNames[] = {"単一物質", "生態系（簡易）モデル", "生態系（詳細）モデル"};
            const std::string name = kModelNames[modelNumber(wq) - 1];
            stopWith({name + "の拡散計算が選択されています",
                      G + "  番目の流入出点に" + name + "の" + "負荷量を設定してください"});
        }
        if (cod == 1) {
            n = groupSeries(calc, g, "COD_CB_IN1", 1,
                            {G + "  番目の流入出点に単一物質の" + "負荷量が正しく設定されていません"});
            s.SERIES_LONGEST = std::max(s.SERIES_LONGEST, n);
        } else if (cod == 2) {
            n = groupSeries(calc, g, "MRT_CB_IN6", 1,
                            {G + "  番目の流入出点に生態系（簡易）モデルの" + "負荷量が正しく設定されていません"});
            s.SERIES_LONGEST = std::max(s.SERIES_LONGEST, n);
        } else if (cod == 3) {
            const std::string head = G + "  番目の流入出点に生態系（詳細）モデル、";
            // The plankton tables need at least nphyto and nzoo rows. Their lengths are checked
            // and then dropped, so they do not widen SERIES_LONGEST; the MRT_CB_IN10 series does.
            groupSeries(calc, g, "MPN_CB_IN10", nphyto,
                        {head + "植物プランクトンの濃度が正しく" + "設定されていません"});
            groupSeries(calc, g, "ZPN_CB_IN10", nzoo, {head + "動物プランクトンの濃度が正しく" + "設定されていません"});
            n = groupSeries(calc, g, "MRT_CB_IN10", 1,
                            {head + "リン・窒素負荷量の負荷量が" + "正しく設定されていません"});
            s.SERIES_LONGEST = std::max(s.SERIES_LONGEST, n);
        }
    }
    solver::FArray<std::int32_t, 1> nodeGroup(NNODE);
    calc.nodeGroups("IN_OUT_FLOW_CB", nodeGroup.data(), NNODE);
    std::int32_t nodes = 0;
    // Counts nodes, not groups, and drops group numbers outside 1 .. count before indexing. With
    // groups 1 and 3 active of 3, node groups 0, 1, 1, 2, 3 give 3 nodes.
    for (std::int32_t i = 1; i <= NNODE; ++i) {
        const std::int32_t g = nodeGroup(i);
        if (g >= 1 && g <= count && active(g)) ++nodes;
    }
    s.NINFLOW_MAX = nodes;
}

// Data lines of one survey file: the lines after the header up to the
// first line that begins with "#".
int surveyDataLines(const std::string& path)
{
    try {
        solver::ListReader reader(path);
        reader.readLine(); // header
        int lines = 0;
        // Stops at the "#" line or after 9999 data lines, whichever comes first; in the second
        // case the result is 9999.
        for (int i = 0; i < kSurveyLinesMax; ++i) {
            const std::string line = reader.readLine();
            if (!line.empty() && line[0] == '#') break;
            ++lines;
            // The line was taken to look for "#", so it is put back for the list read to parse it
            // from its start. The five values are dropped; reading them makes a malformed line
            // fail here, with the path in the message.
            reader.backspace();
            double v[5];
            reader.read(v[0], v[1], v[2], v[3], v[4]);
        }
        return lines;
    } catch (const solver::EndOfFileError&) {
        // Neither handler returns a value, so the function depends on stopWith not coming back.
        stopWith({" SURVEY FILE " + path + " ENDS BEFORE ITS \"#\" LINE"});
    } catch (const solver::InputError& e) {
        stopWith({" SURVEY FILE " + path + " : " + e.what()});
    }
}

// Survey files.
void surveyFiles(CalcAccess& calc, ConditionSizes& s, GlobalConditions& gc)
{
    calc.integer("IBH_00", gc.SURVEY_MODE);
    if (!gc.surveySections()) {
        // Without survey sections one area of one row is enough, and no survey file is opened.
        s.NAREA = 1;
        s.MAXROW = 1;
        return;
    }
    std::int32_t count = 0;
    calc.complexCount("AREA_CORD", count);
    // Takes in every AREA_CORD group, including those whose IAREA is neither 1 nor 2 and which are
    // skipped below.
    s.NAREA = count;
    s.MAXROW = 1;
    for (int g = 1; g <= count; ++g) {
        std::int32_t kind = 0;
        calc.complexInteger("AREA_CORD", g, "IAREA", kind);
        if (kind != 1 && kind != 2) continue;
        std::string path;
        calc.complexText("AREA_CORD", g, "SURVEY_FILE", path);
        bool readable = false;
        // A trial open, so that a missing file gets its own message before surveyDataLines tries
        // to read it.
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            readable = true;
            std::fclose(f);
        }
        if (!readable) stopWith({"", "", "", " SURVEY FILE 10 DOSE NOT FIND ", "", "     GOOD LUCK  !!"});
        s.MAXROW = std::max(s.MAXROW, surveyDataLines(path));
    }
}

// Layer levels.
void layerLevels(CalcAccess& calc, std::int32_t NNODE, ConditionSizes& s, GlobalConditions& gc)
{
    calc.integer("LAY_FRX", gc.LAYER_MODE);
    // Leaves NAREA, MAXROW and gc.NLEVEL_GROUP as they were when the interfaces are not given by
    // sections.
    if (!gc.sectionInterfaces()) return;
    solver::FArray<double, 1> area(NNODE);
    calc.nodeReals("LAY_AREA", area.data(), NNODE);
    std::int32_t k = 1;
    // The node values are area numbers held as reals. The largest one is the number of areas
    // needed, and k starts at 1 so that it cannot fall below one area.
    for (std::int32_t i = 1; i <= NNODE; ++i) k = std::max(k, solver::truncInt32(area(i)));
    calc.complexCount("LAY_LEVEL", gc.NLEVEL_GROUP);
    for (int g = 1; g <= gc.NLEVEL_GROUP; ++g) {
        double no = 0.0;
        calc.complexReal("LAY_LEVEL", g, "LAY_DM_NO", no);
        // The row number comes as a real too and is truncated: 12.7 counts as 12.
        s.MAXROW = std::max(s.MAXROW, solver::truncInt32(no));
    }
    s.NAREA = std::max(s.NAREA, k);
}

} // namespace

namespace {

// Membership marks over items 0..n that need no clearing between rows.
struct Stamps {
    // An item is marked while its entry equals `now`, so raising `now` unmarks all of them at
    // once. Both start at 0, which reads as marked, so next() has to be called before the first
    // add().
    std::vector<std::uint32_t> mark;
    std::uint32_t now = 0;
    explicit Stamps(std::size_t n) : mark(n + 1, 0) {}
    void next()
    {
        // After 2^32 calls the counter wraps, and old stamps could match new ones. The marks are
        // cleared and counting restarts at 1, because 0 is the cleared value.
        if (++now == 0) {
            std::fill(mark.begin(), mark.end(), 0);
            now = 1;
        }
    }
    // Marks v; true when it was not marked yet.
    bool add(std::size_t v)
    {
        if (mark[v] == now) return false;
        mark[v] = now;
        return true;
    }
};

// The largest of values seen by each thread of a loop.
struct ThreadLargest {
    // One slot per thread, so see() needs no lock. largest() is meant for after the loop and needs
    // at least one slot, because it dereferences the result of max_element.
    std::vector<std::int32_t> best;
    explicit ThreadLargest(int threads) : best(static_cast<std::size_t>(threads), 0) {}
    void see(int t, std::int32_t v)
    {
        std::int32_t& b = best[static_cast<std::size_t>(t)];
        b = std::max(b, v);
    }
    std::int32_t largest() const { return *std::max_element(best.begin(), best.end()); }
};

} // namespace

// Corner numbers must lie in 1 .. nnode, because they index the tables directly. The widths are
// computed from the mesh alone and do not depend on the condition file.
void meshNeighbourhoodWidths(const std::int32_t* N1, const std::int32_t* N2, const std::int32_t* N3, std::int32_t nelem,
                             std::int32_t nnode, ConditionSizes& s)
{
    const std::size_t ne = static_cast<std::size_t>(std::max(nelem, 0));
    const std::size_t nn = static_cast<std::size_t>(std::max(nnode, 0));
    auto corner = [&](std::size_t e, int k) {
        const std::int32_t* c = k == 0 ? N1 : (k == 1 ? N2 : N3);
        return static_cast<std::size_t>(c[e]); // 1-based
    };

    // Triangles at each node (CSR).
    std::vector<std::size_t> start(nn + 2, 0);
    // Counts the triangles of node n one place ahead, in start[n + 1], so that the running sum
    // below turns the counts into row starts.
    for (std::size_t e = 0; e < ne; ++e)
        for (int k = 0; k < 3; ++k) ++start[corner(e, k) + 1];
    // For triangles (1,2,3) and (2,3,4), start[1] .. start[5] become 0, 1, 3, 5, 6. Node 2 then
    // owns entries 1 and 2, one for each triangle.
    for (std::size_t n = 1; n <= nn + 1; ++n) start[n] += start[n - 1];
    // A second copy of the row starts serves as write positions, which leaves `start` intact for
    // the lookups below.
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    std::vector<std::size_t> elemsAt(start[nn + 1]);
    for (std::size_t e = 0; e < ne; ++e)
        for (int k = 0; k < 3; ++k) elemsAt[fill[corner(e, k)]++] = e;
    // A node listed twice in one triangle would list the triangle twice at
    // it; the counts below use marks, so duplicates do no harm. Every node
    // and every triangle is counted on its own, on the threads (the widths
    // are the largest counts, whatever the order).

    const int nodeThreads = loopThreads(static_cast<std::int64_t>(nn));
    ThreadLargest ringMax(nodeThreads), nbr2Max(nodeThreads), elemsMax(nodeThreads);
#pragma omp parallel num_threads(nodeThreads) if (nodeThreads > 1)
    {
        const int t = nodeThreads > 1 ? omp_get_thread_num() : 0;
        // Declared inside the parallel region, so each thread has its own marks. Sharing them
        // would mix the neighbourhoods of different nodes.
        Stamps nodeMark(nn), elemMark(ne);
        std::vector<std::size_t> a;
#pragma omp for schedule(static, 4096)
        for (std::int64_t q = 1; q <= static_cast<std::int64_t>(nn); ++q) {
            const std::size_t n = static_cast<std::size_t>(q);
            // C(n)
            elemMark.next();
            std::int32_t c = 0;
            // add() gives 1 the first time a triangle is seen and 0 after that, so the sum counts
            // distinct triangles.
            for (std::size_t i = start[n]; i < start[n + 1]; ++i) c += elemMark.add(elemsAt[i]);
            elemsMax.see(t, c);
            // A(n)
            nodeMark.next();
            a.clear();
            // The node belongs to its own ring. For triangles (1,2,3) and (2,3,4), A(2) is 2, 1,
            // 3, 4 and has size 4.
            nodeMark.add(n);
            a.push_back(n);
            for (std::size_t i = start[n]; i < start[n + 1]; ++i)
                for (int k = 0; k < 3; ++k) {
                    const std::size_t m = corner(elemsAt[i], k);
                    if (nodeMark.add(m)) a.push_back(m);
                }
            ringMax.see(t, static_cast<std::int32_t>(a.size()));
            // B(n): A(m) for every m in A(n); A(n) is already marked.
            std::int32_t b = static_cast<std::int32_t>(a.size());
            // The marks of A(n) are kept, so b grows only by nodes outside it. These are counted
            // but not appended, and `a` stays as A(n).
            for (std::size_t j = 0, na = a.size(); j < na; ++j) {
                const std::size_t m = a[j];
                for (std::size_t i = start[m]; i < start[m + 1]; ++i)
                    for (int k = 0; k < 3; ++k) b += nodeMark.add(corner(elemsAt[i], k));
            }
            nbr2Max.see(t, b);
        }
    }

    // Triangle rings: R1 .. R4 by breadth-first steps through shared nodes.
    // A node whose triangles a step has taken once adds nothing when reached
    // again, so each node is expanded once per triangle.
    const int elemThreads = loopThreads(static_cast<std::int64_t>(ne));
    ThreadLargest p1Max(elemThreads), p2Max(elemThreads), r4Max(elemThreads);
#pragma omp parallel num_threads(elemThreads) if (elemThreads > 1)
    {
        const int t = elemThreads > 1 ? omp_get_thread_num() : 0;
        Stamps elemMark(ne), expanded(nn), ringNodes(nn);
        std::vector<std::size_t> frontier, next;
#pragma omp for schedule(static, 4096)
        for (std::int64_t q = 0; q < static_cast<std::int64_t>(ne); ++q) {
            const std::size_t e = static_cast<std::size_t>(q);
            // Three separate marks are needed: triangles already reached, nodes whose triangles
            // were already taken, and nodes already counted.
            elemMark.next();
            expanded.next();
            ringNodes.next();
            elemMark.add(e);
            frontier.assign(1, e);
            std::int32_t members = 0, nodes = 0;
            for (int k = 0; k < 3; ++k) nodes += ringNodes.add(corner(e, k));
            for (int step = 1; step <= 4; ++step) {
                next.clear();
                for (std::size_t m : frontier)
                    for (int k = 0; k < 3; ++k) {
                        const std::size_t n = corner(m, k);
                        if (!expanded.add(n)) continue;
                        for (std::size_t i = start[n]; i < start[n + 1]; ++i)
                            if (elemMark.add(elemsAt[i])) next.push_back(elemsAt[i]);
                    }
                // e was marked before the first step, so `members` counts the triangles of the
                // four rings without e itself.
                members += static_cast<std::int32_t>(next.size());
                // Node counts are wanted for the first two rings alone. With triangles (1,2,3) and
                // (2,3,4), step 1 gives 3 + 1 = 4 nodes; step 2 finds no new triangle and records
                // 4 again.
                if (step <= 2) {
                    // Nodes of e and of the ring so far.
                    for (std::size_t f : next)
                        for (int k = 0; k < 3; ++k) nodes += ringNodes.add(corner(f, k));
                    (step == 1 ? p1Max : p2Max).see(t, nodes);
                }
                frontier.swap(next);
            }
            r4Max.see(t, members);
        }
    }

    // The ring width is one more than the largest A(n). An empty mesh gets 2, the same as a mesh
    // whose nodes belong to no triangle, where A(n) is just n.
    s.RING_WIDTH = nn == 0 ? 2 : std::max(1, 1 + ringMax.largest());
    s.NBR2_WIDTH = std::max(1, nbr2Max.largest());
    s.NODE_ELEMS_WIDTH = std::max(1, elemsMax.largest());
    s.STENCIL1_WIDTH = std::max(1, p1Max.largest());
    s.STENCIL2_WIDTH = std::max(1, p2Max.largest());
    s.RING4_WIDTH = std::max(1, r4Max.largest());
}

// Besides the returned sizes, this changes gc: NBOUND, SURVEY_MODE and LAYER_MODE are read into
// it, and NLEVEL_GROUP when section interfaces are used.
ConditionSizes READ_CONDITION_SIZES(const std::int32_t* ELEM_N1, const std::int32_t* ELEM_N2,
                                    const std::int32_t* ELEM_N3, std::int32_t NELEM, std::int32_t NNODE,
                                    std::int32_t nphyto, std::int32_t nzoo, int fid, int& ier, GlobalConditions& gc)
{
    CalcAccess calc(fid, ier);
    ConditionSizes s;
    boundaryGroups(calc, s, gc);
    inflowPoints(calc, NNODE, nphyto, nzoo, s, gc);
    surveyFiles(calc, s, gc);
    layerLevels(calc, NNODE, s, gc);
    meshNeighbourhoodWidths(ELEM_N1, ELEM_N2, ELEM_N3, NELEM, NNODE, s);
    return s;
}

} // namespace layerflow
