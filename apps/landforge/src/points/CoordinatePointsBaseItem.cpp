#include "points/CoordinatePointsBaseItem.h"
#include "points/CoordinatePointsBaseItemDialogs.h"

#include "draw/MainViewHelpers.h"
#include "mousetools/ScreenPicking.h"
#include "project/Project.h"

#include "common/exception/InvalidFileFormatException.h"
#include "common/io/FileUtil.h"
#include "common/io/IoUtil.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "guimisc/widget/ColorEditWidget.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/io/BinPointContainerExporter.h"
#include "tin/io/BinPointSetImporter.h"
#include "tin/io/TpoPointSetImporter.h"

#include <Poco/BinaryWriter.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <fstream>

namespace landforge {

// Item

CoordinatePointsBaseItem::CoordinatePointsBaseItem(const QString& caption, tin::core::PointSet* pointSet,
                                                   mvc::core::ModelItem* parent, int options)
    : ModelItem(QIcon(QStringLiteral(":images/iconPoints.png")), caption, parent, options),
      m_pointSet(pointSet ? pointSet : new tin::core::PointSet())
{
    setFilename("coordinatePointsBase.tpobin");
}

CoordinatePointsBaseItem::~CoordinatePointsBaseItem() = default;

tin::core::PointSet* CoordinatePointsBaseItem::pointSet() const { return m_pointSet.get(); }

CoordinatePointsBaseItemController* CoordinatePointsBaseItem::pointsController() const
{
    return dynamic_cast<CoordinatePointsBaseItemController*>(controller());
}

CoordinatePointsBaseItemView* CoordinatePointsBaseItem::pointsView() const
{
    return dynamic_cast<CoordinatePointsBaseItemView*>(view());
}

QString CoordinatePointsBaseItem::itemTypeName() const { return tr("coordinate point data"); }

tin::core::PointSet CoordinatePointsBaseItem::readPointFile(const std::string& path)
{
    bool binary = false;
    {
        std::ifstream in = common::io::IoUtil::openInBinary(path.c_str());
        const char* title = tin::io::BinPointContainerExporter::TITLE;
        const std::size_t n = std::strlen(title) + 1;
        std::string head(n, '\1');
        in.read(&head[0], static_cast<std::streamsize>(n));
        binary = static_cast<std::size_t>(in.gcount()) == n && std::memcmp(head.data(), title, n) == 0;
    }
    if (binary) {
        return tin::io::BinPointSetImporter().importPointSet(path.c_str());
    }
    return tin::io::TpoPointSetImporter().importPointSet(path.c_str());
}

void CoordinatePointsBaseItem::writePointFile(const std::string& path, const tin::core::PointSet& set)
{
    const std::unordered_set<std::shared_ptr<tin::core::Point>> points = set.points();
    int id = 0;
    for (const auto& p : points) {
        p->setId(id++);
    }
    std::ofstream out = common::io::IoUtil::openOutBinary(path.c_str());
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    tin::io::BinPointContainerExporter().exportPoints(&writer, points.begin(), points.end(), -1);
    writer.flush();
    out.close();
    if (out.fail()) {
        throw common::exception::RuntimeException("Writing the point file failed: " + path);
    }
}

void CoordinatePointsBaseItem::loadExternalData(const std::string& path)
{
    auto loaded = std::make_unique<tin::core::PointSet>(readPointFile(path));
    m_pointSet = std::move(loaded);
}

void CoordinatePointsBaseItem::saveExternalData(const std::string& path) { writePointFile(path, *m_pointSet); }

QRectF CoordinatePointsBaseItem::myBoundingBox() const
{
    if (m_pointSet->empty()) {
        return QRectF(0, 0, 0, 0);
    }
    const tin::core::Rect r = m_pointSet->boundingRect();
    return QRectF(r.xMin(), r.yMin(), r.xMax() - r.xMin(), r.yMax() - r.yMin());
}

mvc::core::ModelItemView* CoordinatePointsBaseItem::buildView() const { return new CoordinatePointsBaseItemView(this); }

mvc::core::ModelItemController* CoordinatePointsBaseItem::buildController() const
{
    return new CoordinatePointsBaseItemController(this);
}

// View setting

CoordinatePointsBaseItemViewSetting::CoordinatePointsBaseItemViewSetting()
    : color(QStringLiteral("color"), QColor()), radius(QStringLiteral("radius"), 0),
      useColorByValue(QStringLiteral("useColorByValue"), false)
{
    setContainers({&color, &radius, &useColorByValue});
}

CoordinatePointsBaseItemViewSetting::CoordinatePointsBaseItemViewSetting(const QColor& c, int r, bool byValue)
    : CoordinatePointsBaseItemViewSetting()
{
    color = c;
    radius = r;
    useColorByValue = byValue;
}

CoordinatePointsBaseItemViewSetting::CoordinatePointsBaseItemViewSetting(
    const CoordinatePointsBaseItemViewSetting& other)
    : CoordinatePointsBaseItemViewSetting()
{
    *this = other;
}

CoordinatePointsBaseItemViewSetting&
CoordinatePointsBaseItemViewSetting::operator=(const CoordinatePointsBaseItemViewSetting& other)
{
    color = other.color.value();
    radius = other.radius.value();
    useColorByValue = other.useColorByValue.value();
    return *this;
}

CoordinatePointsBaseItemViewSetting::~CoordinatePointsBaseItemViewSetting() = default;

// View

CoordinatePointsBaseItemView::CoordinatePointsBaseItemView(const CoordinatePointsBaseItem* item)
    : ModelItemViewT(item), m_setting(Qt::cyan, 2, true)
{}

CoordinatePointsBaseItemView::~CoordinatePointsBaseItemView() = default;

const CoordinatePointsBaseItemViewSetting& CoordinatePointsBaseItemView::setting() const { return m_setting; }

void CoordinatePointsBaseItemView::setSetting(const CoordinatePointsBaseItemViewSetting& setting)
{
    m_setting = setting;
}

void CoordinatePointsBaseItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF& area) const
{
    mvc::core::View* v = view();
    if (!v || item()->pointSet()->empty()) {
        return;
    }
    static const guimisc::colormapper::ElevationColorMapper fallback;
    auto project = dynamic_cast<Project*>(item()->project());
    const guimisc::colormapper::ElevationColorMapper& mapper = project ? *project->elevationColorMapper() : fallback;
    const int radius = m_setting.radius;
    const bool byValue = m_setting.useColorByValue;
    const QColor own = m_setting.color;

    // Only the points whose marker can reach the drawn area are drawn.
    const double margin = (radius + 4) / (v->scale() > 0 ? v->scale() : 1.0);
    const tin::core::Rect box(area.left() - margin, area.top() - margin, area.right() + margin, area.bottom() + margin);
    const std::vector<std::shared_ptr<tin::core::Point>> points = item()->pointSet()->findPointsIntersectRect(box);
    painter->save();
    // Each colour's marker is drawn once into a small image that is then
    // copied to every point of that colour: the same circle (pen of width 1
    // and a solid brush of the colour), far cheaper than one ellipse each.
    const int size = 2 * radius + 3;
    const QPointF offset(radius + 1, radius + 1);
    std::unordered_map<QRgb, QImage> markers;
    auto markerOf = [&](const QColor& c) -> const QImage& {
        auto it = markers.find(c.rgba());
        if (it == markers.end()) {
            QImage marker(size, size, QImage::Format_ARGB32_Premultiplied);
            marker.fill(Qt::transparent);
            QPainter mp(&marker);
            mp.setPen(QPen(c));
            mp.setBrush(QBrush(c));
            mp.drawEllipse(offset, radius, radius);
            mp.end();
            it = markers.emplace(c.rgba(), marker).first;
        }
        return it->second;
    };
    QColor last = own;
    for (const auto& p : points) {
        last = byValue ? mapper.color(p->elevation()) : own;
        const QPointF centre = v->conv(QPointF(p->x(), p->y()));
        painter->drawImage(QPointF(std::round(centre.x()), std::round(centre.y())) - offset, markerOf(last));
    }
    // The rings keep the brush of the last marker, as if each marker had
    // been drawn with its own pen and brush.
    painter->setBrush(QBrush(last));
    auto controller = item()->pointsController();
    if (controller && controller->isSelected() && !controller->selection().empty()) {
        painter->setPen(QPen(QBrush(Qt::black), radius + 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (const auto& p : controller->selection()) {
            const QPointF c = v->conv(QPointF(p->x(), p->y()));
            const QPointF d(radius + 1, radius + 1);
            painter->drawEllipse(QRectF(c - d, c + d));
        }
    }
    painter->restore();
}

// Selection helpers

CoordinatePointsBaseItemController::SelectionHelper::SelectionHelper(CoordinatePointsBaseItemController* controller)
    : MainViewSelectionHelperT(controller), m_state(std::make_shared<SelectionState>())
{}

CoordinatePointsBaseItemController::SelectionHelper::SelectionHelper(const SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), m_state(previous->m_state)
{}

CoordinatePointsBaseItemController::SelectionHelper::~SelectionHelper() = default;

void CoordinatePointsBaseItemController::SelectionHelper::reset()
{
    m_state->polygon.clear();
    m_state->selectedPoints.clear();
    m_state->newPoints.clear();
}

void CoordinatePointsBaseItemController::SelectionHelper::doFinishSelection(mvc::core::View*) { reset(); }

namespace {
bool isLeftWithoutShift(const QMouseEvent* e)
{
    return e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier);
}
} // namespace

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::VoidSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View*)
{
    if (event->button() == Qt::LeftButton) {
        pressPosition() = event->pos();
        reset();
    }
    return new PointsInRectangleSelectionHelper(this);
}

CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::PointsInRectangleSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&polygon(), v));
    }
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::keyPressEvent(QKeyEvent* event,
                                                                                    mvc::core::View* view)
{
    if (event->key() != Qt::Key_Return) {
        return this;
    }
    controller()->selectPointsInPolygon(event, view);
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                     mvc::core::View* view)
{
    rectanglePolygonFromScreenPoints(&polygon(), pressPosition(), event->pos(), view);
    view->update();
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                      mvc::core::View*)
{
    if (event->button() == Qt::LeftButton) {
        pressPosition() = event->pos();
        reset();
    }
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::mouseReleaseEvent(QMouseEvent* event,
                                                                                        mvc::core::View* view)
{
    if (isLeftWithoutShift(event)) {
        controller()->clearSelection();
    }
    const QPoint d = event->pos() - pressPosition();
    if (polygon().empty() && std::abs(d.x()) < 3 && std::abs(d.y()) < 3) {
        const QPoint p = pressPosition();
        rectanglePolygonFromScreenPoints(&polygon(), QPointF(p.x() - 3, p.y() - 3), QPointF(p.x() + 3, p.y() + 3),
                                         view);
    }
    controller()->selectPointsInPolygon(event, view);
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::PointsInPolygonSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous), m_lastFixed(0, 0, -1)
{
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&polygon(), v));
    }
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::keyPressEvent(QKeyEvent* event,
                                                                                  mvc::core::View* view)
{
    if (event->key() == Qt::Key_Return) {
        controller()->selectPointsInPolygon(event, view);
        finishSelection(view);
        return new VoidSelectionHelper(this);
    }
    if (event->key() == Qt::Key_Escape) {
        if (polygon().empty()) {
            return new VoidSelectionHelper(this);
        }
        polygon().removeLastPoint();
        view->update();
    }
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::mouseDoubleClickEvent(QMouseEvent* event,
                                                                                          mvc::core::View* view)
{
    controller()->selectPointsInPolygon(event, view);
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                   mvc::core::View* view)
{
    if (polygon().empty()) {
        return this;
    }
    const QPointF w = view->rconv(event->pos());
    const tin::core::Point2D p(w.x(), w.y(), -1);
    if (polygon().points().back() != m_lastFixed) {
        polygon().removeLastPoint();
    }
    if (p != m_lastFixed) {
        polygon().addPoint(p);
    }
    view->update();
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                    mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    pressPosition() = event->pos();
    const QPointF w = view->rconv(event->pos());
    const tin::core::Point2D p(w.x(), w.y(), -1);
    if (!polygon().empty()) {
        polygon().removeLastPoint();
    }
    polygon().addPoint(p);
    m_lastFixed = p;
    view->update();
    return this;
}

// Commands

CoordinatePointsBaseItemController::PointsCommand::PointsCommand(const PointPtrSet& points,
                                                                 CoordinatePointsBaseItem* target, bool add)
    : m_points(points), m_target(target), m_add(add)
{}

void CoordinatePointsBaseItemController::PointsCommand::apply(bool add)
{
    tin::core::PointSet* set = m_target->pointSet();
    const bool forward = add == m_add;
    if (forward) {
        // Only what this run really changes is taken back by the reverse.
        m_changed.clear();
        for (const PointPtr& p : m_points) {
            if (set->hasPoint(p) != add) {
                m_changed.push_back(p);
            }
        }
    }
    for (const PointPtr& p : m_changed) {
        if (add) {
            set->addPoint(p);
        } else {
            set->removePoint(p);
        }
    }
    if (auto c = m_target->pointsController()) {
        c->clearSelection();
    }
}

void CoordinatePointsBaseItemController::PointsCommand::redo() { apply(m_add); }

void CoordinatePointsBaseItemController::PointsCommand::undo() { apply(!m_add); }

CoordinatePointsBaseItemController::AddPointsCommand::AddPointsCommand(const PointPtrSet& points,
                                                                       CoordinatePointsBaseItem* target)
    : PointsCommand(points, target, true)
{}

CoordinatePointsBaseItemController::RemovePointsCommand::RemovePointsCommand(const PointPtrSet& points,
                                                                             CoordinatePointsBaseItem* target)
    : PointsCommand(points, target, false)
{}

CoordinatePointsBaseItemController::EditPointsElevationCommand::EditPointsElevationCommand(
    const PointPtrSet& points, double elevation, CoordinatePointsBaseItem* item)
    : m_elevation(elevation), m_item(item)
{
    for (const PointPtr& p : points) {
        m_points.emplace(p, *p);
    }
}

void CoordinatePointsBaseItemController::EditPointsElevationCommand::redo()
{
    for (auto& entry : m_points) {
        entry.first->setElevation(m_elevation);
    }
    if (auto c = m_item->pointsController()) {
        c->clearSelection();
    }
}

void CoordinatePointsBaseItemController::EditPointsElevationCommand::undo()
{
    for (auto& entry : m_points) {
        entry.first->setElevation(entry.second.elevation());
    }
    if (auto c = m_item->pointsController()) {
        c->clearSelection();
    }
}

CoordinatePointsBaseItemController::SetViewSettingCommand::SetViewSettingCommand(
    const CoordinatePointsBaseItemViewSetting& setting, CoordinatePointsBaseItemView* view)
    : m_new(setting), m_old(view->setting()), m_view(view)
{}

void CoordinatePointsBaseItemController::SetViewSettingCommand::redo() { m_view->setSetting(m_new); }

void CoordinatePointsBaseItemController::SetViewSettingCommand::undo() { m_view->setSetting(m_old); }

// Controller

CoordinatePointsBaseItemController::CoordinatePointsBaseItemController(const CoordinatePointsBaseItem* item)
    : ModelItemControllerT(item, new VoidSelectionHelper(this))
{
    m_polygonSelectAction =
        new QAction(QIcon(QStringLiteral(":/images/iconPolygonSelection.png")), tr("Select Points With Polygon"), this);
    m_selectAllPointsAction = new QAction(tr("Select All Points"), this);
    connect(m_polygonSelectAction, &QAction::triggered, this, &CoordinatePointsBaseItemController::polygonSelect);
    connect(m_selectAllPointsAction, &QAction::triggered, this, &CoordinatePointsBaseItemController::selectAllPoints);
}

CoordinatePointsBaseItemController::~CoordinatePointsBaseItemController() = default;

const CoordinatePointsBaseItemController::PointPtrSet& CoordinatePointsBaseItemController::selection() const
{
    return m_selection;
}

CoordinatePointsBaseItemController::PointPtrSet& CoordinatePointsBaseItemController::selection() { return m_selection; }

void CoordinatePointsBaseItemController::clearSelection() { m_selection.clear(); }

void CoordinatePointsBaseItemController::selectPointsInPolygon(const QInputEvent* event, mvc::core::View*)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove) {
        if (isLeftWithoutShift(static_cast<const QMouseEvent*>(event))) {
            clearSelection();
        }
    }
    SelectionHelper* helper = currentSelectionHelper();
    if (!helper || helper->polygon().pointsCount() < 3) {
        return;
    }
    for (const PointPtr& p : item()->pointSet()->findPointsInPolygon(helper->polygon())) {
        auto it = m_selection.find(p);
        if (it == m_selection.end()) {
            m_selection.insert(p);
        } else {
            m_selection.erase(it);
        }
    }
}

void CoordinatePointsBaseItemController::pushAddPointsCommand(const PointPtrSet& points,
                                                              CoordinatePointsBaseItem* target)
{
    pushUpdateViewCommand(new AddPointsCommand(points, target));
}

void CoordinatePointsBaseItemController::pushRemovePointsCommand(const PointPtrSet& points)
{
    pushUpdateViewCommand(new RemovePointsCommand(points, item()));
}

void CoordinatePointsBaseItemController::pushEditPointsElevationCommand(const PointPtrSet& points, double elevation)
{
    pushUpdateViewCommand(new EditPointsElevationCommand(points, elevation, item()));
}

CoordinatePointsBaseItemController::SelectionHelper* CoordinatePointsBaseItemController::currentSelectionHelper() const
{
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void CoordinatePointsBaseItemController::resetSelectionHelper()
{
    if (SelectionHelper* h = currentSelectionHelper()) {
        h->reset();
    }
}

void CoordinatePointsBaseItemController::installSelectionHelper(SelectionHelper* helper)
{
    updateSelectionHelper(helper);
}

QAction* CoordinatePointsBaseItemController::polygonSelectAction() const { return m_polygonSelectAction; }

QAction* CoordinatePointsBaseItemController::selectAllPointsAction() const { return m_selectAllPointsAction; }

void CoordinatePointsBaseItemController::polygonSelect()
{
    resetSelectionHelper();
    installSelectionHelper(new PointsInPolygonSelectionHelper(currentSelectionHelper()));
}

void CoordinatePointsBaseItemController::selectAllPoints()
{
    clearSelection();
    for (const PointPtr& p : item()->pointSet()->allPoints()) {
        m_selection.insert(p);
    }
    resetSelectionHelper();
    installSelectionHelper(new VoidSelectionHelper(currentSelectionHelper()));
    updateView();
}

QDialog* CoordinatePointsBaseItemController::propertyDialog(QWidget* parent)
{
    auto dialog = new CoordinatePointsBaseItemPropertyDialog(parent);
    if (auto v = item()->pointsView()) {
        dialog->setSetting(v->setting());
    }
    return dialog;
}

void CoordinatePointsBaseItemController::handlePropertyDialogAccepted(QDialog* dialog)
{
    auto d = dynamic_cast<CoordinatePointsBaseItemPropertyDialog*>(dialog);
    auto v = item()->pointsView();
    if (d && v) {
        pushUpdateViewCommand(new SetViewSettingCommand(d->setting(), v));
    }
}

// Property dialog

CoordinatePointsBaseItemPropertyDialog::CoordinatePointsBaseItemPropertyDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CoordinatePointsBaseItemPropertyDialog"));
    resize(268, 153);
    setWindowTitle(tr("Polygon Color Setting"));
    auto outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto group = new QGroupBox(tr("Color"), this);
    group->setObjectName(QStringLiteral("colorGroupBox"));
    auto inner = new QVBoxLayout(group);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    m_byValue = new QRadioButton(tr("Color by value"), group);
    m_byValue->setObjectName(QStringLiteral("byValueRadioButton"));
    inner->addWidget(m_byValue);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_arbitrary = new QRadioButton(tr("Custom Color"), group);
    m_arbitrary->setObjectName(QStringLiteral("arbitraryRadioButton"));
    m_color = new guimisc::widget::ColorEditWidget(group);
    m_color->setObjectName(QStringLiteral("colorEditWidget"));
    m_color->setMinimumWidth(50);
    row->addWidget(m_arbitrary);
    row->addWidget(m_color);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addLayout(row);
    outer->addWidget(group);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CoordinatePointsBaseItemPropertyDialog::~CoordinatePointsBaseItemPropertyDialog() = default;

void CoordinatePointsBaseItemPropertyDialog::setSetting(const CoordinatePointsBaseItemViewSetting& setting)
{
    m_setting = setting;
    m_initial = setting;
    m_color->setColor(setting.color);
    if (setting.useColorByValue) {
        m_byValue->click();
    } else {
        m_arbitrary->click();
    }
}

CoordinatePointsBaseItemViewSetting CoordinatePointsBaseItemPropertyDialog::setting() const { return m_setting; }

void CoordinatePointsBaseItemPropertyDialog::accept()
{
    m_setting.color = m_color->color();
    m_setting.useColorByValue = m_byValue->isChecked();
    QDialog::accept();
}

void CoordinatePointsBaseItemPropertyDialog::reject()
{
    m_setting = m_initial;
    QDialog::reject();
}

// Edit-elevation dialog

CoordinatePointsBaseItemEditElevationDialog::CoordinatePointsBaseItemEditElevationDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CoordinatePointsBaseItemEditElevationDialog"));
    resize(268, 153);
    setWindowTitle(tr("Edit Elevation"));
    auto outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto group = new QGroupBox(tr("Elevation"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto inner = new QVBoxLayout(group);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    m_spinBox = new QDoubleSpinBox(group);
    m_spinBox->setObjectName(QStringLiteral("doubleSpinBox"));
    m_spinBox->setDecimals(5);
    m_spinBox->setRange(-100000, 100000);
    inner->addWidget(m_spinBox);
    outer->addWidget(group);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CoordinatePointsBaseItemEditElevationDialog::~CoordinatePointsBaseItemEditElevationDialog() = default;

void CoordinatePointsBaseItemEditElevationDialog::setElevation(double value)
{
    m_elevation = value;
    m_initial = value;
    m_spinBox->setValue(value);
}

double CoordinatePointsBaseItemEditElevationDialog::elevation() const { return m_elevation; }

void CoordinatePointsBaseItemEditElevationDialog::accept()
{
    m_elevation = m_spinBox->value();
    QDialog::accept();
}

void CoordinatePointsBaseItemEditElevationDialog::reject()
{
    m_elevation = m_initial;
    QDialog::reject();
}

} // namespace landforge
