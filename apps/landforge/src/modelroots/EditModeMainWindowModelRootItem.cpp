/*
 * Builds the item tree of an edit-mode project, saves and loads it, and paints it. The constructor
 * makes the fixed children once and keeps their pointers in impl_, so the accessors, the file
 * methods and the view all reach the same objects without a search. Saving and loading are matched
 * by element names, which must stay in step. The list of children, the browser rows and the paint
 * calls each have an order of their own. Two setters fill the finished tree with TIN copies and
 * images handed in from outside.
 */
#include "modelroots/EditModeMainWindowModelRootItem.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssectionwindow/CrossSectionWindowOpener.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "geodata/GeoDataTopItem.h"
#include "images/BackgroundImageGroupItem.h"
#include "images/BackgroundImageItem.h"
#include "export/CommonMPExportItem.h"
#include "export/LandXmlExportItem.h"
#include "model/ChildElements.h"
#include "tinitem/TinItem.h"

#include "common/exception/RuntimeException.h"
#include "gdalimg/GdalImage.h"
#include "guimisc/BackgroundWork.h"
#include "guimisc/xml/XmlSupport.h"
#include "mvc/core/Model.h"

#include <QDomElement>
#include <QStandardItemModel>
#include <QXmlStreamWriter>

#include <memory>
#include <utility>
#include <vector>

namespace landforge {

EditModeMainWindowModelRootItem::EditModeMainWindowModelRootItem(mvc::core::Model* model) : ModelRootItem(model)
{
    // Making a child with this root as parent is followed by an explicit entry in m_childItems; a
    // new child needs both steps, and a field in impl_ for its accessor.
    impl_.baseTin = new ReadOnlyTinItem(this);
    m_childItems.push_back(impl_.baseTin);
    impl_.tin = new TinItem(this);
    m_childItems.push_back(impl_.tin);
    impl_.backgroundImages = new BackgroundImageGroupItem(this);
    m_childItems.push_back(impl_.backgroundImages);
    impl_.geoEdits = new GeoEditSurfaceGroupItem(this);
    m_childItems.push_back(impl_.geoEdits);
    impl_.geoData = new GeoDataTopForEditItem(this);
    m_childItems.push_back(impl_.geoData);
    impl_.crossSections = new CrossSectionGroupItem(this);
    // The group is given the opening function from here, so the choice of what opens a
    // cross-section window is made by the root and not by the group.
    impl_.crossSections->setWindowOpener(&openCrossSectionWindow);
    m_childItems.push_back(impl_.crossSections);
    impl_.commonMP = new CommonMPExportItem(this);
    m_childItems.push_back(impl_.commonMP);
    impl_.landXml = new LandXmlExportItem(this);
    m_childItems.push_back(impl_.landXml);
    // Runs after the last push_back, so that the update works on the complete list of children.
    updateItemMap();

    // Both modes use ReadOnlyTinItem, so the name that tells this one from the edited TIN is set
    // here. The caption is updated after the name, since it would otherwise be refreshed too
    // early.
    impl_.baseTin->setName(tr("base TIN"));
    impl_.baseTin->updateCaption();

    QStandardItemModel* rows = qStandardItemModel();
    // This order fixes the browser rows from top to bottom and is independent of m_childItems. The
    // list is typed with the common base class because the items are of different classes.
    for (mvc::core::ModelItem* item : std::initializer_list<mvc::core::ModelItem*>{
             impl_.baseTin, impl_.geoEdits, impl_.tin, impl_.crossSections, impl_.geoData, impl_.backgroundImages}) {
        rows->appendRow(item->browserItem());
    }
}

EditModeMainWindowModelRootItem::~EditModeMainWindowModelRootItem() = default;

ReadOnlyTinItem* EditModeMainWindowModelRootItem::baseTinItem() const { return impl_.baseTin; }
TinItem* EditModeMainWindowModelRootItem::tinItem() const { return impl_.tin; }
BackgroundImageGroupItem* EditModeMainWindowModelRootItem::backgroundImageGroupItem() const
{
    return impl_.backgroundImages;
}
GeoEditSurfaceGroupItem* EditModeMainWindowModelRootItem::geoEditSurfaceGroupItem() const { return impl_.geoEdits; }
GeoDataTopForEditItem* EditModeMainWindowModelRootItem::geoDataTopItem() const { return impl_.geoData; }
CrossSectionGroupItem* EditModeMainWindowModelRootItem::crossSectionGroupItem() const { return impl_.crossSections; }
CommonMPExportItem* EditModeMainWindowModelRootItem::commonMPExportItem() const { return impl_.commonMP; }
LandXmlExportItem* EditModeMainWindowModelRootItem::landXmlExportItem() const { return impl_.landXml; }

void EditModeMainWindowModelRootItem::setBaseTinAndTin(const tin::core::Tin& tin)
{
    // The copies, and the spatial indexes that their first paint needs, are
    // made beside the GUI thread, which goes on painting meanwhile.
    std::unique_ptr<tin::core::Tin> base, edited;
    // The lambda captures by reference and its results are used right after the call, so the work
    // has to be finished when the call returns, and tin must not change while it runs.
    guimisc::runWhileResponsive([&] {
        base.reset(new tin::core::Tin(tin));
        edited.reset(new tin::core::Tin(tin));
        if (!tin.empty()) {
            const tin::core::Rect box = tin.boundingRect();
            // A rectangle shrunk to one point: for a TIN from (100, 20) to (500, 80) it is (100,
            // 20) to (100, 20). The triangles found are ignored; the query is made for the index
            // it leaves behind, and a single point keeps the search small. An empty TIN is
            // skipped, as it has no corner to ask for.
            const tin::core::Rect corner(box.xMin(), box.yMin(), box.xMin(), box.yMin());
            base->findTrianglesIntersectRect(corner);
            edited->findTrianglesIntersectRect(corner);
        }
    });
    // Both copies are complete before either item is touched. release() gives up ownership, so
    // from here on the items are responsible for the copies.
    impl_.baseTin->setTin(base.release());
    impl_.tin->setTin(edited.release());
}

void EditModeMainWindowModelRootItem::setBackgroundImages(const std::vector<QString>& fileNames,
                                                          const std::vector<QImage>& images,
                                                          const std::vector<gdalimg::GdalImageSetting>& settings)
{
    // Two comparisons cover three lists, since equal neighbours make all three equal. The loop
    // below indexes every list with the same i and relies on this.
    if (fileNames.size() != images.size() || images.size() != settings.size()) {
        throw common::exception::RuntimeException("The sizes of filenames and images are not equal.");
    }
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        auto image = new gdalimg::GdalImage(images[i], settings[i]);
        auto item = new BackgroundImageItem(fileNames[i], image, impl_.backgroundImages);
        impl_.backgroundImages->attachChildAtBack(item);
        // File indexes count from 1 while i counts from 0, so the third image, with i = 2, gets
        // index 3.
        item->setExternalFileIndex(static_cast<unsigned>(i + 1));
    }
}

// No element is written for the LandXML export item, and loading reads none, so nothing of it is
// carried over in the project file by this root.
void EditModeMainWindowModelRootItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    saveChildElement(writer, QStringLiteral("BaseTin"), impl_.baseTin);
    saveChildElement(writer, QStringLiteral("Tin"), impl_.tin);
    saveChildElement(writer, QStringLiteral("BackgroundImageGroup"), impl_.backgroundImages);
    saveChildElement(writer, QStringLiteral("GeoEditSurfaceGroup"), impl_.geoEdits);
    // The cross sections sit two elements deep and carry a name, so they are written by hand. The
    // attribute has to come before the group saves itself, because the writer accepts attributes
    // only directly after a start element. The two end calls close the group first and then
    // CrossSectionTop.
    writer->writeStartElement(QStringLiteral("CrossSectionTop"));
    writer->writeStartElement(QStringLiteral("CrossSectionGroup"));
    writer->writeAttribute(QStringLiteral("name"), QStringLiteral("cross sections 1"));
    impl_.crossSections->saveToProjectMainFile(writer);
    writer->writeEndElement();
    writer->writeEndElement();
    saveChildElement(writer, QStringLiteral("GeoDataTop"), impl_.geoData);
    saveChildElement(writer, QStringLiteral("CommonMPExportSetting"), impl_.commonMP);
}

void EditModeMainWindowModelRootItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    loadChildElement(element, QStringLiteral("BaseTin"), impl_.baseTin);
    loadChildElement(element, QStringLiteral("Tin"), impl_.tin);
    // Saving uses the name BackgroundImageGroup; BackgroundImages is tried only when the first
    // call reports false, so a file with either name can be read.
    if (!loadChildElement(element, QStringLiteral("BackgroundImageGroup"), impl_.backgroundImages)) {
        loadChildElement(element, QStringLiteral("BackgroundImages"), impl_.backgroundImages);
    }
    loadChildElement(element, QStringLiteral("GeoEditSurfaceGroup"), impl_.geoEdits);
    const QDomElement top = guimisc::xml::XmlSupport::getChildNode(element, QStringLiteral("CrossSectionTop"));
    // Without a CrossSectionTop element the group stays as the constructor left it.
    if (!top.isNull()) {
        loadChildElement(top, QStringLiteral("CrossSectionGroup"), impl_.crossSections);
    }
    loadChildElement(element, QStringLiteral("GeoDataTop"), impl_.geoData);
    loadChildElement(element, QStringLiteral("CommonMPExportSetting"), impl_.commonMP);
}

mvc::core::ModelItemView* EditModeMainWindowModelRootItem::buildView() const
{
    return new EditModeMainWindowModelRootItemView(this);
}

EditModeMainWindowModelRootItem* editModeRootItem(mvc::core::Model* model)
{
    // dynamic_cast of a null pointer gives null, so a model that has no root at the moment also
    // yields null here.
    return model ? dynamic_cast<EditModeMainWindowModelRootItem*>(model->rootItem()) : nullptr;
}

EditModeMainWindowModelRootItemView::EditModeMainWindowModelRootItemView(const EditModeMainWindowModelRootItem* item)
    : ModelItemView(item)
{}

EditModeMainWindowModelRootItemView::~EditModeMainWindowModelRootItemView() = default;

namespace {

// Drops the TIN layers that no paint took (a paint that threw).
class LayerDropper {
public:
    explicit LayerDropper(std::vector<const ReadOnlyTinItemView*> views) : m_views(std::move(views)) {}
    // Runs on normal return and while an exception unwinds the stack, so prepared layers do not
    // outlive the paint call.
    ~LayerDropper() { ReadOnlyTinItemView::dropLayers(m_views); }
    // A copy would drop the same layers a second time.
    LayerDropper(const LayerDropper&) = delete;
    LayerDropper& operator=(const LayerDropper&) = delete;

private:
    std::vector<const ReadOnlyTinItemView*> m_views;
};

} // namespace

void EditModeMainWindowModelRootItemView::paintMainView(QPainter* painter, const QTransform& transform,
                                                        const QRectF& area) const
{
    doPaintMainView(painter, transform, area);
    // The cast holds because the constructor accepts only a root of this type.
    auto root = static_cast<const EditModeMainWindowModelRootItem*>(item());
    // The two TINs, the bulk of the frame, are painted side by side on
    // threads; each is drawn in its turn below.
    const std::vector<const ReadOnlyTinItemView*> tins{
        dynamic_cast<const ReadOnlyTinItemView*>(root->baseTinItem()->view()),
        dynamic_cast<const ReadOnlyTinItemView*>(root->tinItem()->view())};
    // Has to come before the loop, where the two TIN views take the layers prepared for this same
    // painter, transform and area.
    ReadOnlyTinItemView::prepareLayers(tins, painter, transform, area);
    // The object needs its name: an unnamed temporary would be destroyed at the end of this line
    // and drop the layers before the loop could draw them.
    const LayerDropper dropper(tins);
    // What is painted later covers what came before, so changing this list changes what the user
    // sees on top. The export items have nothing to paint and are left out.
    for (mvc::core::ModelItem* child : std::initializer_list<mvc::core::ModelItem*>{
             root->backgroundImageGroupItem(), root->baseTinItem(), root->tinItem(), root->geoEditSurfaceGroupItem(),
             root->crossSectionGroupItem(), root->geoDataTopItem()}) {
        child->view()->paintMainView(painter, transform, area);
    }
}

} // namespace landforge
