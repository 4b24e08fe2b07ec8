#pragma once

// Conversion of UTF-8 texts to the Japanese Windows code page (CP932, the
// Shift-JIS of the print files). Both minus signs (U+2212 and U+FF0D) become
// 0x817C. A character the code page lacks becomes '?'. Bytes that are not
// valid UTF-8 are copied unchanged, so text that is already CP932 passes.

#include <string>
#include <string_view>

namespace solver {

std::string toCp932(std::string_view utf8);

} // namespace solver
