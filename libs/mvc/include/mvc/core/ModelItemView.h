#pragma once

#include <QRectF>
#include <QTransform>

#include <vector>

class QPainter;

namespace mvc {
namespace util {
class MainViewHelperI;
}
namespace core {

class ModelItem;
class View;

// Draws one item on the main view; the item views form the item tree.
class ModelItemView {
public:
    explicit ModelItemView(const ModelItem* item);
    ModelItemView(const ModelItemView&) = default;
    ModelItemView& operator=(const ModelItemView&) = default;
    virtual ~ModelItemView();

    // Called by the main view's repaint through the model, for the root
    // item, and by each view for its children: area is the drawn part of the
    // model in model coordinates, transform maps model to view coordinates.
    // Default: nothing while the item is unchecked; otherwise
    // doPaintMainViewOnSelected when the item is the model's selected one,
    // else doPaintMainView, then the children, last child first so that the
    // first child is drawn on top. The painter stays the caller's.
    virtual void paintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const;
    // Called by the main view after the whole model is painted, for the
    // selected item only and only while it is checked. Default: paints the
    // item's view helpers (viewHelpers(), not owned by the view).
    virtual void paintHelpers(QPainter* painter, const QTransform& transform, const QRectF& area) const;

    bool preparePaintMainView(const QTransform& transform, const QRectF& area);
    void discardPaintCache();

    std::vector<util::MainViewHelperI*>& viewHelpers();

protected:
    const ModelItem* item() const;
    View* view() const;

    // Paints the item itself (not its children); called by paintMainView
    // while the item is checked and not selected. Default: nothing.
    virtual void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const;
    // Paints the item itself while it is the model's selected item.
    // Default: doPaintMainView.
    virtual void doPaintMainViewOnSelected(QPainter* painter, const QTransform& transform, const QRectF& area) const;

private:
    // Called by discardPaintCache, before the children's, when the item's
    // data changed so that what doPreparePaintMainView prepared no longer
    // holds. Default: nothing.
    virtual void doDiscardPaintCache();
    // Called by preparePaintMainView, before the children's, each time the
    // main view's transform or drawn area changes and before it repaints:
    // the place to build what painting at this scale needs. Returning false
    // stops the preparation of the remaining items and the repaint.
    // Default: true.
    virtual bool doPreparePaintMainView(const QTransform& transform, const QRectF& area);

    std::vector<util::MainViewHelperI*> m_viewHelpers;
    const ModelItem* m_item;
};

// An item view typed on its item class.
template <class Item>
class ModelItemViewT : public ModelItemView {
public:
    explicit ModelItemViewT(const Item* item) : ModelItemView(item) {}

protected:
    const Item* item() const { return static_cast<const Item*>(ModelItemView::item()); }
};

} // namespace core
} // namespace mvc
