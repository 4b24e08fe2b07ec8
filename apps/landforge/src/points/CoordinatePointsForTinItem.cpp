#include "points/CoordinatePointsForTinItem.h"

#include "draw/MainViewHelpers.h"
#include "model/ProjectModel.h"
#include "mousetools/ScreenPicking.h"
#include "points/CoordinatePointsBaseItemDialogs.h"
#include "tinitem/TinItem.h"

#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/util/AutoFitter.h"
#include "mvc/util/ErrorReport.h"
#include "tin/core/PointFactory.h"
#include "tin/util/PointSetToTin.h"

#include <QMainWindow>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDomElement>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItem>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

#include <cmath>
#include <unordered_set>

namespace landforge {

// Boundary slivers

namespace {

const double PI = 3.14159265358979323846;

// The rule for a triangle whose edges j with boundary[j] set lie on the
// boundary.
bool isBoundarySliver(const tin::core::Triangle& t, const bool boundary[3])
{
    if (!boundary[0] && !boundary[1] && !boundary[2]) {
        return false;
    }
    double m = 2 * PI;
    for (int i = 0; i < 3; ++i) {
        if (boundary[(i + 1) % 3] || boundary[(i + 2) % 3]) {
            // The library's angle runs counter-clockwise from one side to
            // the other; for a clockwise triangle it is 2 pi minus the
            // interior angle.
            double a = t.angleRadian(i);
            if (a > PI) {
                a = 2 * PI - a;
            }
            if (a < m) {
                m = a;
            }
        }
    }
    return m < PI / 180;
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

// Setting dialog

struct CoordinatePointsForTinItem::TinShrinkSettingDialog::Form {
    QCheckBox* execute;
    QGroupBox* condition;
    QDoubleSpinBox* interval;
    QSpinBox* subDiv;
    QDoubleSpinBox* minArea;
    QCheckBox* enable1;
    QDoubleSpinBox* threshold1;
    QCheckBox* enable2;
    QDoubleSpinBox* threshold2;
    QCheckBox* enable3;
    QDoubleSpinBox* threshold3;
    QPushButton* checkButton;
    QLabel* inputCount;
    QLabel* outputCount;
    QDialogButtonBox* buttons;
};

namespace {

QDoubleSpinBox* realSpinBox(QWidget* parent, const char* name, int decimals, double min, double max, double value)
{
    auto box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QLabel* label(const QString& text, QWidget* parent, const char* name)
{
    auto l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

CoordinatePointsForTinItem::TinShrinkSettingDialog::TinShrinkSettingDialog(const tin::core::Tin* tin,
                                                                           mvc::proj::Project* project, QWidget* parent)
    : QDialog(parent), m_tin(tin), m_simplifier(project), m_form(new Form)
{
    setObjectName(QStringLiteral("CoordinatePointsForTinItem_TinShrinkSettingDialog"));
    resize(490, 411);
    setWindowTitle(tr("TIN Creation Setting"));
    Form& f = *m_form;
    auto outer = new QVBoxLayout(this);
    f.execute = new QCheckBox(tr("Execute simplification"), this);
    f.execute->setObjectName(QStringLiteral("executeCheckBox"));
    outer->addWidget(f.execute);

    f.condition = new QGroupBox(tr("Simplification Condition"), this);
    f.condition->setObjectName(QStringLiteral("conditionGroupBox"));
    f.condition->setEnabled(false);
    auto conditionLayout = new QVBoxLayout(f.condition);
    auto grid = new QGridLayout();
    conditionLayout->addLayout(grid);
    QWidget* g = f.condition;
    f.interval = realSpinBox(g, "intervalSpinBox", 3, 0.1, 99.99, 1);
    f.subDiv = new QSpinBox(g);
    f.subDiv->setObjectName(QStringLiteral("subDivSpinBox"));
    f.subDiv->setRange(1, 100);
    f.subDiv->setValue(1);
    f.minArea = realSpinBox(g, "minAreaSpinBox", 3, 0, 9999.99, 0);
    f.threshold1 = realSpinBox(g, "distThreshold1SpinBox", 3, 0.001, 99.99, 0.2);
    f.threshold2 = realSpinBox(g, "distThreshold2SpinBox", 3, 0.001, 99.99, 5);
    f.threshold3 = realSpinBox(g, "angleThresholdSpinBox", 1, 45, 179, 135);
    f.enable1 = new QCheckBox(tr("Enable"), g);
    f.enable1->setObjectName(QStringLiteral("distThreshold1CheckBox"));
    f.enable2 = new QCheckBox(tr("Enable"), g);
    f.enable2->setObjectName(QStringLiteral("distThreshold2CheckBox"));
    f.enable3 = new QCheckBox(tr("Enable"), g);
    f.enable3->setObjectName(QStringLiteral("angleThresholdCheckBox"));
    struct Row {
        QLabel* label;
        QCheckBox* check;
        QWidget* field;
    };
    const Row rows[] = {
        {label(tr("Contour interval (m)"), g, "intervalLabel"), nullptr, f.interval},
        {label(tr("Sub-division"), g, "intervalLabel_2"), nullptr, f.subDiv},
        {label(tr("Minumum area (m2)"), g, "intervalLabel_3"), nullptr, f.minArea},
        {label(tr("Simplification threshold1 (m)"), g, "thershold1Label"), f.enable1, f.threshold1},
        {label(tr("Simplification threshold2 (m)"), g, "threshold2Label"), f.enable2, f.threshold2},
        {label(tr("Simplification threshold3 (degree)"), g, "threshold3Label"), f.enable3, f.threshold3},
    };
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(row.label, r, 0);
        auto cell = new QHBoxLayout();
        if (row.check) {
            cell->addWidget(row.check);
            row.field->setEnabled(false);
            connect(row.check, &QCheckBox::toggled, row.field, &QWidget::setEnabled);
        }
        cell->addWidget(row.field);
        cell->addStretch();
        grid->addLayout(cell, r, 1);
        ++r;
    }
    auto checkRow = new QHBoxLayout();
    f.checkButton = new QPushButton(tr("&Check"), g);
    f.checkButton->setObjectName(QStringLiteral("checkButton"));
    checkRow->addWidget(f.checkButton);
    checkRow->addStretch();
    conditionLayout->addLayout(checkRow);
    auto result = new QGroupBox(tr("Check Result"), g);
    result->setObjectName(QStringLiteral("checkResultGroupBox"));
    auto resultLayout = new QVBoxLayout(result);
    auto counts = new QGroupBox(tr("Number of points"), result);
    counts->setObjectName(QStringLiteral("numPointsGroupBox"));
    auto countsGrid = new QGridLayout(counts);
    f.inputCount = label(QStringLiteral("---"), counts, "inputFileNumPointsValueLabel");
    f.outputCount = label(QStringLiteral("---"), counts, "outputFileNumPointsValueLabel");
    countsGrid->addWidget(label(tr("Input:"), counts, "inputFileNumPointsLabel"), 0, 0);
    countsGrid->addWidget(f.inputCount, 0, 1);
    countsGrid->addWidget(label(tr("Output:"), counts, "outputFileNumPointsLabel"), 1, 0);
    countsGrid->addWidget(f.outputCount, 1, 1);
    countsGrid->setColumnStretch(1, 1);
    resultLayout->addWidget(counts);
    conditionLayout->addWidget(result);
    outer->addWidget(f.condition);
    outer->addStretch();
    f.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    f.buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(f.buttons);

    connect(f.execute, &QCheckBox::toggled, f.condition, &QWidget::setEnabled);
    connect(f.buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(f.buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(f.checkButton, &QPushButton::clicked, this, &TinShrinkSettingDialog::check);
}

CoordinatePointsForTinItem::TinShrinkSettingDialog::~TinShrinkSettingDialog() = default;

void CoordinatePointsForTinItem::TinShrinkSettingDialog::setting(bool* execute, double* interval, int* subDivision,
                                                                 double* minArea, double* threshold1,
                                                                 double* threshold2, double* threshold3) const
{
    *execute = m_form->execute->isChecked();
    condition(interval, subDivision, minArea, threshold1, threshold2, threshold3);
}

void CoordinatePointsForTinItem::TinShrinkSettingDialog::condition(double* interval, int* subDivision, double* minArea,
                                                                   double* threshold1, double* threshold2,
                                                                   double* threshold3) const
{
    const Form& f = *m_form;
    *interval = f.interval->value();
    *subDivision = f.subDiv->value();
    *minArea = f.minArea->value();
    *threshold1 = f.enable1->isChecked() ? f.threshold1->value() : -1;
    *threshold2 = f.enable2->isChecked() ? f.threshold2->value() : -1;
    *threshold3 = f.enable3->isChecked() ? f.threshold3->value() : -1;
}

void CoordinatePointsForTinItem::TinShrinkSettingDialog::check()
{
    double interval, minArea, t1, t2, t3;
    int subDivision;
    condition(&interval, &subDivision, &minArea, &t1, &t2, &t3);
    mvc::util::ErrorReport::guard(this, [&] {
        const tin::core::Tin result =
            m_simplifier.simplifyTin(*m_tin, interval, subDivision, minArea, t1, t2, t3, this);
        m_form->inputCount->setText(QString::number(m_tin->pointCount()));
        m_form->outputCount->setText(QString::number(result.pointCount()));
    });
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
    QWidget* parent = pointsController() ? pointsController()->mainWindow() : mainWindow();
    tin::core::PointSet* set = pointSet();
    if (set->empty()) {
        QMessageBox::warning(parent, tr("Warning"), tr("No point is found for creating TIN."), QMessageBox::Ok);
        return std::nullopt;
    }
    std::vector<const BreaklineItem::Points*> chains;
    for (BreaklineItem* b : breaklineItems()) {
        chains.push_back(&b->points());
    }
    tin::core::Tin tin = triangulatePointsForTin(set, chains);

    TinShrinkSettingDialog dialog(&tin, project(), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    bool execute = false;
    double interval, minArea, t1, t2, t3;
    int subDivision;
    dialog.setting(&execute, &interval, &subDivision, &minArea, &t1, &t2, &t3);
    if (!execute) {
        return tin;
    }
    return TinSimplifier(project()).simplifyTin(tin, interval, subDivision, minArea, t1, t2, t3, parent);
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

// Selection helpers

CoordinatePointsForTinItemController::BreaklineSelectionHelper::BreaklineSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(selectedPoints(), v));
    }
}

CoordinatePointsForTinItemController* CoordinatePointsForTinItemController::BreaklineSelectionHelper::forTin() const
{
    return static_cast<CoordinatePointsForTinItemController*>(controller());
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::BreaklineSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Return) {
        forTin()->addBreakline();
        finishSelection(view);
        return new VoidSelectionHelper(this);
    }
    if (event->key() == Qt::Key_Escape) {
        reset();
        view->update();
        return new VoidSelectionHelper(this);
    }
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::BreaklineSelectionHelper::mouseDoubleClickEvent(QMouseEvent* event,
                                                                                      mvc::core::View* view)
{
    pressPosition() = event->pos();
    forTin()->addBreakline();
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::BreaklineSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                               mvc::core::View* view)
{
    const tin::core::PointSet* set = forTin()->item()->pointSet();
    if (selectedPoints().empty() || set->empty()) {
        return this;
    }
    const PointPtr found = findNearestPoint(*set, event->pos(), view);
    if (selectedPoints().back() != m_lastFixed) {
        selectedPoints().pop_back();
    }
    if (found && found != m_lastFixed) {
        selectedPoints().push_back(found);
    }
    view->update();
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::BreaklineSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                mvc::core::View* view)
{
    const tin::core::PointSet* set = forTin()->item()->pointSet();
    if (event->button() != Qt::LeftButton || set->empty()) {
        return this;
    }
    pressPosition() = event->pos();
    const PointPtr found = findNearestPoint(*set, event->pos(), view);
    if (!found) {
        return this;
    }
    if (!selectedPoints().empty()) {
        selectedPoints().pop_back();
    }
    selectedPoints().push_back(found);
    m_lastFixed = found;
    view->update();
    return this;
}

CoordinatePointsForTinItemController::NewPointsSelectionHelper::NewPointsSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PointsMainViewHelper>(newPoints(), v, QBrush(Qt::SolidPattern)));
    }
}

CoordinatePointsForTinItemController* CoordinatePointsForTinItemController::NewPointsSelectionHelper::forTin() const
{
    return static_cast<CoordinatePointsForTinItemController*>(controller());
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::NewPointsSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Return) {
        forTin()->addNewPoints();
        finishSelection(view);
        return new VoidSelectionHelper(this);
    }
    if (event->key() == Qt::Key_Escape) {
        reset();
        view->update();
        return new VoidSelectionHelper(this);
    }
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::NewPointsSelectionHelper::mouseDoubleClickEvent(QMouseEvent*,
                                                                                      mvc::core::View* view)
{
    forTin()->addNewPoints();
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::NewPointsSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    pressPosition() = event->pos();
    const QPointF w = view->rconv(event->pos());
    const tin::core::PointSet* set = forTin()->item()->pointSet();
    double elevation = 0;
    if (!set->empty()) {
        if (const PointPtr nearest = findNearestPoint(*set, event->pos(), view)) {
            elevation = nearest->elevation();
        }
    }
    newPoints().emplace_back(w.x(), w.y(), elevation);
    view->update();
    return this;
}

// Controller

struct CoordinatePointsForTinItemController::Actions {
    QAction* editElevation;
    QAction* remove;
    QAction* addNewPoints;
    QAction* addNewPointsToPoints;
    QAction* addBreakline;
    QAction* addBreaklineToPoints;
    QAction* createTin;
};

CoordinatePointsForTinItemController::CoordinatePointsForTinItemController(const CoordinatePointsForTinItem* item)
    : CoordinatePointsBaseItemController(item), m_actions(new Actions)
{
    Actions& a = *m_actions;
    a.editElevation = new QAction(tr("Edit Elevation"), this);
    a.remove = new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")),
                           tr("Remove Selected Points From Points For Tin"), this);
    a.addNewPoints = new QAction(tr("Add New Points"), this);
    a.addNewPointsToPoints = new QAction(tr("New points to points for Tin"), this);
    a.addBreakline = new QAction(tr("Add Breakline"), this);
    a.addBreaklineToPoints = new QAction(tr("Add Breakline to points for Tin"), this);
    a.createTin = new QAction(QIcon(QStringLiteral(":/images/iconTin.png")), tr("Create TIN"), this);
    using C = CoordinatePointsForTinItemController;
    connect(a.editElevation, &QAction::triggered, this, &C::editPointsElevation);
    connect(a.remove, &QAction::triggered, this, &C::removeSelectedPoints);
    connect(a.addNewPoints, &QAction::triggered, this, &C::startNewPointsAddition);
    connect(a.addNewPointsToPoints, &QAction::triggered, this, &C::startNewPointsAddition);
    connect(a.addBreakline, &QAction::triggered, this, &C::startBreaklineAddition);
    connect(a.addBreaklineToPoints, &QAction::triggered, this, &C::startBreaklineAddition);
    connect(a.createTin, &QAction::triggered, this, &C::createTin);
}

CoordinatePointsForTinItemController::~CoordinatePointsForTinItemController() = default;

CoordinatePointsForTinItem* CoordinatePointsForTinItemController::forTinItem() const
{
    return static_cast<CoordinatePointsForTinItem*>(item());
}

QAction* CoordinatePointsForTinItemController::editElevationAction() const { return m_actions->editElevation; }
QAction* CoordinatePointsForTinItemController::removeAction() const { return m_actions->remove; }
QAction* CoordinatePointsForTinItemController::addNewPointsAction() const { return m_actions->addNewPoints; }
QAction* CoordinatePointsForTinItemController::addBreaklineAction() const { return m_actions->addBreakline; }
QAction* CoordinatePointsForTinItemController::createTinAction() const { return m_actions->createTin; }

void CoordinatePointsForTinItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(polygonSelectAction());
    menu->addAction(selectAllPointsAction());
    menu->addSeparator();
    menu->addAction(m_actions->addNewPoints);
    menu->addAction(m_actions->addBreakline);
    menu->addAction(m_actions->editElevation);
    menu->addAction(m_actions->remove);
    menu->addSeparator();
    menu->addAction(m_actions->createTin);
}

void CoordinatePointsForTinItemController::appendAddActionToMenu(QMenu* menu) const
{
    menu->addAction(m_actions->addNewPointsToPoints);
    menu->addAction(m_actions->addBreaklineToPoints);
}

void CoordinatePointsForTinItemController::editPointsElevation()
{
    if (selection().empty()) {
        return;
    }
    double sum = 0;
    for (const PointPtr& p : selection()) {
        sum += p->elevation();
    }
    CoordinatePointsBaseItemEditElevationDialog dialog;
    dialog.setElevation(sum / static_cast<double>(selection().size()));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const PointPtrSet points = selection();
    pushEditPointsElevationCommand(points, dialog.elevation());
}

void CoordinatePointsForTinItemController::removeSelectedPoints()
{
    std::unordered_set<const tin::core::Point*> onBreaklines;
    for (BreaklineItem* b : forTinItem()->breaklineItems()) {
        for (const PointPtr& p : b->points()) {
            onBreaklines.insert(p.get());
        }
    }
    PointPtrSet points = selection();
    std::vector<PointPtr> kept;
    for (const PointPtr& p : points) {
        if (onBreaklines.count(p.get())) {
            kept.push_back(p);
        }
    }
    if (!kept.empty()) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("Points on Breakline were not deleted."), QMessageBox::Ok);
        for (const PointPtr& p : kept) {
            points.erase(p);
        }
    }
    pushRemovePointsCommand(points);
}

void CoordinatePointsForTinItemController::startNewPointsAddition()
{
    if (mvc::core::Model* m = item()->model()) {
        m->select(item());
    }
    resetSelectionHelper();
    installSelectionHelper(new NewPointsSelectionHelper(currentSelectionHelper()));
}

void CoordinatePointsForTinItemController::startBreaklineAddition()
{
    if (item()->pointSet()->empty()) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("Coordinate points is empty."), QMessageBox::Ok);
        return;
    }
    if (mvc::core::Model* m = item()->model()) {
        m->select(item());
    }
    resetSelectionHelper();
    installSelectionHelper(new BreaklineSelectionHelper(currentSelectionHelper()));
}

void CoordinatePointsForTinItemController::addNewPoints()
{
    PointPtrSet points;
    if (SelectionHelper* h = currentSelectionHelper()) {
        for (const tin::core::Point& p : h->newPoints()) {
            points.insert(tin::core::PointFactory::instance().factory(p, false));
        }
    }
    pushAddPointsCommand(points, item());
}

void CoordinatePointsForTinItemController::addBreakline()
{
    if (SelectionHelper* h = currentSelectionHelper()) {
        const std::vector<PointPtr> path = h->selectedPoints();
        addBreaklineFromPoints(path);
    }
}

void CoordinatePointsForTinItemController::addBreaklineFromPoints(const std::vector<PointPtr>& path)
{
    auto points = std::make_unique<BreaklineItem::Points>();
    for (const PointPtr& p : path) {
        if (points->empty() || points->back() != p) {
            points->push_back(p);
        }
    }
    if (points->size() < 2) {
        return;
    }
    const QString caption = tr("Breakline %1").arg(item()->childItems().size() + 1);
    BreaklineItem* breakline = forTinItem()->createBreaklineItem(caption, points.release());
    {
        mvc::util::AutoFitter fitter(item()->model());
        pushAttachChildAtFrontCommand(tr("Add new coordinate points data"), breakline);
    }
    item()->expandBrowserItem();
}

void CoordinatePointsForTinItemController::createTin()
{
    QWidget* parent = mainWindow();
    try {
        std::optional<tin::core::Tin> tin = forTinItem()->createTinFromPoints();
        if (!tin) {
            return;
        }
        CreateModeProjectModel* root = createModeProjectModel(item()->model());
        ReadOnlyTinItemController* target = root ? readOnlyTinItemController(root->tinItem()) : nullptr;
        if (!target) {
            return;
        }
        target->setTin(*tin, tr("Create TIN"));
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, tr("Error"), tr("Creating TIN failed.\n%1").arg(QString::fromLocal8Bit(e.what())),
                              QMessageBox::Ok);
    }
}

} // namespace landforge
