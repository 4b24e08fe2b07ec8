#pragma once

namespace mvc {
namespace core {
class Model;
}
namespace util {

// Fits the main view to the model when it goes out of scope, if the model
// was empty when it was made.
class AutoFitter {
public:
    explicit AutoFitter(core::Model* model);
    ~AutoFitter();
    AutoFitter(const AutoFitter&) = delete;
    AutoFitter& operator=(const AutoFitter&) = delete;

private:
    bool m_wasEmpty;
    core::Model* m_model;
};

} // namespace util
} // namespace mvc
