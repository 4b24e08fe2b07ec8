/*
 * Builds the per-layer result names and keeps them in a table of fixed-width, blank-padded
 * entries. A name comes from a LayerNames set: layers 1 to 3 have spelled-out names, and higher
 * layers are put together from prefix, layer number and suffix. A table is sized for its layers
 * first, then filled from a set, and its entries are read by layer number counted from 1.
 */
#include "layerflow/output/ResultNames.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace layerflow {

const LayerNames kVelocityXNames = {
    {"Velocity(1st_lay) (m_s)_X", "Velocity(2nd_lay) (m_s)_X", "Velocity(3rd_lay) (m_s)_X"},
    "Velocity(",
    "th_lay) (m_s)_X"};
const LayerNames kVelocityYNames = {
    {"Velocity(1st_lay) (m_s)_Y", "Velocity(2nd_lay) (m_s)_Y", "Velocity(3rd_lay) (m_s)_Y"},
    "Velocity(",
    "th_lay) (m_s)_Y"};
// Layer 1 has no vertical velocity name; the null makes layerName return an empty string for it.
const LayerNames kVerticalVNames = {
    {nullptr, "Vertical_V(2nd_lay) (m_s)", "Vertical_V(3rd_lay) (m_s)"}, "Vertical_V(", "th_lay) (m_s)"};
const LayerNames kDensityNames = {
    {"Density(1st_lay) (kg_m**3)", "Density(2nd_lay) (kg_m**3)", "Density(3rd_lay) (kg_m**3)"},
    "Density(",
    "th_lay) (kg_m**3)"};
const LayerNames kTemperatureNames = {
    {"Temperature(1st_lay) (degree)", "Temperature(2nd_lay) (degree)", "Temperature(3rd_lay) (degree)"},
    "Temperature(",
    "th_lay) (degree)"};
const LayerNames kSalinityNames = {
    {"Salinity(1st_lay) (1_1000)", "Salinity(2nd_lay) (1_1000)", "Salinity(3rd_lay) (1_1000)"},
    "Salinity(",
    "th_lay) (1_1000)"};
const LayerNames kCodNames = {
    {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)", "COD(3rd_lay) (g_m**3)"}, "COD(", "th_lay) (g_m**3)"};
const LayerNames kNitrogenNames = {
    {"Nitrogen(1st_lay) (g_m**3)", "Nitrogen(2nd_lay (g_m**3)", "Nitrogen(3rd_lay (g_m**3)"},
    "Nitrogen(",
    "th_lay (g_m**3)"};
const LayerNames kPhosphorusNames = {
    {"Phosphorus(1st_lay) (g_m**3)", "Phosphorus(2nd_lay (g_m**3)", "Phosphorus(3rd_lay (g_m**3)"},
    "Phosphorus(",
    "th_lay (g_m**3)"};
const LayerNames kDissolvedOxygenNames = {
    {"Dissolved Oxygen(1st_lay) (g_m**3)", "Dissolved Oxygen(2nd_lay) (g_m**3)", "Dissolved Oxygen(3rd_lay) (g_m**3)"},
    "Dissolved Oxygen(",
    "th_lay (g_m**3)"};
const LayerNames kSuspendedSolidNames = {
    {"Suspended Solid(1st_lay) (g_m**3)", "Suspended Solid(2nd_lay) (g_m**3)", "Suspended Solid(3rd_lay) (g_m**3)"},
    "Suspended Solid(",
    "th_lay (g_m**3)"};
const LayerNames kSuspendedLoadNames = {
    {"Suspended load(1st_lay *e+06)", "Suspended load(2nd_lay *e+06)", "Suspended load(3rd_lay *e+06)"},
    "Suspended load(",
    "th_lay *e+06)"};

// Pads to at least two characters with a leading blank: 4 gives " 4" and 12 gives "12".
std::string LAYER_TOKEN(std::int32_t k)
{
    std::string digits = std::to_string(k);
    if (digits.size() < 2) digits.insert(0, 1, ' ');
    return digits;
}

// With kVelocityXNames, layer 2 gives the listed "Velocity(2nd_lay) (m_s)_X", while layer 4 is
// assembled as "Velocity( 4th_lay) (m_s)_X".
std::string layerName(const LayerNames& q, std::int32_t k)
{
    if (k >= 1 && k <= 3) return q.first[k - 1] ? q.first[k - 1] : std::string();
    return std::string(q.prefix) + LAYER_TOKEN(k) + q.suffix;
}

// The size of text_ is computed from layers_, so layers_ has to be declared before text_ in the
// class. A negative layer count becomes 0, and entry then throws for every layer.
RESULT_NAME_TABLE::RESULT_NAME_TABLE(std::int32_t layers)
    : layers_(std::max<std::int32_t>(layers, 0)), text_(static_cast<std::size_t>(layers_) * kResultNameWidth, ' ')
{}

// The range is clipped to 1..layers_, and entries outside it keep what they held.
void RESULT_NAME_TABLE::fill(const LayerNames& q, std::int32_t first, std::int32_t last)
{
    for (std::int32_t k = std::max<std::int32_t>(first, 1); k <= std::min(last, layers_); ++k) {
        const std::string name = layerName(q, k);
        if (name.size() > static_cast<std::size_t>(kResultNameWidth)) throw std::logic_error("result name too long");
        char* e = text_.data() + static_cast<std::size_t>(k - 1) * kResultNameWidth;
        // Blanking the whole entry first removes the tail of a longer name from an earlier fill.
        std::memset(e, ' ', kResultNameWidth);
        std::memcpy(e, name.data(), name.size());
    }
}

// The returned entry has no terminating nul and runs straight into the next one, so callers must
// pass kResultNameWidth along with it. The pointer is into the table's own storage and must not
// outlive it.
const char* RESULT_NAME_TABLE::entry(std::int32_t k) const
{
    if (k < 1 || k > layers_) throw std::out_of_range("result name table: layer " + std::to_string(k));
    return text_.data() + static_cast<std::size_t>(k - 1) * kResultNameWidth;
}

} // namespace layerflow
