/*
 * Builds the fixed children of a create-mode project and ties them to the browser tree, the
 * project file and the main view. The constructor creates the children once, and the accessors,
 * saving, loading and painting all work on those same pointers. Child order is set separately for
 * the item list, the browser rows and the painting, so a change to one does not carry over to the
 * others.
 */
#include "modelroots/CreateModeMainWindowModelRootItem.h"

#include "geodata/GeoDataTopItem.h"
#include "images/BackgroundImageGroupItem.h"
#include "model/ChildElements.h"
#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsGroupItem.h"
#include "tinitem/TinItem.h"

#include "mvc/core/Model.h"

#include <QDomElement>
#include <QStandardItemModel>
#include <QXmlStreamWriter>

namespace landforge {

CreateModeMainWindowModelRootItem::CreateModeMainWindowModelRootItem(mvc::core::Model* model) : ModelRootItem(model)
{
    impl_.points = new CoordinatePointsGroupItem(this);
    m_childItems.push_back(impl_.points);
    impl_.pointsForTin = new CoordinatePointsForTinItem(this);
    m_childItems.push_back(impl_.pointsForTin);
    impl_.tin = new ReadOnlyTinItem(this);
    m_childItems.push_back(impl_.tin);
    impl_.backgroundImages = new BackgroundImageGroupItem(this);
    m_childItems.push_back(impl_.backgroundImages);
    impl_.geoData = new GeoDataTopForCreateItem(this);
    m_childItems.push_back(impl_.geoData);
    // Runs after the last push_back, so that the full child list is in place when the map is
    // updated.
    updateItemMap();

    QStandardItemModel* rows = qStandardItemModel();
    // The rows have an order of their own: geoData stands before backgroundImages here, but after
    // it in m_childItems.
    for (mvc::core::ModelItem* item : std::initializer_list<mvc::core::ModelItem*>{
             impl_.points, impl_.pointsForTin, impl_.tin, impl_.geoData, impl_.backgroundImages}) {
        rows->appendRow(item->browserItem());
    }
}

CreateModeMainWindowModelRootItem::~CreateModeMainWindowModelRootItem() = default;

CoordinatePointsGroupItem* CreateModeMainWindowModelRootItem::coordinatePointsGroupItem() const { return impl_.points; }
CoordinatePointsForTinItem* CreateModeMainWindowModelRootItem::coordinatePointsForTinItem() const
{
    return impl_.pointsForTin;
}
ReadOnlyTinItem* CreateModeMainWindowModelRootItem::tinItem() const { return impl_.tin; }
BackgroundImageGroupItem* CreateModeMainWindowModelRootItem::backgroundImageGroupItem() const
{
    return impl_.backgroundImages;
}
GeoDataTopForCreateItem* CreateModeMainWindowModelRootItem::geoDataTopItem() const { return impl_.geoData; }

// The tags must match those read in doLoadFromProjectMainFile, since a child whose element is not
// found there is skipped without an error.
void CreateModeMainWindowModelRootItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    saveChildElement(writer, QStringLiteral("CoordinatePoints"), impl_.points);
    saveChildElement(writer, QStringLiteral("CoordinatePointsForTin"), impl_.pointsForTin);
    saveChildElement(writer, QStringLiteral("Tin"), impl_.tin);
    saveChildElement(writer, QStringLiteral("BackgroundImageGroup"), impl_.backgroundImages);
    saveChildElement(writer, QStringLiteral("GeoDataTop"), impl_.geoData);
}

// Children are looked up by tag, so the order of the elements in the file does not matter, but the
// order of these calls decides which child loads first. The results are ignored apart from the
// image group's, so a project without some element still loads and that child keeps the state it
// had.
void CreateModeMainWindowModelRootItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    loadChildElement(element, QStringLiteral("CoordinatePoints"), impl_.points);
    loadChildElement(element, QStringLiteral("CoordinatePointsForTin"), impl_.pointsForTin);
    loadChildElement(element, QStringLiteral("Tin"), impl_.tin);
    // The image group is accepted under two tags. "BackgroundImages" is tried only when
    // "BackgroundImageGroup" is absent, and saving writes just the latter, so a project read
    // through the second tag changes to the first when saved.
    if (!loadChildElement(element, QStringLiteral("BackgroundImageGroup"), impl_.backgroundImages)) {
        loadChildElement(element, QStringLiteral("BackgroundImages"), impl_.backgroundImages);
    }
    loadChildElement(element, QStringLiteral("GeoDataTop"), impl_.geoData);
}

mvc::core::ModelItemView* CreateModeMainWindowModelRootItem::buildView() const
{
    return new CreateModeMainWindowModelRootItemView(this);
}

CreateModeMainWindowModelRootItem* createModeRootItem(mvc::core::Model* model)
{
    // Null for no model and also for a model whose root is of another kind, so callers have to
    // check the result.
    return model ? dynamic_cast<CreateModeMainWindowModelRootItem*>(model->rootItem()) : nullptr;
}

CreateModeMainWindowModelRootItemView::CreateModeMainWindowModelRootItemView(
    const CreateModeMainWindowModelRootItem* item)
    : ModelItemView(item)
{}

CreateModeMainWindowModelRootItemView::~CreateModeMainWindowModelRootItemView() = default;

void CreateModeMainWindowModelRootItemView::paintMainView(QPainter* painter, const QTransform& transform,
                                                          const QRectF& area) const
{
    doPaintMainView(painter, transform, area);
    // The static_cast holds because the constructor takes no other type of item.
    auto root = static_cast<const CreateModeMainWindowModelRootItem*>(item());
    // Painting order is stacking order: the images come first and lie beneath everything, then the
    // tin, the two point items, and geoData on top. Moving an entry changes what covers what.
    for (mvc::core::ModelItem* child : std::initializer_list<mvc::core::ModelItem*>{
             root->backgroundImageGroupItem(), root->tinItem(), root->coordinatePointsGroupItem(),
             root->coordinatePointsForTinItem(), root->geoDataTopItem()}) {
        child->view()->paintMainView(painter, transform, area);
    }
}

} // namespace landforge
