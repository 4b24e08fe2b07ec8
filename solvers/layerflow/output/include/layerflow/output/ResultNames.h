#pragma once

// Names of the results in the calculation file. The host and the
// post-processing find every result by its name, so the names are kept
// character for character, irregular ones included ("Nitrogen(2nd_lay
// (g_m**3)" has no closing parenthesis after the layer token).
//
// Per-layer names: layers 1 to 3 are fixed texts; layer k >= 4 is the
// quantity's prefix, LAYER_TOKEN(k) and its suffix.

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

// Width of an entry of a name table; trailing blanks are not part of a name.
constexpr int kResultNameWidth = 40;

// The per-layer names of one quantity.
struct LayerNames {
    const char* first[3]; // layers 1, 2, 3 (nullptr: the quantity has no such layer)
    const char* prefix;   // before the layer token, from layer 4 on
    const char* suffix;   // after the layer token
};

extern const LayerNames kVelocityXNames;
extern const LayerNames kVelocityYNames;
extern const LayerNames kVerticalVNames;
extern const LayerNames kDensityNames;
extern const LayerNames kTemperatureNames;
extern const LayerNames kSalinityNames;
extern const LayerNames kCodNames;
extern const LayerNames kNitrogenNames;
extern const LayerNames kPhosphorusNames;
extern const LayerNames kDissolvedOxygenNames;
extern const LayerNames kSuspendedSolidNames;
extern const LayerNames kSuspendedLoadNames;

// The layer number of a per-layer name, right-justified: two columns for
// layers up to 99 (" 4", "21"), three for layer 100.
std::string LAYER_TOKEN(std::int32_t k);

// The name of layer k of a quantity, without padding.
std::string layerName(const LayerNames& q, std::int32_t k);

// A table of 40-character, blank-padded name entries for layers 1 to
// `layers` of one quantity. Entries are handed to the calculation file with
// the length 40.
class RESULT_NAME_TABLE {
public:
    explicit RESULT_NAME_TABLE(std::int32_t layers);

    // Fills the entries of layers first..last (within the table) from q.
    void fill(const LayerNames& q, std::int32_t first, std::int32_t last);

    // Entry of layer k: kResultNameWidth bytes, not terminated.
    const char* entry(std::int32_t k) const;
    std::int32_t layers() const { return layers_; }

private:
    std::int32_t layers_;
    std::vector<char> text_;
};

} // namespace layerflow
