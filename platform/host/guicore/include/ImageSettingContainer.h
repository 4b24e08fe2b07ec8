#pragma once

#include "BoolContainer.h"
#include "CompositeContainer.h"
#include "DoubleContainer.h"
#include "EnumContainerT.h"
#include "IntContainer.h"
#include "XmlAttributeContainer.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class GraphicsWindowDataItem;
class QMouseEvent;
class QPaintDevice;
class QResizeEvent;
class VTKGraphicsView;
class vtkActor2D;

// Placement of an image over a VTK view as a 2-D actor: a corner or edge of
// the view, margins from it as fractions of the view's size, and the image
// size. The image itself comes from an ImageBuilder.
class ImageSettingContainer : public QObject, public CompositeContainer {
    Q_OBJECT

public:
    enum class Position { TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };

    // Draws the image.
    class ImageBuilder {
    public:
        virtual ~ImageBuilder();
        // Draws the image on the device at (0, 0), at size().
        virtual bool build(QPaintDevice* device) = 0;
        virtual QSize size() = 0;
    };

    // Moves the image with the mouse and keeps it placed when the view resizes.
    class Controller {
    public:
        explicit Controller(ImageSettingContainer* setting);

        // The item whose actors follow the setting.
        void setItem(GraphicsWindowDataItem* item);
        GraphicsWindowDataItem* item() const;
        bool isDragging() const;

        // A press on the image starts moving it; noRender true leaves the
        // view undrawn until the next render.
        void handleMousePressEvent(QMouseEvent* event, VTKGraphicsView* view, bool noRender);
        void handleMouseMoveEvent(QMouseEvent* event, VTKGraphicsView* view, bool noRender);
        // Ends the move; the setting emits updated().
        void handleMouseReleaseEvent(QMouseEvent* event, VTKGraphicsView* view, bool noRender);
        void handleResize(QResizeEvent* event, VTKGraphicsView* view);

    private:
        void update(VTKGraphicsView* view, bool noRender);

        ImageSettingContainer* m_setting;
        GraphicsWindowDataItem* m_item = nullptr;
        bool m_dragging = false;
        QPoint m_grabOffset;
    };

    ImageSettingContainer();
    // Copies the values; actor, builder, controller state and the two flags
    // stay those of a new container.
    ImageSettingContainer(const ImageSettingContainer& c);
    ~ImageSettingContainer() override;

    ImageSettingContainer& operator=(const ImageSettingContainer& c);
    XmlAttributeContainer& operator=(const XmlAttributeContainer& c) override;

    // The size is always that of the builder's image.
    void setAutoSizeForced(bool forced);
    bool autoSizeForced() const;
    // Moving the image keeps it inside the view (margins not below 0).
    void setNegativePositionForbidden(bool forbidden);
    bool negativePositionForbidden() const;
    void setImageBuilder(ImageBuilder* builder);
    ImageBuilder* imageBuilder() const;
    void setActor(vtkActor2D* actor);
    vtkActor2D* actor() const;
    Controller* controller();

    // The image size in pixels.
    QSize imageSize() const;
    // The image's place in a view of that size, in widget coordinates (origin
    // top left).
    QRect imageRect(const QSize& viewSize) const;
    // Sets the margins so that the image's top left corner is at topLeft.
    void setImageTopLeft(const QPoint& topLeft, const QSize& viewSize);
    // Draws the image and places the actor in the view.
    void apply(VTKGraphicsView* view);

    EnumContainerT<Position> position;
    DoubleContainer horizontalMargin;
    DoubleContainer verticalMargin;
    // The size stays in pixels when the view resizes (otherwise it scales
    // with the view's width).
    BoolContainer fixSize;
    IntContainer width;
    IntContainer height;

signals:
    void updated();

private:
    bool m_autoSizeForced = false;
    bool m_negativePositionForbidden = false;
    ImageBuilder* m_imageBuilder = nullptr;
    vtkActor2D* m_actor = nullptr;
    Controller m_controller;
};
