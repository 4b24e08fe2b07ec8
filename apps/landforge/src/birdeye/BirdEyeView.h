#pragma once

// The bird's-eye 3D view of a TIN: its display setting, the VTK surface of
// the TIN with its mapper and actor, the colouring modes and the widget
// that turns Ctrl-mouse gestures into camera motion.

#include "guimisc/xml/ColorContainer.h"
#include "guimisc/xml/CompositeContainer.h"
#include "guimisc/xml/DoubleContainer.h"
#include "guimisc/xml/EnumContainerT.h"

#include <QVTKOpenGLNativeWidget.h>
#include <vtkSmartPointer.h>

#include <memory>

class vtkActor;
class vtkColorTransferFunction;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkRenderer;

namespace guimisc {
namespace colormapper {
class ColorMapper;
class ElevationColorMapper;
} // namespace colormapper
} // namespace guimisc
namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace landforge {

class BirdEyeViewSetting : public guimisc::xml::CompositeContainer {
public:
    enum ColorMode { SingleColor = 0, AddOrSub = 1, ColorMap = 2 };
    enum ColorMapMode { Continuous = 0, Discrete = 1 };

    BirdEyeViewSetting();
    BirdEyeViewSetting(const BirdEyeViewSetting& other);
    ~BirdEyeViewSetting() override;

    BirdEyeViewSetting& operator=(const BirdEyeViewSetting& other);
    // Copies the values of another bird's-eye setting; any other container
    // throws std::bad_cast and leaves this one as it was.
    XmlAttributeContainer& operator=(const XmlAttributeContainer& other) override;

    guimisc::xml::ColorContainer backgroundColor;
    guimisc::xml::EnumContainerT<ColorMode> colorMode;
    guimisc::xml::ColorContainer singleColor;
    guimisc::xml::ColorContainer addOrSubAddColor;
    guimisc::xml::ColorContainer addOrSubNormalColor;
    guimisc::xml::ColorContainer addOrSubSubColor;
    guimisc::xml::EnumContainerT<ColorMapMode> colorMapMode;
    guimisc::xml::DoubleContainer colorMapDistanceInterval;
    guimisc::xml::DoubleContainer zScale;
};

class BirdEyeItem;

class BirdEyeItemView {
public:
    explicit BirdEyeItemView(BirdEyeItem* item);
    virtual ~BirdEyeItemView();
    vtkActor* actor() const;
    vtkPolyDataMapper* mapper() const;
    void setZScale(double z);

private:
    BirdEyeItem* m_item;
    vtkSmartPointer<vtkPolyDataMapper> m_mapper;
    vtkSmartPointer<vtkActor> m_actor;
};

// The VTK surface of a TIN, with the raised/lowered marks against a reference.
class BirdEyeItem {
public:
    BirdEyeItem(const tin::core::Tin& tin, const tin::core::Tin& reference);
    ~BirdEyeItem();
    vtkPolyData* polyData() const;
    BirdEyeItemView* view();

private:
    vtkSmartPointer<vtkPolyData> m_polyData;
    std::unique_ptr<BirdEyeItemView> m_view;
};

// The bands of the discrete colour map, built in one pass over the
// surface's triangles: band i is exactly the part of the surface between
// the cuts base + i * a and base + (i + 1) * a (band 0 from the bottom of
// the surface, the last band up to its top), with base = trunc(zmin / a) * a
// and as many bands as reach zmax. Each band polygon carries its band index in the
// cell array "VALUES"; bandColors gets, for every band that has a band polygon,
// the colour of the band's middle elevation. Points that neighbouring
// band polygons share are shared. No band for an interval that is not a positive
// number or a surface without elevations.
vtkSmartPointer<vtkPolyData> buildElevationBands(vtkPolyData* surface, double interval,
                                                 const guimisc::colormapper::ColorMapper& colors,
                                                 vtkColorTransferFunction* bandColors);

class BirdEyeView : public QVTKOpenGLNativeWidget {
    Q_OBJECT

public:
    BirdEyeView(guimisc::colormapper::ElevationColorMapper* mapper, QWidget* parent);
    ~BirdEyeView() override;

    // Replaces the surface shown by the one of the TIN, marked against the
    // reference. The first surface frames the camera; later ones keep it.
    void setTins(const tin::core::Tin& tin, const tin::core::Tin& reference);
    const BirdEyeViewSetting& setting() const;
    // Copies the setting, applies it and renders once.
    void setSetting(const BirdEyeViewSetting& setting);

    BirdEyeItem* item() const;
    vtkRenderer* renderer() const;

public slots:
    // Frames the camera on the surface and renders.
    void fit();

protected:
    // Mouse presses act only with exactly Ctrl held: left pans, right
    // rotates, middle zooms; releases end the drag. Everything else keeps
    // the widget's own handling.
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void applySetting();

private:
    // Points the camera at the whole surface without rendering: the first
    // time obliquely from the south, later along its current direction.
    void frameCamera();
    void applyAddOrSubColors(vtkPolyData* surface, vtkPolyDataMapper* mapper);
    void applyContinuousColorMap(vtkPolyData* surface, vtkPolyDataMapper* mapper);
    void applyDiscreteColorMap(vtkPolyData* surface, vtkPolyDataMapper* mapper);

    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace landforge
