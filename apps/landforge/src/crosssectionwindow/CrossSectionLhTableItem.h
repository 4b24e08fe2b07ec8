#pragma once

// The view's one item of the profile's point selection: the section and the
// rows of its L-H table, and the overlays that the controller's current
// selection helper shows (CrossSectionLhTableItemController.h).

#include "draw/OtherViewHelpers.h"

#include "mvc/proj/ProjectItem.h"

#include <QPointF>

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

namespace landforge {

class CrossSectionItem;
class CrossSectionLhTableModel;
class CrossSectionLhView;
class CrossSectionLhTableItemController;

using CrossSectionRowIndices = std::unordered_set<std::vector<CrossSectionLhTableRow>::size_type>;

// The profile view's content: the section shown and the rows of the window's
// L-H table with their model. Never attached to a project, never saved.
class CrossSectionLhTableItem : public mvc::proj::ProjectItem {
public:
    CrossSectionLhTableItem(CrossSectionLhView* view, CrossSectionItem* section, CrossSectionLhTableModel* model,
                            std::vector<CrossSectionLhTableRow>* rows);
    ~CrossSectionLhTableItem() override;

    CrossSectionLhView* view() const { return m_view; }
    CrossSectionItem* section() const { return m_section; }
    const std::vector<CrossSectionLhTableRow>& rows() const { return *m_rows; }
    // (L, H) of the row.
    QPointF point(std::size_t row) const;
    // Sets the enabled flag of the rows that exist, through the table model.
    void setPointsEnabled(const CrossSectionRowIndices& rows, bool enabled);
    // Built on first use.
    CrossSectionLhTableItemController* controller();
    // The overlays of the controller's current helper, painted in order over
    // the profile.
    std::vector<CrossSectionLhViewHelper*>& overlays() { return m_overlays; }

private:
    CrossSectionLhView* m_view;
    CrossSectionItem* m_section;
    CrossSectionLhTableModel* m_model;
    std::vector<CrossSectionLhTableRow>* m_rows;
    std::vector<CrossSectionLhViewHelper*> m_overlays;
    std::unique_ptr<CrossSectionLhTableItemController> m_controller;
};

} // namespace landforge
