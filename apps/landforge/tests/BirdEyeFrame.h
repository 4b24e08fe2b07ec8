#pragma once

// The bird's-eye view's frame as rendered, read back from its render window
// (tests on the virtual X server).

#include "birdeye/BirdEyeView.h"

#include <QSet>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include <cmath>

namespace landforgetest {

// The share of pixels that are not background and the number of distinct
// colours among them.
struct BirdEyeFrame {
    double surface = 0;
    int colours = 0;
};

inline BirdEyeFrame renderedFrame(landforge::BirdEyeView* view)
{
    view->renderWindow()->Render();
    auto filter = vtkSmartPointer<vtkWindowToImageFilter>::New();
    filter->SetInput(view->renderWindow());
    filter->SetInputBufferTypeToRGB();
    filter->ReadFrontBufferOff();
    filter->Update();
    vtkImageData* image = filter->GetOutput();
    int dims[3];
    image->GetDimensions(dims);
    double background[3];
    view->renderer()->GetBackground(background);
    long long surface = 0;
    QSet<int> colours;
    for (int y = 0; y < dims[1]; ++y) {
        for (int x = 0; x < dims[0]; ++x) {
            auto p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
            const bool ground = std::abs(p[0] - background[0] * 255) < 3 && std::abs(p[1] - background[1] * 255) < 3 &&
                                std::abs(p[2] - background[2] * 255) < 3;
            if (!ground) {
                ++surface;
                colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            }
        }
    }
    BirdEyeFrame f;
    f.surface = dims[0] * dims[1] > 0 ? double(surface) / (double(dims[0]) * dims[1]) : 0;
    f.colours = colours.size();
    return f;
}

} // namespace landforgetest
