#pragma once

#if defined(_WIN32)
#if defined(TAFOTINVTK_BUILD)
#define TINVTK_EXPORT __declspec(dllexport)
#else
#define TINVTK_EXPORT __declspec(dllimport)
#endif
#else
#define TINVTK_EXPORT __attribute__((visibility("default")))
#endif

class vtkPolyData;

namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace tinvtk {

class TINVTK_EXPORT TinToVtk {
public:
    TinToVtk& operator=(const TinToVtk&) { return *this; }

    // New poly data (one reference, the caller's): one point per TIN vertex at
    // (x, y, elevation), numbered in the order the triangle walk first meets
    // them, with the double point array "elevation"; one triangle cell per TIN
    // triangle in its own vertex order, with the int cell array "addorsub":
    // 1 where the triangle's interior point lies more than 1e-8 above the
    // reference, -1 more than 1e-8 below, 0 otherwise and outside it.
    // Each vertex's id becomes its point index.
    static vtkPolyData* toVtkPolyData(const tin::core::Tin& tin, const tin::core::Tin& reference);
};

} // namespace tinvtk
