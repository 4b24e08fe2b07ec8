#ifndef UMBOLIB_CALCFILE_H
#define UMBOLIB_CALCFILE_H

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace umbolib {

/// Failure of a calculation-file operation (bad file, bad size, CGNS error).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class OpenMode { Read = 0, Create = 1, Modify = 2 };
enum class Location { Node, Cell };
enum class GridType { None, Unstructured2D, Structured2D, Structured3D };

/// Where a condition item lives: the top level, a group of a grouped
/// condition, or a boundary-condition group.
struct Scope {
    enum class Kind { Top, Complex, Bc };
    Kind kind = Kind::Top;
    std::string type;
    int index = 0;

    static Scope top() { return {}; }
    static Scope complex(const std::string& type, int index) { return {Kind::Complex, type, index}; }
    static Scope bc(const std::string& type, int index) { return {Kind::Bc, type, index}; }
};

/// Named columns of a series, all of one length.
using Columns = std::vector<std::pair<std::string, std::vector<double>>>;

/// Named values, one per particle or shape; integer values are stored as
/// integers.
struct NamedValues {
    std::string name;
    bool integer = false;
    std::vector<double> values;
};

struct GridInfo {
    GridType type = GridType::None;
    int ni = 0, nj = 0, nk = 0; // structured sizes
    int nodeCount = 0;
    int cellCount = 0;
};

struct ParticleSet {
    std::string name; // empty for the solution's own particles
    std::vector<double> x, y;
    std::vector<NamedValues> values;
};

struct PolyData {
    enum ShapeType { Polygon = 1, Polyline = 2 };
    std::string name;
    std::vector<int> types;   // one per shape
    std::vector<int> sizes;   // point count per shape
    std::vector<double> x, y; // points of all shapes, shape after shape
    std::vector<NamedValues> values;
};

/// A CGNS calculation file: conditions, one grid, boundary conditions and
/// time-dependent results. Reads return false (and leave the destination
/// unchanged) when the item is missing; writes throw Error.
class CalcFile {
public:
    CalcFile(const std::string& path, OpenMode mode);
    ~CalcFile();
    CalcFile(const CalcFile&) = delete;
    CalcFile& operator=(const CalcFile&) = delete;

    void close();
    void flush();
    const std::string& path() const;
    OpenMode mode() const;

    // Conditions.
    void writeInteger(const Scope& scope, const std::string& item, int value);
    void writeReal(const Scope& scope, const std::string& item, double value);
    void writeString(const Scope& scope, const std::string& item, const std::string& value);
    void writeFunctional(const Scope& scope, const std::string& item, const Columns& columns);
    bool readInteger(const Scope& scope, const std::string& item, int& value);
    bool readReal(const Scope& scope, const std::string& item, double& value);
    bool readString(const Scope& scope, const std::string& item, std::string& value);
    bool readFunctionalSize(const Scope& scope, const std::string& item, int& rows);
    bool readFunctionalColumn(const Scope& scope, const std::string& item, const std::string& column,
                              std::vector<double>& values);
    bool complexCount(const std::string& type, int& count);

    // Boundary conditions: node numbers (1-based) of group index of type.
    void writeBcNodes(const std::string& type, int index, const std::vector<int>& nodes);
    bool readBcNodes(const std::string& type, int index, std::vector<int>& nodes);
    int bcCount(const std::string& type);

    // Grid. Writing a grid replaces an earlier one only while no solution
    // is stored.
    void writeUnstructuredGrid2d(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<int>& triangles);
    void writeStructuredGrid2d(int ni, int nj, const std::vector<double>& x, const std::vector<double>& y);
    void writeStructuredGrid3d(int ni, int nj, int nk, const std::vector<double>& x, const std::vector<double>& y,
                               const std::vector<double>& z);
    GridInfo grid(int gridId = 1);
    bool readCoordinates(std::vector<double>& x, std::vector<double>& y, std::vector<double>* z = nullptr);
    bool readTriangles(std::vector<int>& nodes);
    void writeGridAttribute(const std::string& name, Location loc, const std::vector<int>& values);
    void writeGridAttribute(const std::string& name, Location loc, const std::vector<double>& values);
    bool readGridAttribute(const std::string& name, Location loc, std::vector<int>& values);
    bool readGridAttribute(const std::string& name, Location loc, std::vector<double>& values);

    // Writing one solution.
    void startSolution();
    void endSolution();
    bool solutionOpen() const;
    void writeSolutionTime(double time);
    void writeSolutionValues(const std::string& name, Location loc, const double* values, std::size_t count);
    void writeSolutionCoordinates(const double* x, const double* y, const double* z, std::size_t count);
    void writeBaseIterative(const std::string& name, double value, bool integer);
    void writeParticles(const std::vector<double>& x, const std::vector<double>& y);
    std::size_t lastParticleSetSize() const; // particles of the last writeParticles
    void writeParticleValues(const std::string& name, const std::vector<double>& values, bool integer);
    void beginParticleGroup(const std::string& name);
    void endParticleGroup();
    void addGroupParticle(double x, double y);
    void writeGroupParticleValue(const std::string& name, double value, bool integer);
    void beginPolyData(const std::string& name);
    void endPolyData();
    void addPolyShape(PolyData::ShapeType type, const std::vector<double>& x, const std::vector<double>& y);
    void writePolyShapeValue(const std::string& name, double value, bool integer);

    // Removes the stored solutions from the first one whose time lies after
    // `time` on (all of them with -infinity) and commits at once; nothing
    // happens when none lies after it.
    void removeSolutionsAfter(double time);
    // The same removal, made part of the next solution's commit: the file
    // keeps the solutions until that solution ends, and a file closed before
    // one is written keeps them all. A run that starts at `time` so continues
    // the outputs of the runs before it, never leaves a history whose times
    // go back, and loses no results when it writes none. solutionCount()
    // gives the stored solutions until then; the next solution takes the
    // number after the last one kept.
    void removeSolutionsAtNextCommit(double time);

    // Stored solutions, step = 1 .. solutionCount().
    int solutionCount();
    bool readSolutionTime(int step, double& time);
    bool readSolutionValues(int step, const std::string& name, Location loc, std::vector<double>& values,
                            int gridId = 1);
    bool readSolutionCoordinates(int step, std::vector<double>& x, std::vector<double>& y, std::vector<double>& z);
    // The same reads straight into the caller's arrays, which hold one value
    // per node (or cell) of the grid; nothing is copied on the way. On a
    // failed read the arrays keep their content, but for a read error of
    // the file itself in the middle of an array.
    bool readSolutionValues(int step, const std::string& name, Location loc, double* values, int gridId = 1);
    bool readSolutionCoordinates(int step, double* x, double* y, double* z);
    bool readBaseIterative(int step, const std::string& name, double& value);
    std::vector<std::string> solutionValueNames(int step, Location loc);
    bool readParticles(int step, ParticleSet& particles);
    std::vector<ParticleSet> readParticleGroups(int step);
    std::vector<PolyData> readPolyData(int step);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

/// The byte of a calculation file (far past its end) that its readers lock
/// while they have it open: a shared open-file-description lock (fcntl
/// F_OFD_SETLK or F_OFD_SETLKW, F_RDLCK, one byte at this offset), which
/// umbolib's opens for reading take and which other programs that read the
/// file with HDF5 take the same way. A commit's writes in place take it
/// exclusively: a reader holding it sees one whole commit. Writers hold the
/// bytes below it (holdForWriting).
constexpr long long kReadLockOffset = 1ll << 62;

/// The hold of this process on a calculation file that it writes: while one
/// lives, no other process gets one on the same file, so a file takes one
/// writer (a run, a build) at a time. Writers of one process share it. It
/// goes with the process: a killed writer leaves no hold behind (a lock of
/// the open file, not a file of its own).
class WriteHold;

/// Takes the hold on the existing file at path (or shares the one this
/// process has); throws Error naming the file when another process holds
/// it. Every CalcFile open for writing holds its file.
std::shared_ptr<WriteHold> holdForWriting(const std::string& path);

/// For a program that has put a new file in place of the calculation file at
/// path whole (a build, a copy): a journal left beside the file it replaced
/// (FILE.journal) is not the new file's, and is set aside as
/// FILE.journal.stale with one line on standard error that says so.
void setAsideJournal(const std::string& path);

/// Opens the calculation file at path for reading, as CalcFile does, in a
/// child process whose processor time (60 s) and memory (4 GiB) are bounded.
/// Returns an empty text when that worked, else why not, naming the file. A
/// damaged or crafted file from elsewhere can make the CGNS library crash or
/// run without end while it opens the file; a program refuses such a file
/// through this check before it opens the file itself. It forks: for
/// single-threaded programs.
std::string probeCalcFile(const std::string& path);

} // namespace umbolib

#endif
