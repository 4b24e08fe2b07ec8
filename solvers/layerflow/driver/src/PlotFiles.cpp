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

// The static is built on the first call and shared afterwards, so the format text is parsed once
// and not for each field written. A full line holds ten values of 12 characters.
const FastRecord& realLines()
{
    static const FastRecord line("(10E12.5)");
    return line;
}

const FastRecord& flagLines()
{
    static const FastRecord line("(12I10)");
    return line;
}

const FastRecord& flagLine()
{
    static const FastRecord line("(I10)");
    return line;
}

[[noreturn]] void dumpFileError() { stopWith({"", " EXTERNAL DUMP FILE ERROR . CHECK DUMP FILE . "}); }

// Turns a failed open into the program's own stop message, for the plot file and both mesh files
// alike. Other exceptions pass through to the caller.
void openOrStop(solver::TextFile& file, const std::string& path)
{
    try {
        file.openReplace(path);
    } catch (const solver::FileOpenError&) {
        dumpFileError();
    }
}

// A coordinate of "Meshdata.node" in F10.3; one that fills or overflows the
// field is written in full after a blank, so that it stays apart from the
// field before it.
void appendCoordinate(std::string& out, double v)
{
    // 1234.5 gives "  1234.500", whose leading blank already separates it. 123456.789 fills all
    // ten places, so it takes the longer way below and gains a blank in front.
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
        // The mesh file gets only 0 or 1 here, while the plot file records NODE_CODE itself.
        out += solver::formatInteger(r.m.NODE_CODE(i) != 0 ? 1 : 0, 10);
        out += '\n';
        // Writing out at 1 MiB keeps the buffer small however large the mesh is. What is left
        // after the loop goes out with the write that follows it.
        if (out.size() >= kFlushBytes) {
            node.writeBytes(out);
            out.clear();
        }
    }
    node.writeBytes(out);
    node.close();
    // Assigned, not appended: the buffer still holds the last node lines, which must not reach the
    // element file.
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
    // Both separators count, and the last one is kept so that a name can be appended directly:
    // "out/run1.plt" gives "out/". A bare "run1.plt" gives an empty folder, which puts the mesh
    // files in the current directory. The mesh names depend on the folder alone, so plot files in
    // one folder share them.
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
    // This sees through links and different spellings, but it needs files that exist. An output
    // that is not there yet falls through to the comparison of normalised paths below, where an
    // error in either path counts as different files.
    if (fs::equivalent(a, b, ec)) return true;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

} // namespace

// Belongs before the outputs are opened, because opening the plot and mesh files replaces what
// stands under their names. Only outputs that are switched on are compared, and the first clash
// stops the run.
void checkRunFileNames(const GlobalConditions& gc, const std::string& calcFile)
{
    struct Written {
        const char* key;
        std::string path;
        std::string what; // how the message names the file
    };
    std::vector<Written> written;
    if (gc.printFileOn()) written.push_back({"PRINT_FILE", gc.PRINT_FILE, "the print file"});
    if (gc.plotFileOn()) {
        written.push_back({"PLOT_FILE", gc.PLOT_FILE, "the plot file"});
        written.push_back({"PLOT_FILE", meshNodeFile(gc.PLOT_FILE), "its mesh file"});
        written.push_back({"PLOT_FILE", meshEleFile(gc.PLOT_FILE), "its mesh file"});
    }
    if (gc.restartOutputOn()) written.push_back({"OR_FILE", gc.OR_FILE, "the restart output"});
    for (const Written& w : written) {
        const std::string named = w.what + " \"" + w.path + "\"";
        if (sameFile(w.path, calcFile)) {
            stopWith({std::string(" Key \"") + w.key + "\": " + named + " is the calculation file."});
        }
        // OR_FILE may name the restart input: restartOutput gives its file that name only on
        // closing it complete, so a run can replace the state it started from.
        if (gc.restartInputOn() && std::string(w.key) != "OR_FILE" && sameFile(w.path, gc.IR_FILE)) {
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
    // Pads or cuts the title to 256 bytes, counted after the conversion to CP932, so the first
    // line has a fixed length.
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

// Writes n values with as many to a line as the format has fields. With ten fields, 23 values give
// two full lines and one of three, while 20 give two lines and no partial one.
template <typename T>
void PlotRecord::append(const FastRecord& line, const T* values, std::size_t n)
{
    const std::size_t per = line.fields();
    std::vector<FastValue> buf(per, FastValue(0));
    std::size_t i = 0;
    for (; i + per <= n; i += per) {
        for (std::size_t j = 0; j < per; ++j) buf[j] = FastValue(values[i + j]);
        line.append(out_, buf.data(), per);
        if (out_.size() >= kFlushBytes) {
            file_.writeBytes(out_);
            out_.clear();
        }
    }
    const std::size_t rest = n - i;
    // An empty list still appends one record without values; an exact multiple adds nothing more.
    if (rest > 0 || n == 0) {
        for (std::size_t j = 0; j < rest; ++j) buf[j] = FastValue(values[i + j]);
        line.append(out_, buf.data(), rest);
    }
}

void PlotRecord::time(double t) { FastRecord("(F10.2)").append(out_, {t}); }

void PlotRecord::flag(std::int32_t value) { flagLine().append(out_, {value}); }

void PlotRecord::flags(const std::int32_t* values, std::size_t n) { append(flagLines(), values, n); }

void PlotRecord::reals(const double* values, std::size_t n) { append(realLines(), values, n); }

namespace {

// The rows 1..rows of layers 1..layers of a, node index fastest: the
// array's own storage when its rows are exactly those, else a copy.
template <typename T>
const T* layeredValues(const solver::FArray<T, 2>& a, const char* name, I32 rows, I32 layers, std::vector<T>& copy)
{
    requireExtent(a, name, 1, rows);
    requireExtent(a, name, 2, layers);
    // With equal row counts the wanted layers lie together at the start of the storage. Otherwise
    // each column has surplus rows to drop: 4 rows and 2 layers of a 5-row array become 8 values,
    // with layer 2 starting at offset 4.
    if (a.extent(1) == rows) return a.data();
    copy.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(layers));
    for (I32 k = 1; k <= layers; ++k)
        std::copy_n(&a(1, k), rows, copy.begin() + static_cast<std::ptrdiff_t>(k - 1) * rows);
    return copy.data();
}

std::size_t count(I32 rows, I32 layers)
{
    // Negative counts become 0 before the multiplication; cast directly, they would turn into huge
    // unsigned sizes.
    return static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(layers, 0));
}

} // namespace

void PlotRecord::flags(const solver::FArray<std::int32_t, 2>& a, const char* name, I32 rows, I32 layers)
{
    // Declared here because the returned pointer may point into it and must stay valid until the
    // values are formatted.
    std::vector<std::int32_t> copy;
    flags(layeredValues(a, name, rows, layers, copy), count(rows, layers));
}

void PlotRecord::reals(const solver::FArray<double, 2>& a, const char* name, I32 rows, I32 layers)
{
    std::vector<double> copy;
    reals(layeredValues(a, name, rows, layers, copy), count(rows, layers));
}

void PlotRecord::reals(const solver::FArray<double, 1>& a, const char* name, I32 rows)
{
    requireExtent(a, name, 1, rows);
    reals(a.data(), count(rows, 1));
}

void PlotRecord::pairs(const solver::FArray<double, 1>& a, const solver::FArray<double, 1>& b, I32 rows)
{
    requireExtent(a, "the first of a pair", 1, rows);
    requireExtent(b, "the second of a pair", 1, rows);
    std::vector<double> both(2 * count(rows, 1));
    for (I32 i = 1; i <= rows; ++i) {
        // Interleaves the two arrays: node 1 fills places 0 and 1, node 3 places 4 and 5. A full
        // line of ten values thus holds five pairs.
        both[2 * static_cast<std::size_t>(i) - 2] = a(i);
        both[2 * static_cast<std::size_t>(i) - 1] = b(i);
    }
    reals(both.data(), both.size());
}

// The other methods leave text in the buffer until it reaches the flush size, so the end of a
// record goes to the file only here.
void PlotRecord::finish()
{
    file_.writeBytes(out_);
    out_.clear();
}

// Needs the plot file opened by openPlotFiles, as the pointer is used unchecked. The order of the
// calls is the layout of the record.
void writePlotRecord(Run& r)
{
    ModelArrays& m = r.m;
    const GlobalConditions& gc = r.gc;
    const Constants& c = r.c;
    const I32 nnode = r.d.NNODE, nlayer = r.d.NLAYER;
    DERIVE_WQ_OUTPUT(r.d, m, gc);
    PlotRecord p(*r.plotFile);
    p.time(gc.TIME);
    p.flags(m.WET_LAYER, "WET_LAYER", nnode, nlayer);
    // Layer 1 is recorded from H_SURF, in a copy that leaves the model's LAYER_THICK alone. The
    // temporary lives until this statement ends, long enough for the pointer taken from it.
    p.reals(recordedThickness(m, nnode), "LAYER_THICK", nnode, nlayer);
    p.reals(m.U_VEL, "U_VEL", nnode, nlayer);
    p.reals(m.V_VEL, "V_VEL", nnode, nlayer);
    p.reals(m.W_VEL, "W_VEL", nnode, nlayer);
    p.flag(c.DEN_FLAG);
    if (c.DEN_FLAG == 1) {
        p.reals(m.TEMPERATURE, "TEMPERATURE", nnode, nlayer);
        p.reals(m.CHLORINITY, "CHLORINITY", nnode, nlayer);
    }
    // The flag is written even when no data follow, so a reader can tell which block comes next.
    // Value 1 brings OUT_COD alone, 2 adds OUT_TP, OUT_TN and DO6, and 3 has DO10 in place of DO6.
    p.flag(c.WQ_FLAG);
    if (c.WQ_FLAG >= 1 && c.WQ_FLAG <= 3) {
        p.reals(m.OUT_COD, "OUT_COD", nnode, nlayer);
        if (c.WQ_FLAG >= 2) {
            p.reals(m.OUT_TP, "OUT_TP", nnode, nlayer);
            p.reals(m.OUT_TN, "OUT_TN", nnode, nlayer);
            if (c.WQ_FLAG == 2) {
                p.reals(m.DO6, "DO6", nnode, nlayer);
            } else {
                p.reals(m.DO10, "DO10", nnode, nlayer);
            }
        }
    }
    p.flag(c.SED_FLAG);
    if (c.SED_FLAG == 1) {
        p.reals(m.BED_ELEV, "BED_ELEV", nnode);
        p.pairs(m.BEDLOAD_X, m.BEDLOAD_Y, nnode);
        // This flag stands inside the sediment block, so it is absent from the record unless
        // SED_FLAG is 1.
        p.flag(c.SUS_FLAG);
        if (c.SUS_FLAG == 1) p.reals(m.SUS_LOAD, "SUS_LOAD", nnode, nlayer);
    }
    p.finish();
}

void closePlotFile(Run& r)
{
    // A run without a plot file has a null pointer here, and the reset makes a second call do
    // nothing.
    if (r.plotFile) r.plotFile->close();
    r.plotFile.reset();
}

} // namespace layerflow
