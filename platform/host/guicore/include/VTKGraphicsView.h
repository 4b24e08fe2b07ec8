#pragma once

#include <QVTKOpenGLNativeWidget.h>
#include <vtkSmartPointer.h>

class vtkRenderer;

// The VTK view of a host graphics window: one main renderer in an OpenGL
// render window.
class VTKGraphicsView : public QVTKOpenGLNativeWidget {
    Q_OBJECT

public:
    explicit VTKGraphicsView(QWidget* parent = nullptr);
    ~VTKGraphicsView() override;

    vtkRenderer* mainRenderer() const;
    // Draws the scene again.
    void render();

private:
    vtkSmartPointer<vtkRenderer> m_mainRenderer;
};
