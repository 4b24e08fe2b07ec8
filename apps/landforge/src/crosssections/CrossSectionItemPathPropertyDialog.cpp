/*
 * Shows the working path of a cross section as an editable table of X and Y. The model stores no
 * points: each read and write goes through the controller given to setController(), and until then
 * the table is empty. The delegate rounds what is shown, rejects text that is no finite number and
 * tints one column while all rows are edited together. The dialog itself commits nothing; the
 * caller pushes or discards the working path after it closes.
 */
#include "crosssections/CrossSectionItemPathPropertyDialog.h"

#include "crosssections/CrossSectionItemController.h"

#include "guimisc/MultiCellOperableTableView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace landforge {

namespace {

// The value as a finite number; false for text that is no number and for
// "nan" and "inf".
bool finiteNumber(const QVariant& value, double* out)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

} // namespace

// Path table model

CrossSectionItemPropertyPathTableModel::CrossSectionItemPropertyPathTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

CrossSectionItemPropertyPathTableModel::~CrossSectionItemPropertyPathTableModel() = default;

void CrossSectionItemPropertyPathTableModel::setController(mvc::core::ModelItemController* controller)
{
    // The row count depends on the controller, so views must drop all they know about the table
    // when it changes.
    beginResetModel();
    m_controller = controller;
    endResetModel();
}

CrossSectionItemController* CrossSectionItemPropertyPathTableModel::sectionController() const
{
    // Null for no controller and for one of another kind; the table then has no rows and refuses
    // changes.
    return dynamic_cast<CrossSectionItemController*>(m_controller);
}

// The state is a check state as an integer; any value but 0 turns the mode on.
void CrossSectionItemPropertyPathTableModel::turnOnEditAllRows(int state) { m_editAllRows = state != 0; }

int CrossSectionItemPropertyPathTableModel::rowCount(const QModelIndex& parent) const
{
    CrossSectionItemController* c = sectionController();
    // The table is flat, so a valid parent has no children. The count is read from the working
    // path on each call and so follows insertions and removals without being stored.
    if (parent.isValid() || !c) {
        return 0;
    }
    return static_cast<int>(c->pathPoints().size());
}

int CrossSectionItemPropertyPathTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CrossSectionItemPropertyPathTableModel::data(const QModelIndex& index, int role) const
{
    CrossSectionItemController* c = sectionController();
    if (!index.isValid() || !c || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return QVariant();
    }
    // pathPoints() returns a fresh copy, so a row is checked against the path as it is now. Both
    // roles get the unrounded coordinate; rounding for display is left to the delegate.
    const std::vector<tin::core::Point2D> points = c->pathPoints();
    if (index.row() < 0 || index.row() >= static_cast<int>(points.size())) {
        return QVariant();
    }
    const tin::core::Point2D& p = points[static_cast<std::size_t>(index.row())];
    return index.column() == 0 ? p.x() : p.y();
}

QVariant CrossSectionItemPropertyPathTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    if (section == 0) {
        return QStringLiteral("X");
    }
    if (section == 1) {
        return QStringLiteral("Y");
    }
    return QVariant();
}

Qt::ItemFlags CrossSectionItemPropertyPathTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool CrossSectionItemPropertyPathTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CrossSectionItemController* c = sectionController();
    if (!index.isValid() || role != Qt::EditRole || !c) {
        return false;
    }
    // This copy supplies the coordinate that is not being edited, while the loop below writes to
    // the working path itself.
    const std::vector<tin::core::Point2D> points = c->pathPoints();
    const int count = static_cast<int>(points.size());
    if (index.row() < 0 || index.row() >= count) {
        return false;
    }
    double v = 0;
    // A refused value returns before the first write, so a path is never changed in part.
    if (!finiteNumber(value, &v)) {
        return false;
    }
    // When all rows are edited, the value goes into the same column of each row and the other
    // coordinate stays. Entering 7 as Y in the path (0, 0), (10, 4) gives (0, 7), (10, 7).
    const int first = m_editAllRows ? 0 : index.row();
    const int last = m_editAllRows ? count - 1 : index.row();
    for (int row = first; row <= last; ++row) {
        tin::core::Point2D p = points[static_cast<std::size_t>(row)];
        if (index.column() == 0) {
            p = tin::core::Point2D(v, p.y(), -1);
        } else {
            p = tin::core::Point2D(p.x(), v, -1);
        }
        c->setPathPoint(static_cast<std::size_t>(row), p);
    }
    emit dataChanged(index, index);
    return true;
}

bool CrossSectionItemPropertyPathTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    CrossSectionItemController* c = sectionController();
    // A row equal to the row count is allowed and appends.
    if (!c || parent.isValid() || count <= 0 || row < 0 || row > rowCount()) {
        return false;
    }
    // Qt wants the announcement before the data changes, with the last row included: two rows at
    // row 1 are announced as 1 to 2.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // New points start at (0, 0). The index rises with i, so the new rows take the places
        // announced above and the points behind them move down by count.
        c->insertPathPoint(static_cast<std::size_t>(row + i), tin::core::Point2D(0, 0, -1));
    }
    endInsertRows();
    return true;
}

bool CrossSectionItemPropertyPathTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    CrossSectionItemController* c = sectionController();
    // The whole range must lie inside the path. Removing all rows is allowed; the controller does
    // not push an empty path.
    if (!c || parent.isValid() || count <= 0 || row < 0 || row + count > rowCount()) {
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // The same index is removed each time, because the points behind it move up. Removing two
        // rows at row 1 from A, B, C, D takes B, then C, and leaves A, D.
        c->removePathPoint(static_cast<std::size_t>(row));
    }
    endRemoveRows();
    return true;
}

// Delegate

CrossSectionItemPathPropertyDialogStyledItemDelegate::CrossSectionItemPathPropertyDialogStyledItemDelegate(
    QObject* parent)
    : QStyledItemDelegate(parent)
{}

void CrossSectionItemPathPropertyDialogStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                                 const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The band is filled before the base class paints, so that the text is drawn on top of it.
    if (index.column() == m_column) {
        painter->fillRect(opt.rect, opt.palette.brush(QPalette::Current, QPalette::Midlight));
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

void CrossSectionItemPathPropertyDialogStyledItemDelegate::setEditorData(QWidget* editor,
                                                                         const QModelIndex& index) const
{
    if (auto spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        // A spin box rounds its value to its decimals, two by default, so they must be set before
        // the base class fills in the value. Otherwise 1.23456 would be edited as 1.23.
        spin->setDecimals(m_decimals);
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CrossSectionItemPathPropertyDialogStyledItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                                        const QModelIndex& index) const
{
    if (auto line = qobject_cast<QLineEdit*>(editor)) {
        double v = 0;
        // Bad text leaves the model untouched, so the cell keeps its former value. Good text is
        // passed on as a double and need not be parsed again; other editors take the base class's
        // way.
        if (!finiteNumber(line->text(), &v)) {
            return;
        }
        model->setData(index, v, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString CrossSectionItemPathPropertyDialogStyledItemDelegate::displayText(const QVariant& value,
                                                                          const QLocale& locale) const
{
    // Fixed notation keeps large coordinates from being shown with an exponent. Only the shown
    // text is rounded, and a value that is no number appears as 0.
    return locale.toString(value.toDouble(), 'f', m_decimals);
}

void CrossSectionItemPathPropertyDialogStyledItemDelegate::setColumn(const QModelIndex& index)
{
    // No cell has column -1, so an invalid index switches the band off.
    m_column = index.isValid() ? index.column() : -1;
}

// Dialog

CrossSectionItemPathPropertyDialog::CrossSectionItemPathPropertyDialog(QWidget* parent)
    : QDialog(parent), m_model(new CrossSectionItemPropertyPathTableModel(this)),
      m_tableView(new guimisc::MultiCellOperableTableView(this)),
      m_editAllRows(
          new QCheckBox(QCoreApplication::translate("CrossSectionItemPathPropertyDialog", "Edit all columns"), this)),
      m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_delegate(new StyledItemDelegate(this))
{
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("CrossSectionItemPathPropertyDialog", "Cross Section Path Property"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout1"));
    m_tableView->setObjectName(QStringLiteral("pathTableView"));
    layout->addWidget(m_tableView, 1);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_editAllRows->setObjectName(QStringLiteral("editAllRowsCheckBox"));
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(m_editAllRows);
    row->addWidget(m_buttonBox);
    layout->addLayout(row);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &CrossSectionItemPathPropertyDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &CrossSectionItemPathPropertyDialog::reject);

    m_tableView->setModel(m_model);
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A view does not take ownership of its delegate; the dialog, as its parent, deletes it.
    m_tableView->setItemDelegate(m_delegate);
    // Without mouse tracking the view gets move events, and reports the cell under the cursor,
    // only while a button is held.
    m_tableView->setAttribute(Qt::WA_MouseTracking);
    m_tableView->setMouseTracking(true);
}

CrossSectionItemPathPropertyDialog::~CrossSectionItemPathPropertyDialog() = default;

// The edited points stay in the controller's working path, where the caller picks them up once
// exec() returns.
void CrossSectionItemPathPropertyDialog::accept() { QDialog::accept(); }

void CrossSectionItemPathPropertyDialog::reject()
{
    // Marks the whole table as changed before closing, from (0, 0) to (2, 1) for three rows.
    // Without rows both indexes are invalid. The points are put back by the caller, not here.
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows > 0 ? rows - 1 : 0, columns - 1));
    QDialog::reject();
}

void CrossSectionItemPathPropertyDialog::setActiveColumn(const QModelIndex& index)
{
    // The column is marked only while the check box is on; otherwise an invalid index clears the
    // band.
    m_delegate->setColumn(m_editAllRows->isChecked() ? index : QModelIndex());
    const QSize size = this->size();
    // The dialog shrinks by one pixel and returns to its former size, so the user's size is kept.
    // The viewport update then asks for the repaint that moves the band.
    resize(size.width(), size.height() - 1);
    resize(size);
    m_tableView->viewport()->update();
}

} // namespace landforge
