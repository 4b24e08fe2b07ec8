#include "guimisc/helper/SelectionHelper.h"

namespace guimisc {
namespace helper {

SelectionHelper::SelectionHelper() {}

SelectionHelper::~SelectionHelper() {}

} // namespace helper
} // namespace guimisc
