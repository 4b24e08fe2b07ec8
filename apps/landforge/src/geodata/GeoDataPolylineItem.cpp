#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataShapeSettingDialog.h"

#include "geodata/GeoDataTopItem.h"

#include "guimisc/dialog/InformationDialog.h"
#include "guimisc/xml/XmlSupport.h"
#include "mvc/core/View.h"
#include "mvc/proj/Project.h"
#include "tin/core/Polygon.h"
#include "tin/io/BinPolylineExporter.h"
#include "tin/io/BinPolylineImporter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDomElement>
#include <QMainWindow>
#include <QMenu>
#include <QStandardItem>
#include <QUndoStack>
#include <QXmlStreamWriter>

namespace landforge {

GeoDataPolylineSetting::GeoDataPolylineSetting() : GeoDataShapeSetting(guimisc::xml::OpacityContainer::DEFAULT_VALUE) {}
GeoDataPolylineSetting::~GeoDataPolylineSetting() = default;

GeoDataPolylineSettingDialog::GeoDataPolylineSettingDialog(QWidget* parent)
    : GeoDataShapeSettingDialog(QStringLiteral("GeoDataPolylineSettingDialog"),
                                QCoreApplication::translate("GeoDataPolylineSettingDialog", "Polyline Setting"), parent)
{}
GeoDataPolylineSettingDialog::~GeoDataPolylineSettingDialog() = default;

// Item

GeoDataPolylineItem::GeoDataPolylineItem(const QString& caption, mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QStringLiteral(":images/iconPolyline.png")), caption, parent, Editable | Deletable | Reorderable),
      m_polyline(new tin::core::Polyline())
{
    connect(this, &GeoDataPolylineItem::geoDataPolylineChanged, this, &GeoDataPolylineItem::emitTopChanged);
}

GeoDataPolylineItem::~GeoDataPolylineItem() = default;

void GeoDataPolylineItem::emitTopChanged() const
{
    mvc::core::ModelItem* group = parentItem();
    if (auto top = dynamic_cast<GeoDataTopItem*>(group ? group->parentItem() : nullptr)) {
        emit top->geoDataPolylineChanged();
    }
}

tin::core::Polyline* GeoDataPolylineItem::polyline() const { return m_polyline.get(); }

void GeoDataPolylineItem::setPolyline(tin::core::Polyline* polyline)
{
    m_polyline.reset(polyline);
    emitTopChanged();
}

const GeoDataPolylineSetting& GeoDataPolylineItem::setting() const { return m_setting; }

void GeoDataPolylineItem::setSetting(const GeoDataPolylineSetting& setting)
{
    m_setting.copyValue(setting);
    emitTopChanged();
}

void GeoDataPolylineItem::showDefineMessage()
{
    guimisc::dialog::InformationDialog::information(
        mainWindow(), tr("Information"),
        tr("Please define polyline by mouse-clicking. Finish definining by double clicking, or pressing return key."),
        QStringLiteral("geodatapolylineinit"));
}

QString GeoDataPolylineItem::itemTypeName() const { return tr("polyline"); }

void GeoDataPolylineItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_setting.load(element);
    browserItem()->setText(guimisc::xml::XmlSupport::getStringAttribute(element, QStringLiteral("caption")));
}

void GeoDataPolylineItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    m_setting.save(writer);
    writer->writeAttribute(QStringLiteral("caption"), caption());
}

void GeoDataPolylineItem::loadExternalData(const std::string& path)
{
    setPolyline(tin::io::BinPolylineImporter().importPolyline(path.c_str()));
}

void GeoDataPolylineItem::saveExternalData(const std::string& path)
{
    tin::io::BinPolylineExporter().exportPolyline(path.c_str(), *m_polyline);
}

QRectF GeoDataPolylineItem::myBoundingBox() const
{
    if (m_polyline->empty()) {
        return QRectF();
    }
    const tin::core::Rect r = m_polyline->boundingRect();
    return QRectF(r.xMin(), r.yMin(), r.xMax() - r.xMin(), r.yMax() - r.yMin());
}

mvc::core::ModelItemView* GeoDataPolylineItem::buildView() const { return new GeoDataPolylineItemView(this); }

mvc::core::ModelItemController* GeoDataPolylineItem::buildController() const
{
    return new GeoDataPolylineItemController(this);
}

// View

GeoDataPolylineItemView::GeoDataPolylineItemView(const GeoDataPolylineItem* item) : ModelItemViewT(item) {}
GeoDataPolylineItemView::~GeoDataPolylineItemView() = default;

void GeoDataPolylineItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const
{
    paintGeoDataShape(painter, view(), *item()->polyline(), item()->setting(), false, false);
}

void GeoDataPolylineItemView::doPaintMainViewOnSelected(QPainter* painter, const QTransform&, const QRectF&) const
{
    paintGeoDataShape(painter, view(), *item()->polyline(), item()->setting(), false, true);
}

// Controller

namespace {

GeoDataShapeKind polylineKind()
{
    GeoDataShapeKind k;
    k.closed = false;
    k.minimumVertexCount = 2;
    k.defineStartText = GeoDataPolylineItemController::tr("Start defining polyline");
    k.defineAddPointText = GeoDataPolylineItemController::tr("Add point to polyline");
    k.defineEndText = GeoDataPolylineItemController::tr("Finish defining polyline");
    k.insertPointText = GeoDataPolylineItemController::tr("Add polyline point");
    k.movePointText = GeoDataPolylineItemController::tr("Move polyline point");
    k.deletePointText = GeoDataPolylineItemController::tr("Remove polyline point");
    k.defineStartId = "GeoDataPolylineItemController::DefineStartCommand";
    k.defineAddPointId = "GeoDataPolylineItemController::DefineAddPointCommand";
    k.insertPointId = "GeoDataPolylineItemController::InsertPointCommand";
    k.movePointId = "GeoDataPolylineItemController::MovePointCommand";
    return k;
}

} // namespace

GeoDataPolylineItemController::SetSettingCommand::SetSettingCommand(const GeoDataPolylineSetting& setting,
                                                                    GeoDataPolylineItem* item)
    : QUndoCommand(GeoDataPolylineItemController::tr("Update polyline setting")), m_item(item)
{
    m_newSetting.copyValue(setting);
    m_oldSetting.copyValue(item->setting());
}

void GeoDataPolylineItemController::SetSettingCommand::redo()
{
    m_item->setSetting(m_newSetting);
    emit m_item->geoDataPolylineChanged();
}

void GeoDataPolylineItemController::SetSettingCommand::undo()
{
    m_item->setSetting(m_oldSetting);
    emit m_item->geoDataPolylineChanged();
}

GeoDataPolylineItemController::DeleteMeCommand::DeleteMeCommand(const QString& text, GeoDataPolylineItem* item)
    : mvc::core::DeleteMeCommand(text, item), m_polyline(item)
{}

void GeoDataPolylineItemController::DeleteMeCommand::redo()
{
    mvc::core::DeleteMeCommand::redo();
    if (item()) {
        emit m_polyline->geoDataPolylineChanged();
    }
}

void GeoDataPolylineItemController::DeleteMeCommand::undo()
{
    mvc::core::DeleteMeCommand::undo();
    if (item()) {
        emit m_polyline->geoDataPolylineChanged();
    }
}

GeoDataPolylineItemController::GeoDataPolylineItemController(const GeoDataPolylineItem* item)
    : ModelItemControllerT(item),
      m_addVertex(new QAction(QIcon(QStringLiteral(":images/iconAddPolygonVertex.png")), tr("&Add Vertex"), this)),
      m_removeVertex(
          new QAction(QIcon(QStringLiteral(":images/iconRemovePolygonVertex.png")), tr("&Remove Vertex"), this)),
      m_editCoordinates(new QAction(tr("Edit &Coordinates..."), this)),
      m_editor(
          this, polylineKind(), [item] { return item->polyline(); },
          [this](QUndoCommand* c) { pushUpdateViewCommand(c); },
          [item] { emit const_cast<GeoDataPolylineItem*>(item)->geoDataPolylineChanged(); })
{
    m_addVertex->setCheckable(true);
    m_removeVertex->setCheckable(true);
    m_editor.setActions(nullptr, m_addVertex, m_removeVertex, m_editCoordinates);
    connect(m_addVertex, &QAction::triggered, this, &GeoDataPolylineItemController::addPointMode);
    connect(m_removeVertex, &QAction::triggered, this, &GeoDataPolylineItemController::removePointMode);
    connect(m_editCoordinates, &QAction::triggered, this, &GeoDataPolylineItemController::editCoordinates);
}

GeoDataPolylineItemController::~GeoDataPolylineItemController() = default;

GeoDataShapeEditor::EditMode GeoDataPolylineItemController::mode() const { return m_editor.mode(); }

void GeoDataPolylineItemController::handleStandardItemChange() { emit item()->geoDataPolylineChanged(); }

void GeoDataPolylineItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_addVertex);
    menu->addAction(m_removeVertex);
    menu->addAction(m_editCoordinates);
}

void GeoDataPolylineItemController::addPointMode(bool on) { m_editor.addPointMode(on); }
void GeoDataPolylineItemController::removePointMode(bool on) { m_editor.removePointMode(on); }
void GeoDataPolylineItemController::editCoordinates() {}

void GeoDataPolylineItemController::finishDefinition(mvc::core::View* view)
{
    auto end = new DefineEndCommand(m_editor.kind().defineEndText, &m_editor, nullptr, nullptr);
    mvc::proj::Project* project = item()->project();
    m_editor.finishDefinition(end, view, project ? project->undoStack() : nullptr);
}

void GeoDataPolylineItemController::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (m_editor.keyPressEvent(event)) {
        finishDefinition(view);
    }
}

void GeoDataPolylineItemController::keyReleaseEvent(QKeyEvent*, mvc::core::View*) {}

void GeoDataPolylineItemController::mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (m_editor.mouseDoubleClickEvent(event)) {
        finishDefinition(view);
    }
}

void GeoDataPolylineItemController::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    m_editor.mouseMoveEvent(event, view);
}

void GeoDataPolylineItemController::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    m_editor.mousePressEvent(event, view);
}

void GeoDataPolylineItemController::mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view)
{
    m_editor.mouseReleaseEvent(event, view);
}

QDialog* GeoDataPolylineItemController::propertyDialog(QWidget* parent)
{
    auto dialog = new GeoDataPolylineSettingDialog(parent);
    dialog->setSetting(item()->setting());
    return dialog;
}

void GeoDataPolylineItemController::handlePropertyDialogAccepted(QDialog* dialog)
{
    GeoDataPolylineSetting setting;
    static_cast<GeoDataPolylineSettingDialog*>(dialog)->getSetting(&setting);
    pushUpdateViewCommand(new SetSettingCommand(setting, item()));
}

QUndoCommand* GeoDataPolylineItemController::deleteMeCommand(const QString& text)
{
    return new DeleteMeCommand(text, item());
}

void GeoDataPolylineItemController::doInformSelection(mvc::core::View* view) { m_editor.informSelection(view); }

void GeoDataPolylineItemController::doInformDeselection(mvc::core::View* view) { m_editor.informDeselection(view); }

} // namespace landforge
