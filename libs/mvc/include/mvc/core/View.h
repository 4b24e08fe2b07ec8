#pragma once

#include <QColor>
#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include "mvc/mousetools/SelectionHelper.h"
#include "mvc/mousetools/SelectionHelperDispatcher.h"

#include <memory>
#include <vector>

namespace mvc {
namespace util {
class MainViewHelperI;
} // namespace util
namespace core {

class Model;
class ModelItemController;

// The main two-dimensional view of a model: world coordinates with y up,
// a centre, a scale in pixels per world unit and a rotation in degrees.
class View : public QWidget {
    Q_OBJECT

public:
    explicit View(QWidget* parent);
    ~View() override;

    void setModel(Model* model);
    Model* model() const;

    // The world point at the widget's centre, the scale in pixels per world
    // unit and the rotation in degrees; the setters do not rebuild the
    // transform (updateView does).
    QPointF centerPoint() const;
    void setCenterPoint(const QPointF& center);
    double scale() const;
    void setScale(double scale);
    double angleDegree() const;
    void setAngleDegree(double angle);
    // The world point that the local coordinates start from (the centre of
    // the last fit): the transform maps (x - ox, -(y - oy)), numbers near
    // the view whatever the size of the survey's coordinates.
    QPointF localOrigin() const;

    // From local coordinates (above) to pixels.
    QTransform transform() const;
    // The world length of one pixel (1 / scale).
    double pixel() const;

    // The pixel position of a world point.
    QPointF conv(const QPointF& world) const;
    // The world position of a pixel position (the inverse of conv).
    QPointF rconv(const QPointF& pixel) const;
    QPointF rconv(const QPoint& pixel) const;
    // rconv of a widget pixel, as the mouse events give it.
    QPointF drawnPos(const QPoint& pixel) const;
    // The world rectangle the widget shows.
    QRectF drawnRegion() const;
    // The pixel of the last right press, where a right click opens the menu.
    QPoint rightClickPos() const;

    // The world rectangle that a widget shows through a transform from the
    // local coordinates of origin (the bounding rectangle when the view is
    // turned), and the transform from pixels to world that gives it.
    static QRectF drawnArea(const QWidget& widget, const QTransform& transform, const QPointF& origin);
    static QTransform drawnAreaTransform(const QTransform& transform, const QPointF& origin);
    // The transform of a widget of the size that shows center in its
    // middle, turned by angle degrees, sx and sy pixels per unit. flag false
    // (what every caller passes) makes y point up on the screen; flag true
    // keeps y down.
    static QTransform getTransform(const QSize& size, const QPointF& center, double sx, double sy, double angle,
                                   bool flag);
    // Whether a press and a release 3 pixels apart at most make a click.
    static bool isClick(const QPoint& a, const QPoint& b);
    static void paintEvent(QWidget* widget, const QPixmap& picture, const QColor& background);
    static void paintEvent(QWidget* widget, const QPixmap& picture, const QColor& background,
                           const QTransform& transform);

    bool inViewOperation() const;
    void updateView();

    // The view-wide selection helper, which takes the events before the
    // selected item's controller; null when there is none.
    mousetools::SelectionHelper* selectionHelper() const;
    // Installs the view-wide helper (null ends it) and repaints.
    void updateSelectionHelper(mousetools::MainViewSelectionHelperBase* helper);
    void addViewHelper(const std::vector<std::unique_ptr<util::MainViewHelperI>>& helpers);
    void deleteViewHelper(const std::vector<std::unique_ptr<util::MainViewHelperI>>& helpers);

signals:
    void positionChanged(QPointF pos);

public slots:
    // The model's box with a margin at each side (zoom all): a fiftieth of
    // the view's smaller size, from 4 to 16 pixels.
    void fit();
    // The rectangle, filling the view.
    void fit(QRectF rect);
    void zoomIn();
    void zoomOut();
    void resetRotation();
    void rotate90();
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTransform();
    void repaintAfterChange();
    // withMargin: a few pixels kept free at each side (zoom all).
    void paramsFit(const QRectF& rect, bool withMargin = false);
    QPixmap drawModel();
    void drawScale(QPainter* painter);
    ModelItemController* selectedController() const;

    Model* m_model = nullptr;
    QPointF m_centerPoint;
    double m_scale = 1.0;
    double m_angle = 0.0;
    QTransform m_transform;
    bool m_zooming = false;
    bool m_moving = false;
    QPoint m_pressPos;
    QPointF m_localOrigin;
    QPoint m_rightClickPos;
    QCursor m_zoomCursor;
    QCursor m_moveCursor;
    QPixmap m_cachedPicture;
    QTransform m_cachedInverse;
    // A fit asked for while the view had no room, made again once it has.
    bool m_fitPending = false;
    QRectF m_pendingFit;
    bool m_pendingWithMargin = false;
    std::vector<util::MainViewHelperI*> m_viewHelpers;
    mousetools::SelectionHelperDispatcher<mousetools::SelectionHelper> m_helpers;
};

} // namespace core
} // namespace mvc
