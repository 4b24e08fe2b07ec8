#include "layerflow/input/ConditionSizes.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/Conditions.h"
#include "layerflow/core/CalcAccess.h"

#include <solver/FloatingPoint.h>
#include <solver/ListReader.h>

#include <algorithm>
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
    s.SERIES_LONGEST = 1;
    s.TIDE_LONGEST = 1;
    s.BND_NODE_MAX = 0;
    for (int g = 1; g <= gc.NBOUND; ++g) {
        std::int32_t nodes = 0;
        calc.bcIndicesSize("IPON_PARM", g, nodes);
        if (nodes <= 0) {
            stopWith({" Boundary group" + iw(g, 4) + " of \"IPON_PARM\" has no node."});
        }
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
            if (calc.bcFunctionalSize("IPON_PARM", g, "TIDAL_C", m) && seriesOk(m)) {
                s.TIDE_LONGEST = std::max(s.TIDE_LONGEST, std::min(count, m));
            }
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
    solver::FArray<std::int32_t, 1> active(count);
    for (int g = 1; g <= count; ++g) {
        const std::string G = iw(g, 5);
        std::int32_t prt = 0;
        calc.complexInteger("IN_OUT_FLOW_CB", g, "ICB_PRT", prt);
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
        for (int i = 0; i < kSurveyLinesMax; ++i) {
            const std::string line = reader.readLine();
            if (!line.empty() && line[0] == '#') break;
            ++lines;
            reader.backspace();
            double v[5];
            reader.read(v[0], v[1], v[2], v[3], v[4]);
        }
        return lines;
    } catch (const solver::EndOfFileError&) {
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
        s.NAREA = 1;
        s.MAXROW = 1;
        return;
    }
    std::int32_t count = 0;
    calc.complexCount("AREA_CORD", count);
    s.NAREA = count;
    s.MAXROW = 1;
    for (int g = 1; g <= count; ++g) {
        std::int32_t kind = 0;
        calc.complexInteger("AREA_CORD", g, "IAREA", kind);
        if (kind != 1 && kind != 2) continue;
        std::string path;
        calc.complexText("AREA_CORD", g, "SURVEY_FILE", path);
        bool readable = false;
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
    if (!gc.sectionInterfaces()) return;
    solver::FArray<double, 1> area(NNODE);
    calc.nodeReals("LAY_AREA", area.data(), NNODE);
    std::int32_t k = 1;
    for (std::int32_t i = 1; i <= NNODE; ++i) k = std::max(k, solver::truncInt32(area(i)));
    calc.complexCount("LAY_LEVEL", gc.NLEVEL_GROUP);
    for (int g = 1; g <= gc.NLEVEL_GROUP; ++g) {
        double no = 0.0;
        calc.complexReal("LAY_LEVEL", g, "LAY_DM_NO", no);
        s.MAXROW = std::max(s.MAXROW, solver::truncInt32(no));
    }
    s.NAREA = std::max(s.NAREA, k);
}

} // namespace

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
    for (std::size_t e = 0; e < ne; ++e)
        for (int k = 0; k < 3; ++k) ++start[corner(e, k) + 1];
    for (std::size_t n = 1; n <= nn + 1; ++n) start[n] += start[n - 1];
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    std::vector<std::size_t> elemsAt(start[nn + 1]);
    for (std::size_t e = 0; e < ne; ++e)
        for (int k = 0; k < 3; ++k) elemsAt[fill[corner(e, k)]++] = e;
    // A node listed twice in one triangle would list the triangle twice at
    // it; the counts below use marks, so duplicates do no harm.

    std::vector<std::size_t> nodeMark(nn + 1, 0), elemMark(ne, 0);
    std::size_t stamp = 0;

    std::int32_t ringMax = 0, nbr2Max = 0, elemsMax = 0;
    std::vector<std::size_t> a;
    for (std::size_t n = 1; n <= nn; ++n) {
        // C(n)
        ++stamp;
        std::int32_t c = 0;
        for (std::size_t i = start[n]; i < start[n + 1]; ++i) {
            if (elemMark[elemsAt[i]] != stamp) {
                elemMark[elemsAt[i]] = stamp;
                ++c;
            }
        }
        elemsMax = std::max(elemsMax, c);
        // A(n)
        ++stamp;
        a.clear();
        nodeMark[n] = stamp;
        a.push_back(n);
        for (std::size_t i = start[n]; i < start[n + 1]; ++i) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t m = corner(elemsAt[i], k);
                if (nodeMark[m] != stamp) {
                    nodeMark[m] = stamp;
                    a.push_back(m);
                }
            }
        }
        ringMax = std::max(ringMax, static_cast<std::int32_t>(a.size()));
        // B(n): A(m) for every m in A(n); A(n) is already marked.
        std::int32_t b = static_cast<std::int32_t>(a.size());
        for (std::size_t j = 0, na = a.size(); j < na; ++j) {
            const std::size_t m = a[j];
            for (std::size_t i = start[m]; i < start[m + 1]; ++i) {
                for (int k = 0; k < 3; ++k) {
                    const std::size_t p = corner(elemsAt[i], k);
                    if (nodeMark[p] != stamp) {
                        nodeMark[p] = stamp;
                        ++b;
                    }
                }
            }
        }
        nbr2Max = std::max(nbr2Max, b);
    }

    // Triangle rings: R1 .. R4 by breadth-first steps through shared nodes.
    std::int32_t p1Max = 0, p2Max = 0, r4Max = 0;
    std::vector<std::size_t> frontier, next, members;
    for (std::size_t e = 0; e < ne; ++e) {
        ++stamp;
        elemMark[e] = stamp;
        frontier.assign(1, e);
        members.clear();
        for (int step = 1; step <= 4; ++step) {
            next.clear();
            for (std::size_t m : frontier) {
                for (int k = 0; k < 3; ++k) {
                    const std::size_t n = corner(m, k);
                    for (std::size_t i = start[n]; i < start[n + 1]; ++i) {
                        const std::size_t t = elemsAt[i];
                        if (elemMark[t] != stamp) {
                            elemMark[t] = stamp;
                            next.push_back(t);
                        }
                    }
                }
            }
            members.insert(members.end(), next.begin(), next.end());
            if (step == 1 || step == 2) {
                // Nodes of e and of the ring so far.
                const std::size_t nodeStamp = ++stamp;
                std::int32_t count = 0;
                auto addNodes = [&](std::size_t t) {
                    for (int k = 0; k < 3; ++k) {
                        const std::size_t p = corner(t, k);
                        if (nodeMark[p] != nodeStamp) {
                            nodeMark[p] = nodeStamp;
                            ++count;
                        }
                    }
                };
                addNodes(e);
                for (std::size_t t : members) addNodes(t);
                (step == 1 ? p1Max : p2Max) = std::max(step == 1 ? p1Max : p2Max, count);
                // Keep the triangle marks of this element's search valid.
                const std::size_t elemStamp = nodeStamp + 1;
                stamp = elemStamp;
                elemMark[e] = elemStamp;
                for (std::size_t t : members) elemMark[t] = elemStamp;
            }
            frontier.swap(next);
        }
        r4Max = std::max(r4Max, static_cast<std::int32_t>(members.size()));
    }

    s.RING_WIDTH = nn == 0 ? 2 : std::max(1, 1 + ringMax);
    s.NBR2_WIDTH = std::max(1, nbr2Max);
    s.NODE_ELEMS_WIDTH = std::max(1, elemsMax);
    s.STENCIL1_WIDTH = std::max(1, p1Max);
    s.STENCIL2_WIDTH = std::max(1, p2Max);
    s.RING4_WIDTH = std::max(1, r4Max);
}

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
