/*
 * Paints a tree of model items by recursion: each walk calls a hook for its own item and then
 * repeats itself on the views of the children. The default hooks draw nothing and report success,
 * so an item without its own drawing still passes the walk on. The item pointer is kept as given
 * and used without a null check, so the item has to outlive its view.
 */
#include "mvc/core/ModelItemView.h"

#include "mvc/core/Model.h"
#include "mvc/core/ModelItem.h"
#include "mvc/util/MainViewHelperI.h"

#include <vector>

namespace mvc {
namespace core {

ModelItemView::ModelItemView(const ModelItem* item) : m_item(item) {}

ModelItemView::~ModelItemView() = default;

void ModelItemView::paintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    // An unchecked item hides its whole subtree, because the return comes before the children are
    // visited.
    if (!m_item->isChecked()) {
        return;
    }
    Model* m = m_item->model();
    if (m && m->selectedItem() == m_item) {
        doPaintMainViewOnSelected(painter, transform, area);
    } else {
        doPaintMainView(painter, transform, area);
    }
    const std::vector<ModelItem*> children = m_item->childItems();
    // Children are drawn in reverse, so the first child is painted last and lies on top of its
    // siblings.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->view()->paintMainView(painter, transform, area);
    }
}

void ModelItemView::paintHelpers(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    for (util::MainViewHelperI* helper : m_viewHelpers) {
        helper->paint(painter, transform, area);
    }
}

bool ModelItemView::preparePaintMainView(const QTransform& transform, const QRectF& area)
{
    if (!doPreparePaintMainView(transform, area)) {
        return false;
    }
    const std::vector<ModelItem*> children = m_item->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // The first failure ends the walk and leaves later siblings unprepared. Unlike painting,
        // this walk also enters unchecked items.
        if (!(*it)->view()->preparePaintMainView(transform, area)) {
            return false;
        }
    }
    return true;
}

void ModelItemView::discardPaintCache()
{
    doDiscardPaintCache();
    const std::vector<ModelItem*> children = m_item->childItems();
    for (ModelItem* child : children) {
        child->view()->discardPaintCache();
    }
}

std::vector<util::MainViewHelperI*>& ModelItemView::viewHelpers() { return m_viewHelpers; }

const ModelItem* ModelItemView::item() const { return m_item; }

View* ModelItemView::view() const
{
    Model* m = m_item->model();
    return m ? m->view() : nullptr;
}

void ModelItemView::doPaintMainView(QPainter*, const QTransform&, const QRectF&) const {}

void ModelItemView::doPaintMainViewOnSelected(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    doPaintMainView(painter, transform, area);
}

void ModelItemView::doDiscardPaintCache() {}

bool ModelItemView::doPreparePaintMainView(const QTransform&, const QRectF&) { return true; }

} // namespace core
} // namespace mvc
