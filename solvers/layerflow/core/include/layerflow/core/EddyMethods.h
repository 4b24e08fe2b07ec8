#pragma once

// How a program numbers its eddy-viscosity methods (ICON(9)), and the
// coefficient table a method number selects in the hydraulic conditions.

namespace layerflow {

enum class EddyMethods {
    Three, // layerflow: 1 k-epsilon, 2 zero-equation, 3 direct input
    Five,  // layerflow_eddy4: 1 k-epsilon, 2 zero-equation, 3 mixing length, 4 Smagorinsky, 5 direct input
};

// The per-layer or per-group values a method reads: "Parameter A" of the
// computed methods, the eddy viscosity itself of direct input, or nothing
// (every coefficient 1.0).
enum class EddyTable { ParameterA, Direct, None };

inline EddyTable eddyTable(int method, EddyMethods numbering)
{
    const int computed = numbering == EddyMethods::Five ? 4 : 2;
    if (method >= 1 && method <= computed) return EddyTable::ParameterA;
    if (method == computed + 1) return EddyTable::Direct;
    return EddyTable::None;
}

} // namespace layerflow
