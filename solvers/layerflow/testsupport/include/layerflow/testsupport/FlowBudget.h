#pragma once

// The water and the energy of a run's state, for the tests of whole runs:
// the volume, the kinetic energy and the potential energy above the mean
// level, per unit density.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"

#include <vector>

namespace lftest {

struct FlowBudget {
    double volume = 0.0;    // m3: the lumped surface areas times the water depths
    double kinetic = 0.0;   // m5/s2: half the node-layer volumes (area times thickness) times the speed squared
    double potential = 0.0; // m5/s2: half g times the areas times the level above the mean level, see below
    double total() const { return kinetic + potential; }
};

// The budget of successive states of one run. The potential energy takes
// the level of this state times that of the state before (the first state:
// its own level squared): the energy the forward-backward step keeps, the
// level update taking the velocities that the step's level gradient gave.
// The plain square swings with the phase of a seiche by about pi DT / T
// of the energy (T its period) and cannot show a gain of 0.1 %.
class BudgetProbe {
public:
    explicit BudgetProbe(double gravity) : gravity_(gravity) {}
    // The budget of the state (every node of the surface list's triangles
    // carries its lumped area LUMPED_MASS(:, 1)).
    FlowBudget operator()(const layerflow::ModelArrays& m);

private:
    double gravity_;
    std::vector<double> previousLevel_;
};

// The content of a scalar c (node, layer) in the water: the lumped area of
// each node (that of its surface triangles, LUMPED_MASS(:, 1), on which its
// whole column stands) times the thickness of each of its present layers
// (H_SURF in layer 1) times c, summed; 0 for a field that does not have
// every node. For c = 1 it is the volume the level keeps.
double scalarContent(const layerflow::ModelArrays& m, const solver::FArray<double, 2>& c);

// The heat the surface gave the water in the last step, as the content of
// temperature (scalarContent) takes it: DT times the surface heat terms
// HEAT_FORCE of the listed surface triangles' corners; 0 without the
// density model.
double surfaceHeatInput(const layerflow::ModelArrays& m, const layerflow::GlobalConditions& gc);

// The smallest and largest value of a scalar c (node, layer) over the wet
// present node layers (WET_LAYER 1, layers down to NODE_NLAYER); both 0 for
// a field that does not have every node or a state without a wet layer.
struct ScalarRange {
    double low = 0.0, high = 0.0;
};
ScalarRange scalarRange(const layerflow::ModelArrays& m, const solver::FArray<double, 2>& c);

} // namespace lftest
