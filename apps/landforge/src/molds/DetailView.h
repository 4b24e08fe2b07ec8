#pragma once

#include "draw/OtherViewHelpers.h"
#include "mvc/view/PrimitiveView.h"

namespace landforge {

class MoldItem;

// The length-height drawing of one mold, fitted to the widget; its events go
// to the mold item's controller.
class DetailView : public mvc::view::PrimitiveView {
    Q_OBJECT

public:
    explicit DetailView(QWidget* parent);
    ~DetailView() override;

    MoldItem* moldItem() const { return m_moldItem; }
    // Shows the item (null allowed) and fits the view to it.
    void setMoldItem(MoldItem* item);
    void setRightClickMenuEnabled(bool enabled) { m_rightClickMenuEnabled = enabled; }
    bool isRightClickMenuEnabled() const { return m_rightClickMenuEnabled; }
    void fitView();

    using PrimitiveView::centerPoint;
    using PrimitiveView::scale;
    using PrimitiveView::setCenterPoint;
    using PrimitiveView::setScale;
    using PrimitiveView::updateTransform;

signals:
    // Emitted by the item's controller when a gesture has defined the mold.
    void moldDefined();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap drawModel() override;

    MoldItem* m_moldItem = nullptr;
    bool m_rightClickMenuEnabled = true;
    bool m_fitted = false;
};

} // namespace landforge
