/*
 * Defines the defaulted constructor and destructor out of line, in one translation unit.
 */
#include "mvc/mousetools/SelectionHelper.h"

#include "mvc/core/View.h"

namespace mvc {
namespace mousetools {

SelectionHelper::SelectionHelper() = default;
SelectionHelper::~SelectionHelper() = default;

} // namespace mousetools
} // namespace mvc
