#pragma once

#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "guimisc/helper/SelectionHelperT.h"
#include "mvc/util/MainViewHelperI.h"

namespace mvc {
namespace util {

// Base of every selection mode of the main view.
class SelectionHelper : public guimisc::helper::SelectionHelperT<mvc::core::View, MainViewHelperI> {
public:
    SelectionHelper();
    ~SelectionHelper() override;
};

// A selection helper serving one controller.
template <class Controller>
class SelectionHelperT : public SelectionHelper {
public:
    explicit SelectionHelperT(Controller* controller) : m_controller(controller) {}

    Controller* controller() const { return m_controller; }

private:
    Controller* m_controller;
};

// A selection helper that knows the main view of its controller's model.
template <class Controller>
class MainViewSelectionHelperT : public SelectionHelperT<Controller> {
public:
    using SelectionHelperT<Controller>::SelectionHelperT;

    // The main view the helper works on. Default: the main view of the
    // controller's model, or null outside a model. Not owned.
    virtual mvc::core::View* mainView() const
    {
        auto m = this->controller()->item()->model();
        return m ? m->view() : nullptr;
    }
};

} // namespace util
} // namespace mvc
