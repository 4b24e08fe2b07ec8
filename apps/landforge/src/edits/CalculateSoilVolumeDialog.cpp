/*
 * Lets the user work out cut and fill volumes between the project's base and edited TINs, over
 * everything or inside a polygon drawn on the parent's view. Choosing a region hides the dialog
 * and installs a mouse helper in the view; that helper owns the polygon, and finishing the drawing
 * shows the dialog again. Execute then fetches the polygon back from the view's current helper, so
 * a region can be used only while that helper stays installed. The two results travel from the
 * calculation through plain doubles into the second column of the table.
 */
#include "edits/CalculateSoilVolumeDialog.h"

#include "draw/MainViewHelpers.h"
#include "model/ProjectModel.h"
#include "tinitem/TinItem.h"

#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "mvc/window/WindowInterfaces.h"
#include "tin/util/PolygonToTin.h"
#include "tin/util/TinModifier.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using tin::core::Point2D;
using tin::core::Tin;

namespace landforge {

// Selection helpers

CalculateSoilVolumeDialog::SelectionHelper::SelectionHelper(QWidget* dialog)
    : m_dialog(dialog), m_polygon(new tin::core::Polygon())
{}

// Takes the polygon over from the previous helper instead of copying it, so a short-lived helper
// can start a selection and a longer-lived one can carry it on.
CalculateSoilVolumeDialog::SelectionHelper::SelectionHelper(SelectionHelper* previous)
    : m_dialog(previous->m_dialog), m_polygon(previous->m_polygon), m_pressPosition(previous->m_pressPosition)
{
    // Exactly one helper may own the polygon. Without this reset both destructors would delete it;
    // with it, the previous helper deletes null, which does nothing.
    previous->m_polygon = nullptr;
}

CalculateSoilVolumeDialog::SelectionHelper::~SelectionHelper() { delete m_polygon; }

// Brings back the dialog that selectRegion() hid. The polygon is left as drawn, for region() to
// find later.
void CalculateSoilVolumeDialog::SelectionHelper::doFinishSelection(mvc::core::View*)
{
    if (m_dialog) {
        m_dialog->show();
    }
}

CalculateSoilVolumeDialog::PolygonSelectionHelper::PolygonSelectionHelper(SelectionHelper* previous,
                                                                          mvc::core::View* view)
    : SelectionHelper(previous)
{
    // The view helper gets the same polygon pointer that the mouse and key handlers change, so
    // their edits need no copying to reach it.
    viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(m_polygon, view));
}

CalculateSoilVolumeDialog::HelperBase*
CalculateSoilVolumeDialog::PolygonSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Escape) {
        // removeLastPoint() is called only on a polygon that has points, here as in the mouse
        // handlers.
        if (!m_polygon->empty()) {
            m_polygon->removeLastPoint();
        }
    } else if (event->key() == Qt::Key_Return) {
        finishSelection(view);
    }
    return this;
}

CalculateSoilVolumeDialog::HelperBase*
CalculateSoilVolumeDialog::PolygonSelectionHelper::mouseDoubleClickEvent(QMouseEvent*, mvc::core::View* view)
{
    // No vertex is added here: Qt delivers a press before the double click, and mousePressEvent()
    // has already placed the point.
    finishSelection(view);
    return this;
}

// Keeps one provisional vertex behind the last clicked one. For example, a press at (0,0) and a
// move to (5,0) give (0,0),(5,0); a further move to (6,0) replaces the end and gives (0,0),(6,0).
// Before the first press the polygon is empty and moving adds nothing.
CalculateSoilVolumeDialog::HelperBase*
CalculateSoilVolumeDialog::PolygonSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (!m_polygon->empty()) {
        const QPointF w = view->rconv(event->pos());
        const Point2D m(w.x(), w.y(), -1);
        // A last point equal to the pressed one is a real vertex and must stay; a different one is
        // the provisional vertex of the previous move.
        if (!(m_polygon->points().back() == m_lastPressPoint)) {
            m_polygon->removeLastPoint();
        }
        // With the mouse exactly on the pressed vertex no provisional one is added, as it would
        // only duplicate that vertex.
        if (!(m == m_lastPressPoint)) {
            m_polygon->addPoint(m);
        }
    }
    view->updateView();
    return this;
}

// Turns the provisional vertex into a fixed one by removing the last point and adding the pressed
// position. Pressing twice on one spot without moving removes and adds the same point, so no
// duplicate arises.
CalculateSoilVolumeDialog::HelperBase*
CalculateSoilVolumeDialog::PolygonSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    m_pressPosition = event->pos();
    const QPointF w = view->rconv(event->pos());
    const Point2D p(w.x(), w.y(), -1);
    if (!m_polygon->empty()) {
        m_polygon->removeLastPoint();
    }
    m_polygon->addPoint(p);
    // mouseMoveEvent() compares against this point to tell a fixed vertex from a provisional one,
    // so it must equal the point just added.
    m_lastPressPoint = p;
    view->updateView();
    return this;
}

// Dialog

CalculateSoilVolumeDialog::CalculateSoilVolumeDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CalculateSoilVolumeDialog"));
    setWindowTitle(tr("Soil Volume Calculation"));
    // Wide enough for the title bar to show the whole title (in a bold face
    // of the dialog's font, as window managers draw it) beside its icon and
    // buttons, else it is cut short.
    QFont bold = font();
    bold.setBold(true);
    // Eight line heights are allowed for the icon and buttons. A title 180 pixels wide in a font
    // 16 pixels high needs 180 + 128 = 308, which exceeds the minimum of 251, so the dialog opens
    // 308 wide.
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(windowTitle()) + 8 * fontMetrics().height();
    resize(std::max(251, titleWidth), 310);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto inner = new QVBoxLayout(widget);
    auto region = new QGroupBox(tr("Region"), widget);
    region->setObjectName(QStringLiteral("regionGroupBox"));
    auto regionLayout = new QVBoxLayout(region);
    regionLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_whole = new QRadioButton(tr("Whole"), region);
    m_whole->setObjectName(QStringLiteral("wholeRadioButton"));
    m_whole->setChecked(true);
    m_selected = new QRadioButton(tr("Selected region"), region);
    m_selected->setObjectName(QStringLiteral("selectedRegionRadioButton"));
    m_group = new QButtonGroup(this);
    m_group->setObjectName(QStringLiteral("radioButtonGroup"));
    m_group->addButton(m_whole);
    m_group->addButton(m_selected);
    m_selectRegion = new QPushButton(tr("Select region"), region);
    m_selectRegion->setObjectName(QStringLiteral("selectRegionButton"));
    // Set by hand to match the checked "Whole" button, because buttonClicked is emitted for clicks
    // and not for setChecked().
    m_selectRegion->setEnabled(false);
    regionLayout->addWidget(m_whole);
    regionLayout->addWidget(m_selected);
    regionLayout->addWidget(m_selectRegion);
    inner->addWidget(region);
    m_execute = new QPushButton(tr("Execute"), widget);
    m_execute->setObjectName(QStringLiteral("executeButton"));
    inner->addWidget(m_execute);
    auto result = new QGroupBox(tr("Calculation result"), widget);
    result->setObjectName(QStringLiteral("resultGroupBox"));
    auto resultLayout = new QVBoxLayout(result);
    m_table = new QTableWidget(2, 2, result);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setCascadingSectionResizes(true);
    m_table->verticalHeader()->setCascadingSectionResizes(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setStretchLastSection(true);
    m_table->setItem(0, 0, new QTableWidgetItem(tr("Cut")));
    m_table->setItem(1, 0, new QTableWidgetItem(tr("Fill")));
    resultLayout->addWidget(m_table);
    inner->addWidget(result);
    layout->addWidget(widget);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The Close button has the reject role, so it ends the dialog through this connection.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &CalculateSoilVolumeDialog::applyRadioButtonState);
    connect(m_selectRegion, &QPushButton::clicked, this,
            [this] { mvc::util::ErrorReport::guard(this, [this] { selectRegion(); }); });
    connect(m_execute, &QPushButton::clicked, this,
            [this] { mvc::util::ErrorReport::guard(this, [this] { execute(); }); });
    // Needs the table to exist already; it puts zeros beside the labels until the first
    // calculation.
    setResults(0, 0);
}

CalculateSoilVolumeDialog::~CalculateSoilVolumeDialog() = default;

// Null when the dialog has no parent or the parent is not a window with a view; callers must
// check.
mvc::core::View* CalculateSoilVolumeDialog::parentView() const
{
    auto w = dynamic_cast<mvc::window::WindowWithViewI*>(parentWidget());
    return w ? w->view() : nullptr;
}

void CalculateSoilVolumeDialog::applyRadioButtonState(QAbstractButton* button)
{
    m_selectRegion->setEnabled(button == m_selected);
}

void CalculateSoilVolumeDialog::selectRegion()
{
    mvc::core::View* view = parentView();
    // Leaves before hiding: without a view no helper could finish and show the dialog again.
    if (!view) {
        return;
    }
    hide();
    // Lives only until the end of this method. The polygon selection helper takes its polygon, so
    // the drawn region outlives it.
    SelectionHelper start(this);
    view->updateSelectionHelper(new PolygonSelectionHelper(&start, view));
}

// The polygon still belongs to the helper, so the pointer must not be kept beyond the helper's
// life. Null also when some other kind of helper is active in the view.
const tin::core::Polygon* CalculateSoilVolumeDialog::region() const
{
    mvc::core::View* view = parentView();
    auto helper = view ? dynamic_cast<SelectionHelper*>(view->selectionHelper()) : nullptr;
    return helper ? helper->polygon() : nullptr;
}

// Gives false when the view, project model or either TIN is missing, when a TIN step reports
// failure, or when a standard exception is thrown.
bool CalculateSoilVolumeDialog::calculate(double* first, double* second)
{
    mvc::core::View* view = parentView();
    EditModeProjectModel* root = view ? editModeProjectModel(view->model()) : nullptr;
    if (!root || !root->baseTinItem()->tin() || !root->tinItem()->tin()) {
        return false;
    }
    const Tin& base = *root->baseTinItem()->tin();
    const Tin& edited = *root->tinItem()->tin();
    bool ok = false;
    try {
        if (m_selected->isChecked()) {
            const tin::core::Polygon* polygon = region();
            // Relies on execute() having checked that the region exists, since the pointer is
            // dereferenced here.
            const Tin p = tin::util::PolygonToTin::convert(*polygon);
            // The region is first combined with the edited TIN; the result then stands in for the
            // edited TIN in the comparison with the base.
            const Tin r = tin::util::TinModifier::overwrite_deleteLonelyRegions(p, edited, &ok);
            if (!ok) {
                return false;
            }
            tin::util::TinModifier::calculateDifferences(base, r, &ok, first, second);
        } else {
            tin::util::TinModifier::calculateDifferences(base, edited, &ok, first, second);
        }
    } catch (const std::exception&) {
        return false;
    }
    return ok;
}

// Checks the region first, then calculates, and writes to the table only on success, so a failed
// run leaves the earlier figures in place.
bool CalculateSoilVolumeDialog::execute()
{
    if (m_selected->isChecked()) {
        const tin::core::Polygon* polygon = region();
        // Fewer than three points enclose no area. The null test must come first.
        if (!polygon || polygon->pointsCount() < 3) {
            QMessageBox::warning(this, tr("Warning"), tr("Please select a region of three points or more."));
            return false;
        }
    }
    double first = 0;
    double second = 0;
    if (!calculate(&first, &second)) {
        QMessageBox::critical(parentView(), tr("Error"), tr("Calculation failed."), QMessageBox::Ok);
        return false;
    }
    setResults(first, second);
    return true;
}

void CalculateSoilVolumeDialog::setResults(double first, double second)
{
    const double values[2] = {first, second};
    for (int row = 0; row < 2; ++row) {
        // Numbers appear with six significant digits, so 12345.678 is shown as 12345.7.
        auto cell = new QTableWidgetItem(tr("%1").arg(values[row]));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns its items and deletes the one it replaces, so repeated calculations do
        // not pile up cells.
        m_table->setItem(row, 1, cell);
    }
    m_table->resizeColumnsToContents();
    m_table->resizeRowsToContents();
}

void CalculateSoilVolumeDialog::deleteMe()
{
    if (mvc::core::View* view = parentView()) {
        // The helper holds a plain pointer to the dialog it will show again, so the view is told
        // to drop it before the dialog goes.
        if (dynamic_cast<SelectionHelper*>(view->selectionHelper())) {
            view->updateSelectionHelper(nullptr);
        }
    }
    deleteLater();
}

} // namespace landforge
