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

    virtual void paintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const;
    virtual void paintHelpers(QPainter* painter, const QTransform& transform, const QRectF& area) const;

    bool preparePaintMainView(const QTransform& transform, const QRectF& area);
    void discardPaintCache();

    std::vector<util::MainViewHelperI*>& viewHelpers();

protected:
    const ModelItem* item() const;
    View* view() const;

    virtual void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const;
    virtual void doPaintMainViewOnSelected(QPainter* painter, const QTransform& transform, const QRectF& area) const;

private:
    virtual void doDiscardPaintCache();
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
