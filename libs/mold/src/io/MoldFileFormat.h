#pragma once

// Texts and sizes shared by the mold reader and writer.
namespace mold {
namespace io {
namespace format {

constexpr const char* ASCII_SIGNATURE = "Mold ascii file";
constexpr const char* BINARY_SIGNATURE = "Mold binary file";
constexpr const char* VERSION = "v0.1";

constexpr const char* EDIT_TYPE = "editType:";
constexpr const char* L_COUNT = "horizontal length:";
constexpr const char* L_VALUES = "horizontal values:";
constexpr const char* H_COUNT = "vertical length:";
constexpr const char* H_VALUES = "vertical values:";
constexpr const char* BASE_L = "baseL value:";
constexpr const char* BASE_H = "baseH value:";

// Edit type, the two counts and the base point of the binary form.
constexpr unsigned FIXED_BODY_BYTES = 4 + 8 + 8 + 8 + 8;

} // namespace format
} // namespace io
} // namespace mold
