// The mesh files and the plot file of a run.
#include "layerflow/driver/RunFiles.h"

#include "layerflow/core/Messages.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/output/Steps.h"

#include <solver/Cp932.h>
#include <solver/Format.h>
#include <solver/TextFile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using solver::FastRecord;
using solver::FastValue;

// What the buffer of a file holds before it is written out.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

[[noreturn]] void dumpFileError() { stopWith({"", " EXTERNAL DUMP FILE ERROR . CHECK DUMP FILE . "}); }

void openOrStop(solver::TextFile& file, const std::string& path)
{
    try {
        file.openReplace(path);
    } catch (const solver::FileOpenError&) {
        dumpFileError();
    }
}

// Appends the values of one write statement in the layout of `line` (one
// full pass of its fields a line; the last line may be shorter), writing
// the buffer out whenever it grows large.
template <typename T>
void appendValues(solver::TextFile& file, std::string& out, const FastRecord& line, const T* values, std::size_t n)
{
    const std::size_t per = line.fields();
    std::vector<FastValue> buf(per, FastValue(0));
    std::size_t i = 0;
    for (; i + per <= n; i += per) {
        for (std::size_t j = 0; j < per; ++j) buf[j] = FastValue(values[i + j]);
        line.append(out, buf.data(), per);
        if (out.size() >= kFlushBytes) {
            file.writeBytes(out);
            out.clear();
        }
    }
    const std::size_t rest = n - i;
    if (rest > 0 || n == 0) {
        for (std::size_t j = 0; j < rest; ++j) buf[j] = FastValue(values[i + j]);
        line.append(out, buf.data(), rest);
    }
}

template <typename T, int R>
void appendArray(solver::TextFile& file, std::string& out, const FastRecord& line, const solver::FArray<T, R>& a,
                 std::size_t n)
{
    appendValues(file, out, line, a.data(), std::min(n, static_cast<std::size_t>(a.size())));
}

const FastRecord& realLines()
{
    static const FastRecord line("(10E12.5)");
    return line;
}

const FastRecord& flagLine()
{
    static const FastRecord line("(I10)");
    return line;
}

// A coordinate of "Meshdata.node" in F10.3; one that fills or overflows the
// field is written in full after a blank, so that it stays apart from the
// field before it.
void appendCoordinate(std::string& out, double v)
{
    const std::string field = solver::formatFixed(v, 10, 3);
    if (field[0] == ' ') {
        out += field;
        return;
    }
    const std::string full = solver::formatFixed(v, 60, 3);
    out += ' ';
    out.append(full, full.find_first_not_of(' '), std::string::npos);
}

void writeMeshFiles(Run& r)
{
    const std::string nodePath = meshNodeFile(r.gc.PLOT_FILE), elePath = meshEleFile(r.gc.PLOT_FILE);
    solver::TextFile node, ele;
    openOrStop(node, nodePath);
    openOrStop(ele, elePath);
    const I32 nnode = r.d.NNODE, nelem = r.d.NELEM;
    std::string out = solver::Layout("(I7, 3I3)").format({nnode, 2, 0, 1});
    for (I32 i = 1; i <= nnode; ++i) {
        out += solver::formatInteger(i, 10);
        appendCoordinate(out, r.grid.NODE_X(i));
        appendCoordinate(out, r.grid.NODE_Y(i));
        out += solver::formatInteger(r.m.NODE_CODE(i) != 0 ? 1 : 0, 10);
        out += '\n';
        if (out.size() >= kFlushBytes) {
            node.writeBytes(out);
            out.clear();
        }
    }
    node.writeBytes(out);
    node.close();
    out = solver::Layout("(I7, 3I3)").format({nelem, 3, 0});
    const FastRecord triangle("(4I10)");
    for (I32 e = 1; e <= nelem; ++e) {
        triangle.append(out, {e, r.grid.ELEM_N1(e), r.grid.ELEM_N2(e), r.grid.ELEM_N3(e)});
        if (out.size() >= kFlushBytes) {
            ele.writeBytes(out);
            out.clear();
        }
    }
    ele.writeBytes(out);
    ele.close();
}

} // namespace

std::string meshFolder(const std::string& plotFile)
{
    const std::size_t slash = plotFile.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : plotFile.substr(0, slash + 1);
}

std::string meshNodeFile(const std::string& plotFile) { return meshFolder(plotFile) + "Meshdata.node"; }

std::string meshEleFile(const std::string& plotFile) { return meshFolder(plotFile) + "Meshdata.ele"; }

namespace {

bool sameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

} // namespace

void checkRunFileNames(const GlobalConditions& gc, const std::string& calcFile)
{
    struct Written {
        const char* key;
        std::string path;
        std::string what; // how the message names the file
    };
    std::vector<Written> written;
    if (gc.icon(1) == 0) written.push_back({"PRINT_FILE", gc.PRINT_FILE, "the print file"});
    if (gc.icon(5) != 0) {
        written.push_back({"PLOT_FILE", gc.PLOT_FILE, "the plot file"});
        written.push_back({"PLOT_FILE", meshNodeFile(gc.PLOT_FILE), "its mesh file"});
        written.push_back({"PLOT_FILE", meshEleFile(gc.PLOT_FILE), "its mesh file"});
    }
    if (gc.icon(4) != 0) written.push_back({"OR_FILE", gc.OR_FILE, "the restart output"});
    for (const Written& w : written) {
        const std::string named = w.what + " \"" + w.path + "\"";
        if (sameFile(w.path, calcFile)) {
            stopWith({std::string(" Key \"") + w.key + "\": " + named + " is the calculation file."});
        }
        if (gc.icon(3) != 0 && std::string(w.key) != "OR_FILE" && sameFile(w.path, gc.IR_FILE)) {
            stopWith({std::string(" Key \"") + w.key + "\": " + named + " is the restart input (\"IR_FILE\")."});
        }
    }
}

void openPlotFiles(Run& r)
{
    const GlobalConditions& gc = r.gc;
    const ModelArrays& m = r.m;
    r.plotFile = std::make_unique<solver::TextFile>();
    solver::TextFile& plot = *r.plotFile;
    openOrStop(plot, gc.PLOT_FILE);
    std::string out = solver::toCp932(gc.TITLE);
    out.resize(256, ' ');
    out += '\n';
    out += solver::Layout("(10I5)").format({r.d.NLAYER, r.d.NELEM, r.d.NNODE, gc.NGRAIN});
    const FastRecord node("(I5, 2F15.3, 2F10.3, I5)");
    for (I32 i = 1; i <= r.d.NNODE; ++i) {
        node.append(out, {i, r.grid.NODE_X(i), r.grid.NODE_Y(i), m.BED_ELEV(i), m.DEPTH_INIT(i), m.NODE_CODE(i)});
        if (out.size() >= kFlushBytes) {
            plot.writeBytes(out);
            out.clear();
        }
    }
    const FastRecord triangle("(4I5, F10.4)");
    for (I32 e = 1; e <= r.d.NELEM; ++e) {
        triangle.append(out, {e, r.grid.ELEM_N1(e), r.grid.ELEM_N2(e), r.grid.ELEM_N3(e), m.ELEM_MANNING(e)});
        if (out.size() >= kFlushBytes) {
            plot.writeBytes(out);
            out.clear();
        }
    }
    plot.writeBytes(out);
    writeMeshFiles(r);
}

void writePlotRecord(Run& r)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    const Constants& c = r.c;
    const I32 nnode = r.d.NNODE;
    const std::size_t layered = static_cast<std::size_t>(nnode) * static_cast<std::size_t>(r.d.NLAYER);
    for (I32 i = 1; i <= nnode; ++i) m.LAYER_THICK(i, 1) = m.H_SURF(i);
    if (gc.icon(7) >= 1 && gc.icon(7) <= 3) DERIVE_WQ_OUTPUT(r.d, m, gc);
    solver::TextFile& plot = *r.plotFile;
    std::string out;
    out.reserve(kFlushBytes + 4096);
    FastRecord("(F10.2)").append(out, {gc.TIME});
    static const FastRecord wetLines("(12I10)");
    appendArray(plot, out, wetLines, m.WET_LAYER, layered);
    const FastRecord& reals = realLines();
    for (const solver::FArray<double, 2>* a : {&m.LAYER_THICK, &m.U_VEL, &m.V_VEL, &m.W_VEL})
        appendArray(plot, out, reals, *a, layered);
    flagLine().append(out, {c.DEN_FLAG});
    if (c.DEN_FLAG == 1) {
        appendArray(plot, out, reals, m.TEMPERATURE, layered);
        appendArray(plot, out, reals, m.CHLORINITY, layered);
    }
    flagLine().append(out, {c.WQ_FLAG});
    if (c.WQ_FLAG >= 1 && c.WQ_FLAG <= 3) {
        appendArray(plot, out, reals, m.OUT_COD, layered);
        if (c.WQ_FLAG >= 2) {
            appendArray(plot, out, reals, m.OUT_TP, layered);
            appendArray(plot, out, reals, m.OUT_TN, layered);
            appendArray(plot, out, reals, c.WQ_FLAG == 2 ? m.DO6 : m.DO10, layered);
        }
    }
    flagLine().append(out, {c.SED_FLAG});
    if (c.SED_FLAG == 1) {
        appendArray(plot, out, reals, m.BED_ELEV, static_cast<std::size_t>(nnode));
        std::vector<double> bedload(2 * static_cast<std::size_t>(nnode));
        for (I32 i = 1; i <= nnode; ++i) {
            bedload[2 * static_cast<std::size_t>(i) - 2] = m.BEDLOAD_X(i);
            bedload[2 * static_cast<std::size_t>(i) - 1] = m.BEDLOAD_Y(i);
        }
        appendValues(plot, out, reals, bedload.data(), bedload.size());
        flagLine().append(out, {c.SUS_FLAG});
        if (c.SUS_FLAG == 1) appendArray(plot, out, reals, m.SUS_LOAD, layered);
    }
    plot.writeBytes(out);
}

void closePlotFile(Run& r)
{
    if (r.plotFile) r.plotFile->close();
    r.plotFile.reset();
}

} // namespace layerflow
