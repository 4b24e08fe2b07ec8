#pragma once

#include "guimisc/helper/ViewHelperT.h"

namespace mvc {
namespace core {
class View;
}
namespace util {

// Base of every overlay drawn on the main view.
class MainViewHelperI : public guimisc::helper::ViewHelperT<mvc::core::View> {
public:
    using guimisc::helper::ViewHelperT<mvc::core::View>::ViewHelperT;
    ~MainViewHelperI() override;
};

} // namespace util
} // namespace mvc
