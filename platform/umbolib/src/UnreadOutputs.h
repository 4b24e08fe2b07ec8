#pragma once

// The CGNS library reads the whole node tree of a file when it opens it:
// in a file of many outputs that is mostly the nodes of those outputs (a
// tracer output has some forty), which a run that takes the file over then
// removes unread. While an unread::Outputs lives, the library's listings of
// a zone's children in this thread leave out the nodes of the outputs that
// the file's history counts (FlowSolution000001, FlowSolution000001Cell,
// GridCoordinates000001, ParticleSolution000001, ParticleGroupSolution000001,
// PolyDataSolution000001, ... up to the output count of the base's
// BaseIterativeData), in every zone that has a ZoneIterativeData. The file
// is not changed: HDF5 itself (and umbolib at the HDF5 level) still sees
// every node; only the library's tree lacks them (CalcFile::Impl::hidden).

#include <map>
#include <memory>
#include <set>
#include <string>

namespace umbolib::unread {

class Outputs {
public:
    Outputs();
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // The children left out of the listings so far, by the path of their zone.
    std::map<std::string, std::set<std::string>> leftOut() const;

    struct State;

private:
    std::unique_ptr<State> state;
};

// The step of an output node's name as umbolib names them (1 for
// "FlowSolution000001" and "PolyDataSolution000001"), 0 for other names.
int outputStep(const std::string& name);

} // namespace umbolib::unread
