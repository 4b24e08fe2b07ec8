/*
 * Fits the model's view when an AutoFitter goes out of scope if the model was empty when it was
 * made, so it must be created before the model is filled.
 */
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/util/AutoFitter.h"
#include "mvc/util/MainViewHelperI.h"

namespace mvc {
namespace util {

MainViewHelperI::~MainViewHelperI() = default;

AutoFitter::AutoFitter(core::Model* model) : m_wasEmpty(false), m_model(model)
{
    if (m_model) {
        const QRectF box = m_model->boundingBox();
        m_wasEmpty = box.width() == 0 && box.height() == 0;
    }
}

AutoFitter::~AutoFitter()
{
    if (m_wasEmpty && m_model && m_model->view()) {
        m_model->view()->fit();
    }
}

} // namespace util
} // namespace mvc
