#pragma once

#include "mvc/mousetools/SelectionHelperT.h"
#include "mvc/util/MainViewHelperI.h"

namespace mvc {
namespace core {
class View;
}
namespace mousetools {

// What the event handlers of the main view's selection helpers answer with.
using MainViewSelectionHelperBase = SelectionHelperT<core::View, util::MainViewHelperI>;

// Base of every selection helper of the main view: of the view itself and
// of the selected item's controller.
class SelectionHelper : public MainViewSelectionHelperBase {
public:
    SelectionHelper();
    ~SelectionHelper() override;
};

} // namespace mousetools
} // namespace mvc
