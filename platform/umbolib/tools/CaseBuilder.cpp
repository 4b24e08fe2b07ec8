/*
 * Turns a text case description, and the node and element files of a triangle mesh, into calls
 * that write a calculation file. Lines hands out one tokenised line at a time and knows its place,
 * so a reader that meets a fault throws a CaseError naming file and line. applyCase picks a reader
 * by the first word of a statement; block readers then take further lines from the same Lines, so
 * the position in the text is shared between them. Statements take effect in text order, and a
 * grid must exist before attributes or solution arrays, whose lengths come from it.
 */
#include "CaseBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace umbolib {

namespace {

// Lines of a text file split into blank-separated tokens; "double quotes"
// keep blanks, \" and \\ escape inside them, # starts a comment.
class Lines {
public:
    explicit Lines(const std::string& path) : path_(path), in_(path)
    {
        if (!in_) throw CaseError("cannot open " + path);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // An unknown size counts as 0 bytes: atMost then gives 1 at most, and the vectors grow as
        // items arrive.
        bytes_ = ec ? 0 : static_cast<std::size_t>(size);
    }

    // Room to reserve for count items of at least bytesEach bytes of text
    // each: a count from a header is trusted only as far as the file could
    // hold it, so that a damaged count cannot reserve much; the lines that
    // hold the items then decide.
    std::size_t atMost(std::size_t count, std::size_t bytesEach) const
    {
        // In a file of 600 bytes, a count of 1000000 items of 6 bytes gives 101. The result is a
        // hint for reserve, not a limit on what is read.
        return std::min(count, bytes_ / bytesEach + 1);
    }

    // Skips lines that split into nothing (blank or comment), so after true the callers may use
    // tokens[0] unchecked. Skipped lines still count in lineNo_, which keeps the numbers in
    // messages equal to those of the text file.
    bool next(std::vector<std::string>& tokens)
    {
        std::string line;
        while (std::getline(in_, line)) {
            ++lineNo_;
            tokens = split(line);
            if (!tokens.empty()) return true;
        }
        return false;
    }

    // The place is the line read last, so at the end of a file it is the file's last line, and 0
    // when nothing was read.
    [[noreturn]] void fail(const std::string& msg) const
    {
        throw CaseError(path_ + ":" + std::to_string(lineNo_) + ": " + msg);
    }

    const std::string& path() const { return path_; }
    // Number of the line read last.
    int line() const { return lineNo_; }

private:
    // Example: the line string Title "a b" # note gives the tokens string, Title and a b. An empty
    // pair of quotes gives an empty token, so readers that need text must check for it.
    std::vector<std::string> split(const std::string& line)
    {
        std::vector<std::string> out;
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            // getline leaves the \r of a CRLF line end in place; taken as a blank, it does not
            // stick to the last token.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            // Reached only where a token would start: a#b stays one word, and a # inside quotes is
            // text.
            if (c == '#') break;
            std::string tok;
            if (c == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char q = line[i++];
                    // The character after a backslash is taken as it is, so an escaped quote does
                    // not close the token. A backslash that ends the line falls through as text,
                    // and the quote then counts as unclosed.
                    if (q == '\\' && i < line.size()) {
                        tok += line[i++];
                    } else if (q == '"') {
                        closed = true;
                        break;
                    } else {
                        tok += q;
                    }
                }
                if (!closed) fail("unclosed quote");
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
            }
            out.push_back(tok);
        }
        return out;
    }

    std::string path_;
    std::ifstream in_;
    std::size_t bytes_ = 0;
    int lineNo_ = 0;
};

int toInt(const Lines& in, const std::string& s)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The empty string is tested apart because strtol stops at its end at once, as after a full
    // number, and returns 0. For 12x, end stops at the x. The explicit bounds matter where long is
    // wider than int.
    if (s.empty() || *end != '\0' || errno != 0 || v < -2147483647L - 1 || v > 2147483647L)
        in.fail("not an integer: " + s);
    return int(v);
}

double toReal(const Lines& in, const std::string& s)
{
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also accepts the words inf and nan, which isfinite refuses; 1e999 is caught as
    // ERANGE.
    if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) in.fail("not a finite number: " + s);
    return v;
}

// Reads exactly count numbers from the following lines.
std::vector<double> numbers(Lines& in, std::size_t count)
{
    std::vector<double> out;
    // A number and its separator take two bytes at least.
    out.reserve(in.atMost(count, 2));
    std::vector<std::string> t;
    while (out.size() < count) {
        if (!in.next(t))
            in.fail("file ends after " + std::to_string(out.size()) + " of " + std::to_string(count) + " values");
        // Values may be spread over lines freely, but a line must not run past count: with 4 of 6
        // read, a line of 3 fails. Surplus on a later line is not seen here; it is left to the
        // caller's next read.
        if (out.size() + t.size() > count) in.fail("more values than the " + std::to_string(count) + " expected");
        for (auto& s : t) out.push_back(toReal(in, s));
    }
    return out;
}

// Whole numbers pass through double without loss here, since a double holds each 32-bit integer
// exactly. This lets integer arrays share the readers of real ones.
std::vector<int> integers(Lines& in, const std::vector<double>& v)
{
    std::vector<int> out;
    out.reserve(v.size());
    for (double x : v) {
        // The range test comes before the cast, as converting a double outside the range of int is
        // undefined.
        if (x != std::floor(x) || std::fabs(x) > 2147483647.0) in.fail("not an integer value: " + std::to_string(x));
        out.push_back(int(x));
    }
    return out;
}

// With the case file cases/c.txt, the name mesh/a.node becomes cases/mesh/a.node; an absolute name
// stays as it is.
std::string resolve(const Lines& in, const std::string& name)
{
    std::filesystem::path p(name);
    if (p.is_relative()) p = std::filesystem::path(in.path()).parent_path() / p;
    return p.string();
}

// A file named by a statement: resolved, and refused with the statement's
// place when it cannot be opened.
std::string openable(const Lines& in, const std::string& name)
{
    std::string p = resolve(in, name);
    if (!std::ifstream(p)) in.fail("cannot open " + p);
    return p;
}

// Values of an attribute or solution array: inline numbers, or "file PATH".
std::vector<double> arrayValues(Lines& in, const std::vector<std::string>& t, std::size_t first, std::size_t count)
{
    // first is the index just past the array's name: 3 for node-attribute real Z, 2 for node Z in
    // a solution. No token there means the values follow inline.
    if (t.size() == first) return numbers(in, count);
    if (t.size() == first + 2 && t[first] == "file") {
        Lines sub(openable(in, t[first + 1]));
        auto v = numbers(sub, count);
        std::vector<std::string> rest;
        // numbers stops once it has count values, so a further line in the separate file must be
        // looked for; inline, such a line would be read as the next statement.
        if (sub.next(rest)) sub.fail("more values than the " + std::to_string(count) + " expected");
        return v;
    }
    in.fail("values go on the lines after the name, or use: file PATH");
}

// Turns rows into columns: names a and b with the rows 0 1 and 2 3 give a = 0, 2 and b = 1, 3. The
// line end is consumed, so the caller goes on after the series.
Columns seriesRows(Lines& in, const std::vector<std::string>& names)
{
    if (names.empty()) in.fail("a series needs column names");
    Columns cols;
    for (auto& n : names) cols.push_back({n, {}});
    std::vector<std::string> t;
    while (true) {
        if (!in.next(t)) in.fail("series without \"end\"");
        if (t.size() == 1 && t[0] == "end") break;
        if (t.size() != names.size()) in.fail("a row needs " + std::to_string(names.size()) + " values");
        for (std::size_t i = 0; i < t.size(); ++i) cols[i].second.push_back(toReal(in, t[i]));
    }
    // The columns grow together, row by row, so the first one speaks for them all.
    if (cols.front().second.empty()) in.fail("series without rows");
    return cols;
}

// "integer|real|string|functional ITEM ..." within a scope; t[k] is the kind.
void itemStatement(CalcFile& f, Lines& in, const Scope& scope, const std::vector<std::string>& t, std::size_t k)
{
    // k is 0 for a top-level statement and 3 after bc TYPE INDEX, so the name is at k + 1 and the
    // value at k + 2.
    if (t.size() < k + 2) in.fail("missing item name");
    const std::string& kind = t[k];
    const std::string& item = t[k + 1];
    if (item.empty()) in.fail("empty item name");
    // Handled before the check for a single value, since the tokens after a functional's name are
    // its column names and the rows follow on later lines.
    if (kind == "functional") {
        f.writeFunctional(scope, item, seriesRows(in, {t.begin() + std::ptrdiff_t(k) + 2, t.end()}));
        return;
    }
    if (t.size() != k + 3) in.fail("expected one value for " + item);
    if (kind == "integer")
        f.writeInteger(scope, item, toInt(in, t[k + 2]));
    else if (kind == "real")
        f.writeReal(scope, item, toReal(in, t[k + 2]));
    else if (kind == "string")
        f.writeString(scope, item, t[k + 2]);
    else
        in.fail("unknown kind " + kind);
}

std::size_t locationCount(CalcFile& f, Lines& in, Location loc)
{
    // The grid is asked of the calculation file itself, so one written by an earlier statement or
    // already in the opened file serves alike.
    GridInfo g = f.grid();
    if (g.type == GridType::None) in.fail("the grid must come first");
    return std::size_t(loc == Location::Node ? g.nodeCount : g.cellCount);
}

void solutionBlock(CalcFile& f, Lines& in, const std::vector<std::string>& head)
{
    if (head.size() != 2) in.fail("solution needs its time");
    f.startSolution();
    f.writeSolutionTime(toReal(in, head[1]));
    std::vector<std::string> t;
    while (true) {
        if (!in.next(t)) in.fail("solution without \"end\"");
        const std::string& w = t[0];
        if (w == "end" && t.size() == 1) break;
        if ((w == "node" || w == "cell") && t.size() >= 2) {
            Location loc = w == "node" ? Location::Node : Location::Cell;
            std::size_t n = locationCount(f, in, loc);
            auto v = arrayValues(in, t, 2, n);
            f.writeSolutionValues(t[1], loc, v.data(), v.size());
        } else if (w == "coordinates") {
            std::size_t n = locationCount(f, in, Location::Node);
            auto v = arrayValues(in, t, 1, 3 * n);
            std::vector<double> x(n), y(n), z(n);
            // The values come node by node: for two nodes, 1 2 3 4 5 6 gives x = 1, 4, y = 2, 5
            // and z = 3, 6.
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = v[3 * i];
                y[i] = v[3 * i + 1];
                z[i] = v[3 * i + 2];
            }
            f.writeSolutionCoordinates(x.data(), y.data(), z.data(), n);
        } else if (w == "baseiterative" && t.size() == 4 && (t[1] == "integer" || t[1] == "real")) {
            bool integer = t[1] == "integer";
            // The conditional gives a double for either kind, so the flag has to tell which one
            // was meant.
            f.writeBaseIterative(t[2], integer ? toInt(in, t[3]) : toReal(in, t[3]), integer);
        } else {
            in.fail("unknown solution statement " + w);
        }
    }
    f.endSolution();
}

// After the `count` items of the count line (line `countLine`), nothing
// but comments may follow: a count below the lines would drop the items
// after it.
void countHoldsAll(Lines& in, int count, const char* items, int countLine)
{
    std::vector<std::string> t;
    if (in.next(t)) {
        in.fail("more lines than the " + std::to_string(count) + " " + items + " of the count line (line " +
                std::to_string(countLine) + ")");
    }
}

} // namespace

// Both files are read and checked to their ends before the grid is written, so a fault in either
// leaves the calculation file's grid untouched by this call.
void writeTriangleMesh(CalcFile& file, const std::string& nodePath, const std::string& elePath)
{
    Lines nodes(nodePath);
    std::vector<std::string> t;
    if (!nodes.next(t) || t.size() < 2) nodes.fail("expected: node count, dimension, attribute count, marker count");
    // Kept now, because line() moves on with each node read.
    const int nodeCountLine = nodes.line();
    int n = toInt(nodes, t[0]);
    int dim = toInt(nodes, t[1]);
    int nattr = t.size() > 2 ? toInt(nodes, t[2]) : 0;
    int nmark = t.size() > 3 ? toInt(nodes, t[3]) : 0;
    // The signs are checked before the counts are cast to std::size_t, where a negative one would
    // become huge.
    if (n < 3 || dim != 2 || nattr < 0 || nmark < 0 || nmark > 1) nodes.fail("bad node file header");
    // A node line ("ID X Y") takes six bytes at least.
    std::vector<double> x, y;
    x.reserve(nodes.atMost(std::size_t(n), 6));
    y.reserve(x.capacity());
    int base = 0;
    for (int i = 0; i < n; ++i) {
        if (!nodes.next(t)) nodes.fail("file ends before node " + std::to_string(i + 1));
        if (t.size() != 3 + std::size_t(nattr) + std::size_t(nmark))
            nodes.fail("a node line needs id, x, y and its attributes and marker");
        int id = toInt(nodes, t[0]);
        if (i == 0) {
            if (id != 0 && id != 1) nodes.fail("node numbers start at 0 or 1");
            base = id;
        }
        // Numbers without gaps let a triangle's node number serve as a position in x and y, with
        // no lookup table.
        if (id != base + i) nodes.fail("nodes must be numbered in order");
        x.push_back(toReal(nodes, t[1]));
        y.push_back(toReal(nodes, t[2]));
    }
    countHoldsAll(nodes, n, "nodes", nodeCountLine);

    Lines eles(elePath);
    if (!eles.next(t) || t.size() < 2) eles.fail("expected: triangle count, nodes per triangle, attribute count");
    const int eleCountLine = eles.line();
    int ne = toInt(eles, t[0]);
    int per = toInt(eles, t[1]);
    int eattr = t.size() > 2 ? toInt(eles, t[2]) : 0;
    if (ne < 1 || (per != 3 && per != 6) || eattr < 0) eles.fail("bad element file header");
    // A triangle line ("ID A B C") takes eight bytes at least.
    std::vector<int> tri;
    tri.reserve(eles.atMost(std::size_t(ne), 8) * 3);
    for (int i = 0; i < ne; ++i) {
        if (!eles.next(t)) eles.fail("file ends before triangle " + std::to_string(i + 1));
        if (t.size() != 1 + std::size_t(per) + std::size_t(eattr))
            eles.fail("a triangle line needs id, its nodes and its attributes");
        // Only the first three nodes are stored; the further ones of a six-node triangle, like the
        // attributes, count towards the line's length but are not parsed.
        for (int k = 1; k <= 3; ++k) {
            // Shifts to numbering from 1: node 0 with base 0 and node 1 with base 1 both give 1.
            // The sum is done in long long because 2147483647 + 1 would overflow an int.
            const long long v = (long long)toInt(eles, t[std::size_t(k)]) - base + 1;
            if (v < 1 || v > n) eles.fail("triangle node outside the node list: " + t[std::size_t(k)]);
            tri.push_back(int(v));
        }
    }
    countHoldsAll(eles, ne, "triangles", eleCountLine);
    file.writeUnstructuredGrid2d(x, y, tri);
}

void applyCase(CalcFile& f, const std::string& casePath)
{
    Lines in(casePath);
    std::vector<std::string> t;
    while (in.next(t)) {
        // w refers into t, which holds while the statement runs because the block readers collect
        // their lines in token vectors of their own.
        const std::string& w = t[0];
        try {
            if (w == "integer" || w == "real" || w == "string" || w == "functional") {
                itemStatement(f, in, Scope::top(), t, 0);
            } else if (w == "complex" || w == "bc") {
                if (t.size() < 4) in.fail(w + " needs type, index and what follows");
                int index = toInt(in, t[2]);
                Scope scope = w == "complex" ? Scope::complex(t[1], index) : Scope::bc(t[1], index);
                // The node numbers stand on the statement's own line, as in bc inflow 1 nodes 4 5
                // 6; they are not continued on later lines.
                if (w == "bc" && t[3] == "nodes") {
                    std::vector<double> v;
                    for (std::size_t i = 4; i < t.size(); ++i) v.push_back(toReal(in, t[i]));
                    f.writeBcNodes(t[1], index, integers(in, v));
                } else {
                    itemStatement(f, in, scope, t, 3);
                }
            } else if (w == "mesh") {
                if (t.size() != 3) in.fail("mesh needs a node file and an element file");
                writeTriangleMesh(f, openable(in, t[1]), openable(in, t[2]));
            } else if (w == "grid2d") {
                if (t.size() != 3) in.fail("grid2d needs NI and NJ");
                int ni = toInt(in, t[1]), nj = toInt(in, t[2]);
                // The product is formed in double, since 50000 by 50000 would overflow an int
                // before it could be compared.
                if (ni < 2 || nj < 2 || double(ni) * nj > 2e9) in.fail("bad grid size");
                auto v = numbers(in, std::size_t(ni) * std::size_t(nj) * 2);
                std::vector<double> x, y;
                for (std::size_t i = 0; i < v.size(); i += 2) {
                    x.push_back(v[i]);
                    y.push_back(v[i + 1]);
                }
                f.writeStructuredGrid2d(ni, nj, x, y);
            } else if (w == "grid3d") {
                if (t.size() != 4) in.fail("grid3d needs NI, NJ and NK");
                int ni = toInt(in, t[1]), nj = toInt(in, t[2]), nk = toInt(in, t[3]);
                if (ni < 2 || nj < 2 || nk < 2 || double(ni) * nj * nk > 2e9) in.fail("bad grid size");
                auto v = numbers(in, std::size_t(ni) * std::size_t(nj) * std::size_t(nk) * 3);
                std::vector<double> x, y, z;
                for (std::size_t i = 0; i < v.size(); i += 3) {
                    x.push_back(v[i]);
                    y.push_back(v[i + 1]);
                    z.push_back(v[i + 2]);
                }
                f.writeStructuredGrid3d(ni, nj, nk, x, y, z);
            } else if (w == "node-attribute" || w == "cell-attribute") {
                if (t.size() < 3 || (t[1] != "integer" && t[1] != "real"))
                    in.fail(w + " needs integer or real and a name");
                Location loc = w == "node-attribute" ? Location::Node : Location::Cell;
                auto v = arrayValues(in, t, 3, locationCount(f, in, loc));
                if (t[1] == "integer")
                    f.writeGridAttribute(t[2], loc, integers(in, v));
                else
                    f.writeGridAttribute(t[2], loc, v);
            } else if (w == "solution") {
                solutionBlock(f, in, t);
            } else {
                in.fail("unknown statement " + w);
            }
        } catch (const Error& e) {
            // Adds the place to an error of the calculation file. A CaseError derives directly
            // from std::runtime_error and passes by, keeping the place it has, perhaps in a mesh
            // or values file.
            in.fail(e.what());
        }
    }
}

} // namespace umbolib
