/*
 * Shows one cross section as an L-H plot beside a table of its points, and opens that window in an
 * MDI area or, without one, on its own. The dialog owns the row vectors and hands their addresses
 * to the plot and the table model once, so an update refills a vector in place and then has its
 * readers refreshed. Changes to the TIN, the section, polylines and brush edits start those
 * updates. Table selections leave as sets of row numbers, and selectTableRows takes such a set
 * back. The grid sliders and the Auto box switch each other, which makes the order of calls in the
 * constructor matter.
 */
#include "crosssectionwindow/CrossSectionDialog.h"
#include "crosssectionwindow/CrossSectionWindowOpener.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItem.h"
#include "crosssections/CrossSectionItemController.h"
#include "crosssections/CrossSectionLhTableModel.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "geodata/GeoDataTopItem.h"
#include "guimisc/MultiCellOperableTableView.h"
#include "model/ProjectModel.h"
#include "tin/core/Tin.h"
#include "tinitem/TinItem.h"

namespace landforge {

namespace {

// Slider value -> grid width (m) and its label; any other value counts as 2.
struct GridWidth {
    double width;
    const char* text;
};
// The index is the slider value, so the order here, the range 0 to 3 in gridSlider and the results
// of sliderValueFor have to change together.
const GridWidth GRID_WIDTHS[] = {{0.01, "1 cm"}, {0.1, "10 cm"}, {1, "1 m"}, {10, "10 m"}};

const GridWidth& gridWidth(int value) { return GRID_WIDTHS[value >= 0 && value <= 3 ? value : 2]; }

// Picks the finest width that needs no more than about 90 grid steps across the extent, up to the
// coarsest one. An extent of 60 gives 2, so 60 steps of 1 m; exactly 90 still gives 2, while 91
// gives 3 and about 9 steps of 10 m.
int sliderValueFor(double extent) { return extent > 90 ? 3 : extent > 9 ? 2 : extent > 0.9 ? 1 : 0; }

QSlider* gridSlider(const char* name, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    s->setRange(0, 3);
    // Matches the "1 m" that valueLabel starts with. No slot is connected yet, so setting it
    // reaches neither the label nor the plot.
    s->setValue(2);
    return s;
}

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("1 m"), parent);
    l->setObjectName(QString::fromLatin1(name));
    // Wide enough for every width's label, so that none is cut.
    int widest = 0;
    for (const GridWidth& w : GRID_WIDTHS) {
        widest = std::max(widest, l->fontMetrics().horizontalAdvance(QString::fromLatin1(w.text)));
    }
    l->setMinimumWidth(widest + 2 * l->margin() + 4);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QCheckBox* checkBox(const char* name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

EditModeProjectModel* rootOf(CrossSectionItem* item) { return editModeProjectModelOf(item); }

} // namespace

// The table model over the window's rows, reset after every recomputation.
class CrossSectionDialog::TableModel : public CrossSectionLhTableModel {
public:
    using CrossSectionLhTableModel::CrossSectionLhTableModel;
    // The reset calls are protected in Qt's model class, so this opens them to the dialog. A reset
    // makes the table read the row count and all cells again and drops its selection, since a row
    // number may now mean another point.
    void resetRows()
    {
        beginResetModel();
        endResetModel();
    }
};

QString CrossSectionDialog::StyledItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A bool also converts to a number, so it is sent to the default text explicitly. With
    // m_decimals at 3, a value of 2.5 shows as 2.500 in the locale's notation.
    if (!ok || value.type() == QVariant::Bool) return QStyledItemDelegate::displayText(value, locale);
    return locale.toString(v, 'f', m_decimals);
}

void CrossSectionDialog::StyledItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The decimals have to be set before the base class fills in the value: a spin box rounds what
    // it is given to its current decimals, 2 by default, so 1.2345 would become 1.23 and raising
    // the decimals later would not bring the rest back.
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) spin->setDecimals(m_decimals);
    QStyledItemDelegate::setEditorData(editor, index);
}

// The item has to belong to a project, as its root model is used without a null check. The rows
// are computed first, then the sources of change are connected, then the form is built and bound
// to the rows, and the check boxes that act on the plot come last.
CrossSectionDialog::CrossSectionDialog(CrossSectionItem* item, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_item(item)
{
    EditModeProjectModel* root = rootOf(item);
    m_lhTable = item->lhTable(false);
    m_originalLhTable = item->originalLhTable(true);
    m_polylineLs = item->polylineIntersectionLs();
    m_model.reset(new TableModel(&m_lhTable));

    // The TIN signal carries the changed part and goes to the overload that first tests whether
    // the section meets it. The controller's signal means the section itself changed, so it goes
    // to the overload that recomputes unconditionally.
    connect(root->tinItem(), &ReadOnlyTinItem::tinChanged, this,
            QOverload<const tin::core::Tin&>::of(&CrossSectionDialog::updateLhTable));
    CrossSectionItemController* controller = item->itemController();
    connect(controller, &CrossSectionItemController::changed, this,
            QOverload<>::of(&CrossSectionDialog::updateLhTable));
    connect(controller, &CrossSectionItemController::changed, this, &CrossSectionDialog::updateOriginalLhTable);
    connect(root->geoDataTopItem(), &GeoDataTopItem::geoDataPolylineChanged, this,
            &CrossSectionDialog::updatePolylineIntersectionLs);
    connect(controller, &CrossSectionItemController::changed, this, &CrossSectionDialog::updatePolylineIntersectionLs);
    connect(root->geoEditSurfaceGroupItem()->groupController(),
            &GeoEditSurfaceGroupItemController::brushEditAddedTinChanged, this,
            &CrossSectionDialog::updateAuxiliaryLhTable);

    // The form.
    resize(400, 500);
    setWindowTitle(tr("Cross Section"));
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout1"));
    auto* labelX = new QLabel(tr("Grid width (L)"), this);
    labelX->setObjectName(QStringLiteral("gridWidthLabelX"));
    m_valueX = valueLabel("gridWidthValueLabelX", this);
    m_sliderX = gridSlider("gridWidthSliderX", this);
    m_showGridX = checkBox("showGridXCheckBox", tr("Show"), this);
    // A full-width space that, with its stretch of 1, keeps the L and H controls apart.
    auto* separator = new QLabel(QString(QChar(0x3000)), this);
    separator->setObjectName(QStringLiteral("label"));
    auto* labelY = new QLabel(tr("Grid width (H)"), this);
    labelY->setObjectName(QStringLiteral("gridWidthLabelY"));
    m_valueY = valueLabel("gridWidthValueLabelY", this);
    m_sliderY = gridSlider("gridWidthSliderY", this);
    m_showGridY = checkBox("showGridYCheckBox", tr("Show"), this);
    m_auto = checkBox("gridWidthAutoCheckBox", tr("Auto"), this);
    m_showBase = checkBox("showBaseTinCheckBox", tr("Show base"), this);
    m_showSlope = checkBox("showSlopeCheckBox", tr("Show slope"), this);
    top->addWidget(labelX, 1);
    top->addWidget(m_valueX);
    top->addWidget(m_sliderX, 1);
    top->addWidget(m_showGridX);
    top->addWidget(separator, 1);
    top->addWidget(labelY, 1);
    top->addWidget(m_valueY);
    top->addWidget(m_sliderY, 1);
    top->addWidget(m_showGridY);
    top->addWidget(m_auto);
    top->addWidget(m_showBase);
    top->addWidget(m_showSlope);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    m_view = new CrossSectionLhView(splitter);
    m_view->setObjectName(QStringLiteral("crossSectionWidget"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_table = new guimisc::MultiCellOperableTableView(splitter);
    m_table->setObjectName(QStringLiteral("lhTableView"));
    // Both widgets are already in the splitter through their parent. Adding them again fixes the
    // order, plot at index 0 and table at 1, which the stretch factors and the sizes set in
    // openCrossSectionWindow rely on.
    splitter->addWidget(m_view);
    splitter->addWidget(m_table);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);

    auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CrossSectionDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("layout"));
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // Checked before the slots are connected, so this sets the boxes alone and the plot keeps the
    // grid state it was built with.
    m_showGridX->setChecked(true);
    m_showGridY->setChecked(true);

    m_delegate.reset(new StyledItemDelegate());
    m_table->setModel(m_model.get());
    m_table->setItemDelegate(m_delegate.get());
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Has to follow the call for all sections, which would overwrite it, and setModel, without
    // which there is no section 0. The check column then stays 20 pixels wide while L and H share
    // the rest.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_table->setColumnWidth(0, 20);

    // The plot gets addresses of members, not copies. The vectors may be refilled at any time but
    // must stay the same objects, and updateView has to follow each refill.
    m_view->setLhTable(item, m_model.get(), &m_lhTable);
    m_view->setOriginalLhTable(&m_originalLhTable);
    m_view->setAuxiliaryLhTable(&m_auxiliaryLhTable);
    m_view->setPolylineIntersectionLs(&m_polylineLs);
    m_view->connectTableSelection(this);

    // The selection model exists once setModel has run. Setting another model later would replace
    // it and lose this connection.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CrossSectionDialog::handleSelectionChanged);
    // Switching a row on or off in the table changes its enabled flag in the shared rows, so the
    // plot has to be drawn again.
    connect(m_model.get(), &QAbstractItemModel::dataChanged, m_view, &mvc::view::PrimitiveView::updateView);

    connect(m_sliderX, &QSlider::valueChanged, this, &CrossSectionDialog::updateGridWidthX);
    connect(m_auto, &QCheckBox::stateChanged, this, &CrossSectionDialog::turnOnAutoUpdate);
    connect(m_sliderY, &QSlider::valueChanged, this, &CrossSectionDialog::updateGridWidthY);
    connect(m_showGridX, &QCheckBox::stateChanged, this, &CrossSectionDialog::setShowGridX);
    connect(m_showGridY, &QCheckBox::stateChanged, this, &CrossSectionDialog::setShowGridY);
    connect(m_showBase, &QCheckBox::stateChanged, this, &CrossSectionDialog::setShowBaseTin);
    connect(m_showSlope, &QCheckBox::stateChanged, this, &CrossSectionDialog::setShowDetail);

    m_showSlope->setChecked(false);
    m_showBase->setChecked(true);
    // Comes last because it runs turnOnAutoUpdate at once, which reads the plot's transform and
    // moves the sliders; their slots must be connected by then for the plot and the labels to
    // follow.
    m_auto->setChecked(true);
}

// The model and the delegate are members and go before the table, a child widget that the base
// class deletes afterwards. Detaching them here keeps the table from holding pointers to destroyed
// objects.
CrossSectionDialog::~CrossSectionDialog()
{
    m_table->setItemDelegate(nullptr);
    m_table->setModel(nullptr);
}

// Clears the current cell as well as the selection. If anything was selected,
// handleSelectionChanged runs and reports an empty set.
void CrossSectionDialog::clearTableSelection() { m_table->selectionModel()->clear(); }

// Adds to the present selection; call clearTableSelection first to replace it. Cells are selected
// one by one, so selectionChanged can be emitted several times, with a growing set of rows.
void CrossSectionDialog::selectTableRows(const CrossSectionRowIndices& rows)
{
    QItemSelectionModel* selection = m_table->selectionModel();
    for (auto row : rows) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            selection->select(m_model->index(static_cast<int>(row), column), QItemSelectionModel::Select);
        }
    }
}

// QDialog calls this for the Escape key and would hide the window. Doing nothing leaves closeEvent
// as the way to close it.
void CrossSectionDialog::reject() {}

void CrossSectionDialog::updateGridWidthX(int value)
{
    m_view->setGridWidthX(gridWidth(value).width);
    m_view->update();
    m_valueX->setText(tr(gridWidth(value).text));
    // The slot cannot tell a user's move from one made by updateGridWidth, so it switches Auto off
    // for both; updateGridWidth switches it on again when it is done.
    m_auto->setChecked(false);
}

void CrossSectionDialog::updateGridWidthY(int value)
{
    m_view->setGridWidthY(gridWidth(value).width);
    m_view->update();
    m_valueY->setText(tr(gridWidth(value).text));
    m_auto->setChecked(false);
}

// Fits both widths to the visible part of the plot. If 600 units of the drawn area are visible at
// a scale of 0.1, the extent is 60 and the slider goes to 2. A slider already at its value emits
// nothing.
void CrossSectionDialog::updateGridWidth()
{
    const QTransform plot = m_view->plotTransform();
    const QRectF area = m_view->drawnArea();
    m_sliderX->setValue(sliderValueFor(area.width() * plot.m11()));
    m_sliderY->setValue(sliderValueFor(area.height() * plot.m22()));
    // If a slider moved, Auto is off by now and this switches it on, which runs turnOnAutoUpdate
    // and this function once more. The sliders then already have their values and Auto is on, so
    // nothing is emitted and the recursion ends.
    m_auto->setChecked(true);
}

void CrossSectionDialog::turnOnAutoUpdate(int state)
{
    if (state == 0) {
        disconnect(m_view, &mvc::view::PrimitiveView::drawnAreaChanged, this, &CrossSectionDialog::updateGridWidth);
        return;
    }
    // While Auto is on, each change of the visible area, such as a zoom, picks the widths again.
    // The unique connection keeps repeated calls from stacking up.
    connect(m_view, &mvc::view::PrimitiveView::drawnAreaChanged, this, &CrossSectionDialog::updateGridWidth,
            Qt::UniqueConnection);
    updateGridWidth();
}

void CrossSectionDialog::setShowGridX(int state)
{
    m_view->setShowGridX(state == Qt::Checked);
    m_view->update();
}

void CrossSectionDialog::setShowGridY(int state)
{
    m_view->setShowGridY(state == Qt::Checked);
    m_view->update();
}

void CrossSectionDialog::setShowBaseTin(int state)
{
    m_view->setShowBaseTin(state == Qt::Checked);
    m_view->update();
}

void CrossSectionDialog::setShowDetail(int state)
{
    m_view->setShowDetail(state == Qt::Checked);
    m_view->update();
}

// Ignores the two differences and reports the whole selection. Several selected cells of one row
// end up as a single entry in the set.
void CrossSectionDialog::handleSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    CrossSectionRowIndices rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes()) {
        rows.insert(static_cast<CrossSectionRowIndices::value_type>(index.row()));
    }
    emit selectionChanged(rows);
}

// Skips the recomputation, and with it the loss of the table's selection, when the changed part of
// the TIN does not touch the section.
void CrossSectionDialog::updateLhTable(const tin::core::Tin& partialTin)
{
    if (m_item->intersectsTin(partialTin)) updateLhTable();
}

void CrossSectionDialog::updateLhTable()
{
    std::vector<CrossSectionLhTableRow> rows = m_item->lhTable(false);
    // The new rows are complete before they go in, and the swap changes the contents of m_lhTable,
    // not its address, so the pointers in the plot and the model stay valid.
    m_lhTable.swap(rows);
    m_view->updateView();
    m_model->resetRows();
}

void CrossSectionDialog::updateOriginalLhTable()
{
    std::vector<CrossSectionLhTableRow> rows = m_item->originalLhTable(true);
    m_originalLhTable.swap(rows);
    m_view->updateView();
    m_model->resetRows();
}

void CrossSectionDialog::updatePolylineIntersectionLs()
{
    m_polylineLs = m_item->polylineIntersectionLs();
    m_view->updateView();
}

// Keeps the profile along the TIN that a brush edit is adding. A null or empty TIN removes it from
// the plot. The table shows other rows, so the model needs no reset.
void CrossSectionDialog::updateAuxiliaryLhTable(const tin::core::Tin* addedTin, const tin::core::Tin*)
{
    if (!addedTin || addedTin->empty()) {
        m_auxiliaryLhTable.clear();
    } else {
        std::vector<CrossSectionLhTableRow> rows = m_item->lhTableOf(addedTin, false);
        m_auxiliaryLhTable.swap(rows);
    }
    m_view->updateView();
}

void CrossSectionDialog::closeEvent(QCloseEvent* event)
{
    // A close always closes: QDialog's own handling would reject, which this
    // window ignores, and leave its sub-window standing without it.
    event->accept();
    // Uses the item, so the item has to outlive its window.
    m_item->itemController()->closeCrossSectionDialog();
}

QWidget* openCrossSectionWindow(CrossSectionItem* item)
{
    QMainWindow* window = item->itemController()->mainWindow();
    auto* dialog = new CrossSectionDialog(item, window ? window->centralWidget() : nullptr);
    QMdiArea* area = nullptr;
    // Climbs from the main window through its parents to the nearest MDI area. Without a main
    // window, or with no area above it, the search ends with null and the dialog opens as a window
    // of its own.
    for (QWidget* p = window; p && !area; p = p->parentWidget()) area = qobject_cast<QMdiArea*>(p);
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(dialog);
        sub->setWindowTitle(CrossSectionDialog::tr("Cross Section Window: %1").arg(item->name()));
        // Most of the area, so that the plot has room for its labels: at
        // least what the window needs, within the area.
        const QSize room = area->viewport()->size();
        // In an area of 1000 by 800 this asks for 850 by 560, which is then centred at 75, 120.
        // Where the minimum size exceeds the area, the area wins.
        const QSize wanted = QSize(room.width() * 17 / 20, room.height() * 7 / 10).expandedTo(sub->minimumSizeHint());
        sub->resize(wanted.boundedTo(room));
        sub->move(std::max(0, (room.width() - sub->width()) / 2), std::max(0, (room.height() - sub->height()) / 2));
        sub->show();
        // The plot takes three quarters of the width, the table the rest.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (auto splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"))) {
            const int total = splitter->width() - splitter->handleWidth();
            // The table gets the remainder instead of its own quarter, so rounding loses no pixel:
            // 801 splits into 600 and 201.
            splitter->setSizes({total * 3 / 4, total - total * 3 / 4});
        }
    } else {
        dialog->setWindowTitle(CrossSectionDialog::tr("Cross Section Window: %1").arg(item->name()));
        dialog->show();
    }
    // The caller gets the dialog itself in both cases, not the sub-window around it.
    return dialog;
}

} // namespace landforge
