#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QWidget>

namespace mvc {
namespace view {

// A two-dimensional view without model, with separate x and y scales and
// mouse panning and zooming.
class PrimitiveView : public QWidget {
    Q_OBJECT

public:
    explicit PrimitiveView(QWidget* parent);
    ~PrimitiveView() override;

    QPointF conv(const QPointF& world) const;
    QPointF rconv(const QPointF& pixel) const;
    QRectF drawnArea() const;
    void updateView();

    void viewMousePressEvent(QMouseEvent* event);
    void viewMouseMoveEvent(QMouseEvent* event);
    void viewMouseReleaseEvent(QMouseEvent* event);
    void viewWheelEvent(QWheelEvent* event);

signals:
    void drawnAreaChanged();

protected:
    double scale() const;
    void setScale(double scale);
    QPointF centerPoint() const;
    void setCenterPoint(const QPointF& center);
    void setRelativeScaleX(double scale);
    void setRelativeScaleY(double scale);
    double angleDegree() const;
    void setAngleDegree(double angle);
    QTransform transform() const;
    QPoint rightClickPos() const;
    void updateTransform();
    bool inViewOperation() const;

    // Called by updateTransform each time the view's transform is made
    // anew; the result is applied after the view's own pan, zoom and
    // rotation. Default: the identity.
    virtual QTransform modifyTransform();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Called by paintEvent, except during a pan or zoom drag (which reuses
    // the last picture), to draw the whole content at the view's size. The
    // returned picture is kept by the view. Default: a plain dark gray
    // picture of the view's size.
    virtual QPixmap drawModel();

    QTransform m_transform;
    QPointF m_centerPoint;
    double m_scale = 1.0;
    double m_relativeScaleX = 1.0;
    double m_relativeScaleY = 1.0;
    double m_angle = 0.0;
    bool m_zooming = false;
    bool m_moving = false;
    QPoint m_pressPos;
    QPoint m_rightClickPos;
    QCursor m_zoomCursor;
    QCursor m_moveCursor;
    QPixmap m_cachedPicture;
    QTransform m_cachedInverse;
    QPointF m_localOrigin;
};

} // namespace view
} // namespace mvc
