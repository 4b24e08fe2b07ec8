#pragma once

#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/mousetools/SelectionHelper.h"

namespace landforge {

// A selection helper of the main view that serves one controller and knows the
// main view of the controller's model.
template <class Controller>
class MainViewSelectionHelperT : public mvc::mousetools::SelectionHelper {
public:
    explicit MainViewSelectionHelperT(Controller* controller) : m_controller(controller) {}

    Controller* controller() const { return m_controller; }

    // The main view the helper works on: the main view of the controller's
    // model, or null outside a model. Not owned.
    mvc::core::View* mainView() const
    {
        auto m = this->controller()->item()->model();
        return m ? m->view() : nullptr;
    }

private:
    Controller* m_controller;
};

} // namespace landforge
