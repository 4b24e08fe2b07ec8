#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataShapeSetting.h"
#include "geodata/GeoDataShapeSettingDialog.h"

#include "geodata/GeoDataGroupItem.h"

#include "guimisc/dialog/InformationDialog.h"
#include "guimisc/widget/ColorEditWidget.h"
#include "guimisc/widget/TransparencyWidget.h"
#include "guimisc/xml/XmlSupport.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/proj/Project.h"
#include "tin/core/Polygon.h"
#include "tin/io/BinPolygonExporter.h"
#include "tin/io/BinPolygonImporter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDomElement>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QStandardItem>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace landforge {

// Setting

GeoDataShapeSetting::GeoDataShapeSetting(int opacityDefault)
    : color(QStringLiteral("color"), QColor(Qt::black)), lineWidth(QStringLiteral("lineWidth"), 1),
      opacity(opacityDefault)
{
    setContainers({&color, &lineWidth, &opacity});
}

GeoDataShapeSetting::GeoDataShapeSetting(const GeoDataShapeSetting& other)
    : CompositeContainer(), color(other.color), lineWidth(other.lineWidth), opacity(other.opacity)
{
    setContainers({&color, &lineWidth, &opacity});
}

GeoDataShapeSetting& GeoDataShapeSetting::operator=(const GeoDataShapeSetting& other)
{
    copyValue(other);
    return *this;
}

GeoDataShapeSetting::~GeoDataShapeSetting() = default;

GeoDataPolygonSetting::GeoDataPolygonSetting() : GeoDataShapeSetting(50) {}
GeoDataPolygonSetting::~GeoDataPolygonSetting() = default;

// Setting dialog

GeoDataShapeSettingDialog::GeoDataShapeSettingDialog(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    const QByteArray context = objectName.toLatin1();
    const auto tr = [&context](const char* text) { return QCoreApplication::translate(context.constData(), text); };
    setObjectName(objectName);
    setWindowTitle(title);
    resize(198, 133);
    auto layout = new QVBoxLayout(this);
    auto grid = new QGridLayout();
    auto colorLabel = new QLabel(tr("Color:"), this);
    colorLabel->setObjectName(QStringLiteral("colorLabel"));
    m_color = new guimisc::widget::ColorEditWidget(this);
    m_color->setObjectName(QStringLiteral("colorEditWidget"));
    m_color->setText(QString());
    auto widthLabel = new QLabel(tr("Width:"), this);
    widthLabel->setObjectName(QStringLiteral("widthLabel"));
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("widthSpinBox"));
    m_width->setRange(1, 15);
    m_transparency = new guimisc::widget::TransparencyWidget(this);
    m_transparency->setObjectName(QStringLiteral("transparencyWidget"));
    grid->addWidget(colorLabel, 0, 0);
    grid->addWidget(m_color, 0, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(widthLabel, 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(m_transparency, 2, 0, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GeoDataShapeSettingDialog::~GeoDataShapeSettingDialog() = default;

void GeoDataShapeSettingDialog::setSetting(const GeoDataShapeSetting& setting)
{
    m_color->setColor(setting.color.value());
    m_width->setValue(setting.lineWidth.value());
    m_transparency->setOpacity(setting.opacity.value());
}

void GeoDataShapeSettingDialog::getSetting(GeoDataShapeSetting* setting) const
{
    setting->color = m_color->color();
    setting->lineWidth = m_width->value();
    setting->opacity = m_transparency->opacity();
}

GeoDataPolygonSettingDialog::GeoDataPolygonSettingDialog(QWidget* parent)
    : GeoDataShapeSettingDialog(QStringLiteral("GeoDataPolygonSettingDialog"),
                                QCoreApplication::translate("GeoDataPolygonSettingDialog", "Polygon Setting"), parent)
{}

GeoDataPolygonSettingDialog::~GeoDataPolygonSettingDialog() = default;

// Painting

void paintGeoDataShape(QPainter* painter, mvc::core::View* view, const tin::core::PlaneShape& shape,
                       const GeoDataShapeSetting& setting, bool closed, bool selected)
{
    const std::vector<tin::core::Point2D>& points = shape.points();
    if (points.empty() || !view) {
        return;
    }
    QPolygonF screen;
    screen.reserve(static_cast<int>(points.size()) + 1);
    for (const tin::core::Point2D& p : points) {
        screen << view->conv(QPointF(p.x(), p.y()));
    }
    const QColor color = setting.color.value();
    if (closed) {
        painter->save();
        painter->setBrush(QBrush(color, Qt::SolidPattern));
        painter->setOpacity(setting.opacity.toReal());
        QPolygonF ring = screen;
        ring << screen.front();
        painter->drawPolygon(ring, Qt::OddEvenFill);
        painter->restore();
    }
    painter->save();
    painter->setPen(QPen(color, setting.lineWidth.value(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (!closed) {
        painter->setOpacity(setting.opacity.toReal());
    }
    const int n = screen.size();
    if (closed) {
        painter->drawLine(screen[n - 1], screen[0]);
    }
    for (int i = 0; i + 1 < n; ++i) {
        painter->drawLine(screen[i], screen[i + 1]);
    }
    painter->restore();
    if (selected) {
        painter->save();
        painter->setPen(QPen(color, setting.lineWidth.value() + 4));
        painter->drawPoints(screen);
        painter->restore();
    }
}

// Item

GeoDataPolygonItem::GeoDataPolygonItem(const QString& caption, mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QStringLiteral(":images/iconPolygon.png")), caption, parent, Editable | Deletable | Reorderable),
      m_polygon(new tin::core::Polygon())
{}

GeoDataPolygonItem::~GeoDataPolygonItem() = default;

tin::core::Polygon* GeoDataPolygonItem::polygon() const { return m_polygon.get(); }

void GeoDataPolygonItem::setPolygon(tin::core::Polygon* polygon) { m_polygon.reset(polygon); }

QVariant GeoDataPolygonItem::value() const { return m_value; }

void GeoDataPolygonItem::setValue(const QVariant& value) { m_value = value; }

const GeoDataPolygonSetting& GeoDataPolygonItem::setting() const { return m_setting; }

void GeoDataPolygonItem::setSetting(const GeoDataPolygonSetting& setting) { m_setting.copyValue(setting); }

GeoDataGroupItem* GeoDataPolygonItem::groupItem() const { return dynamic_cast<GeoDataGroupItem*>(parentItem()); }

void GeoDataPolygonItem::showDefineMessage()
{
    guimisc::dialog::InformationDialog::information(
        mainWindow(), tr("Information"),
        tr("Please define polygon by mouse-clicking. Finish definining by double clicking, or pressing return key."),
        QStringLiteral("geodatapolygoninit"));
}

QString GeoDataPolygonItem::itemTypeName() const { return tr("polygon"); }

void GeoDataPolygonItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_setting.load(element);
    browserItem()->setText(guimisc::xml::XmlSupport::getStringAttribute(element, QStringLiteral("caption")));
    m_value = guimisc::xml::XmlSupport::getStringAttribute(element, QStringLiteral("value"), QString(""));
}

void GeoDataPolygonItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    m_setting.save(writer);
    writer->writeAttribute(QStringLiteral("caption"), caption());
    writer->writeAttribute(QStringLiteral("value"), m_value.toString());
}

void GeoDataPolygonItem::loadExternalData(const std::string& path)
{
    m_polygon.reset(tin::io::BinPolygonImporter().importPolygon(path.c_str()));
}

void GeoDataPolygonItem::saveExternalData(const std::string& path)
{
    tin::io::BinPolygonExporter().exportPolygon(path.c_str(), *m_polygon);
}

QRectF GeoDataPolygonItem::myBoundingBox() const
{
    if (m_polygon->empty()) {
        return QRectF();
    }
    const tin::core::Rect r = m_polygon->boundingRect();
    return QRectF(r.xMin(), r.yMin(), r.xMax() - r.xMin(), r.yMax() - r.yMin());
}

mvc::core::ModelItemView* GeoDataPolygonItem::buildView() const { return new GeoDataPolygonItemView(this); }

mvc::core::ModelItemController* GeoDataPolygonItem::buildController() const
{
    return new GeoDataPolygonItemController(this);
}

// View

GeoDataPolygonItemView::GeoDataPolygonItemView(const GeoDataPolygonItem* item) : ModelItemViewT(item) {}
GeoDataPolygonItemView::~GeoDataPolygonItemView() = default;

void GeoDataPolygonItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const
{
    paintGeoDataShape(painter, view(), *item()->polygon(), item()->setting(), true, false);
}

void GeoDataPolygonItemView::doPaintMainViewOnSelected(QPainter* painter, const QTransform&, const QRectF&) const
{
    paintGeoDataShape(painter, view(), *item()->polygon(), item()->setting(), true, true);
}

// Controller

namespace {

GeoDataShapeKind polygonKind()
{
    GeoDataShapeKind k;
    k.closed = true;
    k.minimumVertexCount = 3;
    k.defineStartText = GeoDataPolygonItemController::tr("Start defining polygon");
    k.defineAddPointText = GeoDataPolygonItemController::tr("Add point to polygon");
    k.defineEndText = GeoDataPolygonItemController::tr("Finish defining polygon");
    k.insertPointText = GeoDataPolygonItemController::tr("Add polygon point");
    k.movePointText = GeoDataPolygonItemController::tr("Move polygon point");
    k.deletePointText = GeoDataPolygonItemController::tr("Remove polygon point");
    k.defineStartId = "GeoDataPolygonItemController::DefineStartCommand";
    k.defineAddPointId = "GeoDataPolygonItemController::DefineAddPointCommand";
    k.insertPointId = "GeoDataPolygonItemController::InsertPointCommand";
    k.movePointId = "GeoDataPolygonItemController::MovePointCommand";
    return k;
}

} // namespace

GeoDataPolygonItemController::EditValueCommand::EditValueCommand(const QVariant& value, GeoDataPolygonItem* item)
    : QUndoCommand(GeoDataPolygonItemController::tr("Edit polygon value")), m_newValue(value),
      m_oldValue(item->value()), m_item(item)
{}

void GeoDataPolygonItemController::EditValueCommand::redo() { m_item->setValue(m_newValue); }
void GeoDataPolygonItemController::EditValueCommand::undo() { m_item->setValue(m_oldValue); }

GeoDataPolygonItemController::SetSettingCommand::SetSettingCommand(const GeoDataPolygonSetting& setting,
                                                                   GeoDataPolygonItem* item)
    : QUndoCommand(GeoDataPolygonItemController::tr("Update polygon setting")), m_item(item)
{
    m_newSetting.copyValue(setting);
    m_oldSetting.copyValue(item->setting());
}

void GeoDataPolygonItemController::SetSettingCommand::redo() { m_item->setSetting(m_newSetting); }
void GeoDataPolygonItemController::SetSettingCommand::undo() { m_item->setSetting(m_oldSetting); }

GeoDataPolygonItemController::GeoDataPolygonItemController(const GeoDataPolygonItem* item)
    : ModelItemControllerT(item), m_editValue(new QAction(tr("Edit &value"), this)),
      m_addVertex(new QAction(QIcon(QStringLiteral(":images/iconAddPolygonVertex.png")), tr("&Add Vertex"), this)),
      m_removeVertex(
          new QAction(QIcon(QStringLiteral(":images/iconRemovePolygonVertex.png")), tr("&Remove Vertex"), this)),
      m_editCoordinates(new QAction(tr("Edit &Coordinates..."), this)),
      m_editor(
          this, polygonKind(), [item] { return item->polygon(); },
          [this](QUndoCommand* c) { pushUpdateViewCommand(c); }, nullptr)
{
    m_addVertex->setCheckable(true);
    m_removeVertex->setCheckable(true);
    m_editor.setActions(m_editValue, m_addVertex, m_removeVertex, m_editCoordinates);
    connect(m_editValue, &QAction::triggered, this, &GeoDataPolygonItemController::editValue);
    connect(m_addVertex, &QAction::triggered, this, &GeoDataPolygonItemController::addPointMode);
    connect(m_removeVertex, &QAction::triggered, this, &GeoDataPolygonItemController::removePointMode);
    connect(m_editCoordinates, &QAction::triggered, this, &GeoDataPolygonItemController::editCoordinates);
}

GeoDataPolygonItemController::~GeoDataPolygonItemController() = default;

GeoDataShapeEditor::EditMode GeoDataPolygonItemController::mode() const { return m_editor.mode(); }

void GeoDataPolygonItemController::addCustomMenuItems(QMenu* menu)
{
    GeoDataGroupItem* group = item()->groupItem();
    if (group && group->valueType() != GeoDataGroupItem::ValueNone) {
        menu->addAction(m_editValue);
        menu->addSeparator();
    }
    menu->addAction(m_addVertex);
    menu->addAction(m_removeVertex);
    menu->addAction(m_editCoordinates);
}

bool GeoDataPolygonItemController::askValue(QVariant* value, bool cancelDisabled)
{
    GeoDataGroupItem* group = item()->groupItem();
    GeoDataGroupValueEditWidget* widget = group ? group->buildValueEditWidget() : nullptr;
    if (!widget) {
        *value = QVariant(0);
        return true;
    }
    GeoDataGroupValueEditDialog dialog(mainWindow());
    dialog.setWindowIcon(QIcon(QStringLiteral(":images/iconPolygon.png")));
    dialog.setWindowTitle(tr("Edit %1 value").arg(group->caption()));
    dialog.setWidget(widget);
    if (cancelDisabled) {
        dialog.disableCancel();
    }
    dialog.setValue(item()->value());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    *value = dialog.value();
    return true;
}

void GeoDataPolygonItemController::editValue()
{
    QVariant value;
    if (!askValue(&value, false)) {
        return;
    }
    pushUpdateViewCommand(new EditValueCommand(value, item()));
}

void GeoDataPolygonItemController::addPointMode(bool on) { m_editor.addPointMode(on); }
void GeoDataPolygonItemController::removePointMode(bool on) { m_editor.removePointMode(on); }
void GeoDataPolygonItemController::editCoordinates() {}

void GeoDataPolygonItemController::finishDefinition(mvc::core::View* view)
{
    QVariant value;
    askValue(&value, true);
    GeoDataPolygonItem* polygon = item();
    const QVariant old = polygon->value();
    auto end = new DefineEndCommand(
        m_editor.kind().defineEndText, &m_editor, [polygon, value] { polygon->setValue(value); },
        [polygon, old] { polygon->setValue(old); });
    mvc::proj::Project* project = polygon->project();
    m_editor.finishDefinition(end, view, project ? project->undoStack() : nullptr);
}

void GeoDataPolygonItemController::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (m_editor.keyPressEvent(event)) {
        finishDefinition(view);
    }
}

void GeoDataPolygonItemController::keyReleaseEvent(QKeyEvent*, mvc::core::View*) {}

void GeoDataPolygonItemController::mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (m_editor.mouseDoubleClickEvent(event)) {
        finishDefinition(view);
    }
}

void GeoDataPolygonItemController::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    m_editor.mouseMoveEvent(event, view);
}

void GeoDataPolygonItemController::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    m_editor.mousePressEvent(event, view);
}

void GeoDataPolygonItemController::mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view)
{
    m_editor.mouseReleaseEvent(event, view);
}

QDialog* GeoDataPolygonItemController::propertyDialog(QWidget* parent)
{
    auto dialog = new GeoDataPolygonSettingDialog(parent);
    dialog->setSetting(item()->setting());
    return dialog;
}

void GeoDataPolygonItemController::handlePropertyDialogAccepted(QDialog* dialog)
{
    GeoDataPolygonSetting setting;
    static_cast<GeoDataPolygonSettingDialog*>(dialog)->getSetting(&setting);
    pushUpdateViewCommand(new SetSettingCommand(setting, item()));
}

void GeoDataPolygonItemController::doInformSelection(mvc::core::View* view) { m_editor.informSelection(view); }

void GeoDataPolygonItemController::doInformDeselection(mvc::core::View* view) { m_editor.informDeselection(view); }

} // namespace landforge
