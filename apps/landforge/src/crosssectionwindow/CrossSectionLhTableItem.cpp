/*
 * Links the profile's point selection to the table rows: it reads coordinates straight from the
 * rows it was given a pointer to, and sends enable changes through the table model. The controller
 * is created on demand and stays owned by the item.
 */
#include "crosssectionwindow/CrossSectionLhTableItem.h"

#include "crosssections/CrossSectionLhTableModel.h"
#include "crosssectionwindow/CrossSectionLhTableItemController.h"

#include <algorithm>

namespace landforge {

CrossSectionLhTableItem::CrossSectionLhTableItem(CrossSectionLhView* view, CrossSectionItem* section,
                                                 CrossSectionLhTableModel* model,
                                                 std::vector<CrossSectionLhTableRow>* rows)
    : mvc::proj::ProjectItem(nullptr), m_view(view), m_section(section), m_model(model), m_rows(rows)
{}

CrossSectionLhTableItem::~CrossSectionLhTableItem()
{
    // The helper's overlays go with the controller: the list must not
    // outlive them.
    m_controller.reset();
}

QPointF CrossSectionLhTableItem::point(std::size_t row) const
{
    // No range check: the caller makes sure that row is below rows().size().
    const CrossSectionLhTableRow& r = (*m_rows)[row];
    return QPointF(r.l, r.h);
}

void CrossSectionLhTableItem::setPointsEnabled(const CrossSectionRowIndices& rows, bool enabled)
{
    // Rows outside the table are dropped and the unordered set is sorted: with 10 rows, {7, 40, 2}
    // reaches the model as 2, 7.
    std::vector<int> existing;
    for (std::size_t r : rows) {
        if (r < m_rows->size()) {
            existing.push_back(static_cast<int>(r));
        }
    }
    std::sort(existing.begin(), existing.end());
    if (m_model) {
        m_model->setPointsEnabled(existing, enabled);
    }
}

CrossSectionLhTableItemController* CrossSectionLhTableItem::controller()
{
    if (!m_controller) {
        m_controller.reset(new CrossSectionLhTableItemController(this));
    }
    return m_controller.get();
}

} // namespace landforge
