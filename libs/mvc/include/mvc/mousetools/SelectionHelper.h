#pragma once

#include "mvc/mousetools/SelectionHelperT.h"
#include "mvc/util/MainViewHelperI.h"

namespace mvc {
namespace core {
class View;
}
namespace mousetools {

// What the event handlers of the main view's states answer with.
using MainViewState = SelectionHelperT<core::View, util::MainViewHelperI>;

// Base of every mouse state of the main view: of the view itself and of
// the selected item's controller.
class SelectionHelper : public MainViewState {
public:
    SelectionHelper();
    ~SelectionHelper() override;
};

} // namespace mousetools
} // namespace mvc
