#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsForTinItemController.h"

#include "points/PointsQuestions.h"
#include "points/TinSimplifier.h"

#include "mvc/core/UserQuestions.h"
#include "tin/util/PointSetToTin.h"

#include <QDomElement>
#include <QStandardItem>
#include <QXmlStreamWriter>

#include <cmath>
#include <unordered_set>

namespace landforge {

// Boundary slivers

namespace {

// The rule for a triangle whose edges j with boundary[j] set lie on the
// boundary.
bool isBoundarySliver(const tin::core::Triangle& t, const bool boundary[3])
{
    if (!boundary[0] && !boundary[1] && !boundary[2]) {
        return false;
    }
    double m = 2 * M_PI;
    for (int i = 0; i < 3; ++i) {
        if (boundary[(i + 1) % 3] || boundary[(i + 2) % 3]) {
            // The library's angle runs counter-clockwise from one side to
            // the other; for a clockwise triangle it is 2 pi minus the
            // interior angle.
            double a = t.angleRadian(i);
            if (a > M_PI) {
                a = 2 * M_PI - a;
            }
            if (a < m) {
                m = a;
            }
        }
    }
    return m < M_PI / 180;
}

} // namespace

std::vector<std::shared_ptr<tin::core::Triangle>> collectSliverBoundaryTriangles(tin::core::Tin& tin)
{
    const std::vector<tin::core::Edge*> outer = tin.outerEdges();
    const std::unordered_set<const tin::core::Edge*> boundary(outer.begin(), outer.end());
    std::vector<std::shared_ptr<tin::core::Triangle>> result;
    for (const auto& t : tin.allTriangles()) {
        bool onBoundary[3];
        for (int j = 0; j < 3; ++j) {
            onBoundary[j] = boundary.count(t->edge(j).get()) > 0;
        }
        if (isBoundarySliver(*t, onBoundary)) {
            result.push_back(t);
        }
    }
    for (const auto& t : result) {
        tin.removeTriangle(t);
    }
    return result;
}

void removeSliverBoundaryTriangles(tin::core::Tin& tin)
{
    // Where every edge holds one or two triangles (as in a triangulation),
    // removing a triangle only turns edges into boundary edges, so a sliver
    // stays one until it is removed, and the set removed by repeated passes
    // is the one reached by removing slivers in any order. Only the
    // triangles on the boundary can be slivers at the start, and only the
    // neighbours of a removed triangle can become ones; the order of
    // removal shows nowhere in the result (the network's lists keep their
    // insertion order).
    using TrianglePtr = std::shared_ptr<tin::core::Triangle>;
    std::vector<TrianglePtr> work;
    std::vector<TrianglePtr> near;
    for (const tin::core::Edge* e : tin.outerEdges()) {
        tin.findTriangleFromEdge(e, near);
        work.insert(work.end(), near.begin(), near.end());
    }
    while (!work.empty()) {
        const TrianglePtr t = std::move(work.back());
        work.pop_back();
        if (!tin.containsTriangle(t)) {
            continue;
        }
        // An edge held by an odd number of triangles is a boundary edge.
        bool boundary[3];
        for (int j = 0; j < 3; ++j) {
            boundary[j] = tin.triangleCountOfEdge(t->edge(j).get()) % 2 == 1;
        }
        if (!isBoundarySliver(*t, boundary)) {
            continue;
        }
        tin.removeTriangle(t);
        for (int j = 0; j < 3; ++j) {
            tin.findTriangleFromEdge(t->edge(j).get(), near);
            work.insert(work.end(), near.begin(), near.end());
        }
    }
}

tin::core::Tin triangulatePointsForTin(tin::core::PointSet* set,
                                       const std::vector<const BreaklineItem::Points*>& chains)
{
    set->removeAllBreaklines();
    for (const BreaklineItem::Points* chain : chains) {
        for (std::size_t i = 1; i < chain->size(); ++i) {
            set->addBreakline((*chain)[i - 1], (*chain)[i], false);
        }
    }
    tin::core::Tin tin;
    {
        // The triangulation numbers the shared points for its own use; the
        // points keep the ids they had (those of the last save).
        std::vector<std::pair<std::shared_ptr<tin::core::Point>, int>> ids;
        for (const auto& p : set->allPoints()) {
            ids.emplace_back(p, p->id());
        }
        tin = tin::util::PointSetToTin::convertCleanPointSet(*set, false, false);
        for (const auto& entry : ids) {
            entry.first->setId(entry.second);
        }
    }
    removeSliverBoundaryTriangles(tin);
    return tin;
}

// Item

CoordinatePointsForTinItem::CoordinatePointsForTinItem(mvc::core::ModelItem* parent)
    : CoordinatePointsBaseItem(tr("Coordinate points data for TIN"), new tin::core::PointSet(), parent, 0)
{
    setFilename("coordinatePointsForTin.tpobin");
    setSubPath("coordinatePointsForTin");
}

CoordinatePointsForTinItem::~CoordinatePointsForTinItem() = default;

std::vector<BreaklineItem*> CoordinatePointsForTinItem::breaklineItems() const
{
    std::vector<BreaklineItem*> result;
    for (mvc::core::ModelItem* child : childItems()) {
        if (auto b = dynamic_cast<BreaklineItem*>(child)) {
            result.push_back(b);
        }
    }
    return result;
}

BreaklineItem* CoordinatePointsForTinItem::createBreaklineItem(const QString& caption, BreaklineItem::Points* points)
{
    auto item = new BreaklineItem(caption, points, this);
    if (browserItem() && item->browserItem()) {
        browserItem()->takeRow(item->browserItem()->row());
    }
    return item;
}

std::optional<tin::core::Tin> CoordinatePointsForTinItem::createTinFromPoints()
{
    mvc::core::UserQuestions& user = questions();
    tin::core::PointSet* set = pointSet();
    if (set->empty()) {
        user.warning(tr("Warning"), tr("No point is found for creating TIN."));
        return std::nullopt;
    }
    std::vector<const BreaklineItem::Points*> chains;
    for (BreaklineItem* b : breaklineItems()) {
        chains.push_back(&b->points());
    }
    tin::core::Tin tin = triangulatePointsForTin(set, chains);

    const std::optional<TinCreationSetting> s = askTinCreationSetting(user, &tin, project());
    if (!s) {
        return std::nullopt;
    }
    if (!s->execute) {
        return tin;
    }
    return TinSimplifier(project()).simplifyTin(tin, s->interval, s->subDivision, s->minArea, s->threshold1,
                                                s->threshold2, s->threshold3, user.windowParent());
}

void CoordinatePointsForTinItem::loadFromProjectMainFile(const QDomElement& element)
{
    loadState(element);
    loadExternalDataIfNecessary();
    doLoadFromProjectMainFile(element);
}

void CoordinatePointsForTinItem::saveToProjectMainFile(QXmlStreamWriter* writer)
{
    saveState(writer);
    createSubFolderIfNecessary();
    saveExternalDataIfNecessary();
    doSaveToProjectMainFile(writer);
}

void CoordinatePointsForTinItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    int i = 1;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull()) {
            continue;
        }
        auto b = new BreaklineItem(this);
        attachChildAtBack(b);
        b->setExternalFileIndex(i++);
        b->loadFromProjectMainFile(e);
    }
}

void CoordinatePointsForTinItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    int i = 1;
    for (BreaklineItem* b : breaklineItems()) {
        b->setExternalFileIndex(i++);
        writer->writeStartElement(QStringLiteral("Breakline"));
        b->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
}

mvc::core::ModelItemView* CoordinatePointsForTinItem::buildView() const
{
    return new CoordinatePointsForTinItemView(this);
}

mvc::core::ModelItemController* CoordinatePointsForTinItem::buildController() const
{
    return new CoordinatePointsForTinItemController(this);
}

// View

CoordinatePointsForTinItemView::CoordinatePointsForTinItemView(const CoordinatePointsForTinItem* item)
    : CoordinatePointsBaseItemView(item)
{
    setSetting(CoordinatePointsBaseItemViewSetting(QColor(0x80, 0x80, 0x00), 2, true));
}

CoordinatePointsForTinItemView::~CoordinatePointsForTinItemView() = default;

CoordinatePointsForTinItemView* coordinatePointsForTinItemView(mvc::core::ModelItem* item)
{
    return item ? dynamic_cast<CoordinatePointsForTinItemView*>(item->view()) : nullptr;
}

} // namespace landforge
