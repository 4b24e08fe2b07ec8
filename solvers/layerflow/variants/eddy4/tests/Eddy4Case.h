#pragma once

// What the layerflow_eddy4 tests share: the 40 m square case of the
// zonewind tests (its mesh by the triangulation engine, its case text and
// umbo_casebuilder), the programs and the start-up drivers of both
// programs.

#include "ZonewindCase.h"

#include <string>

namespace lftest {

inline const std::string kEddy4Dump = KELPA_BINARY_DIR "/bin/layerflow_eddy4_setup_dump";
inline const std::string kBaseDump = KELPA_BINARY_DIR "/bin/layerflow_base_setup_dump";

// The console lines in CP932, each ended by a newline.
inline std::string cp932Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines) s += toCp932(l) + "\n";
    return s;
}

// Replaces the first `from` of the text by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The per-layer eddy-viscosity tables of two layers: Parameter A
// ("EDY_PAR_H") and the viscosity itself ("EDY_CO_H"), rows of layer
// number and value.
inline std::string layerTable(const char* key, const char* numbers, const char* values, const std::string& rows)
{
    return std::string("functional ") + key + " " + numbers + " " + values + "\n" + rows + "end\n";
}
inline std::string parameterA(const std::string& rows = "  1 0.25\n  2 0.5\n")
{
    return layerTable("EDY_PAR_H", "LAY_PA", "EDY_PAR_A", rows);
}
inline std::string direct(const std::string& rows = "  1 0.015\n  2 0.025\n")
{
    return layerTable("EDY_CO_H", "LAY_CH", "EDY_CO_DI", rows);
}

} // namespace lftest
