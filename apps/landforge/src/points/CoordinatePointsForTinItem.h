#pragma once

// The points from which the TIN of a create-mode project is built, with
// their breaklines and the TIN creation (boundary slivers removed, optional
// thinning by the simplifier program); their controller with the
// create-mode commands is in CoordinatePointsForTinItemController.h.

#include "points/BreaklineItem.h"
#include "points/CoordinatePointsBaseItem.h"

#include "tin/core/Tin.h"

#include <memory>
#include <optional>
#include <vector>

namespace landforge {

// One pass of the boundary sliver rule: the triangles with a boundary edge
// whose least angle at a vertex touching a boundary edge is under 1 degree
// are listed, then removed.
std::vector<std::shared_ptr<tin::core::Triangle>> collectSliverBoundaryTriangles(tin::core::Tin& tin);
// The sliver rule until no boundary triangle is a sliver: the same result as
// repeated passes until the count stays, found through a worklist over the
// neighbours of removed triangles.
void removeSliverBoundaryTriangles(tin::core::Tin& tin);

// The breaklines of the set become the segments of the chains, the set is
// triangulated (its convex hull bounds the TIN) and the boundary slivers are
// removed. The points keep their ids.
tin::core::Tin triangulatePointsForTin(tin::core::PointSet* set,
                                       const std::vector<const BreaklineItem::Points*>& chains);

class CoordinatePointsForTinItem : public CoordinatePointsBaseItem {
    Q_OBJECT

public:
    // The "TIN Creation Setting" dialog (TinShrinkSettingDialog.h).
    class TinShrinkSettingDialog;

    explicit CoordinatePointsForTinItem(mvc::core::ModelItem* parent);
    ~CoordinatePointsForTinItem() override;

    std::vector<BreaklineItem*> breaklineItems() const;
    // A breakline child for an attach command: its row is taken back out.
    BreaklineItem* createBreaklineItem(const QString& caption, BreaklineItem::Points* points);
    // Triangulates the points with the breaklines, removes the boundary
    // slivers and asks for the thinning. None after the warning on an empty
    // set and after Cancel; failures of the triangulation or of the
    // simplifier throw.
    std::optional<tin::core::Tin> createTinFromPoints();

    void loadFromProjectMainFile(const QDomElement& element) override;
    void saveToProjectMainFile(QXmlStreamWriter* writer) override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
};

class CoordinatePointsForTinItemView : public CoordinatePointsBaseItemView {
public:
    explicit CoordinatePointsForTinItemView(const CoordinatePointsForTinItem* item);
    ~CoordinatePointsForTinItemView() override;
};

CoordinatePointsForTinItemView* coordinatePointsForTinItemView(mvc::core::ModelItem* item);

} // namespace landforge
