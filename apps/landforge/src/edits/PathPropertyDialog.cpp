/*
 * Shows the vertices of the controller's path as a table and writes edits back to it. The model
 * keeps no vertices of its own: data reads the path and derives slope and length on demand, while
 * setData tries an edit on a copy and passes it to the controller once it is accepted. The
 * delegate formats numbers, parses typed text and shades the active column. The dialog owns the
 * model and joins it to the view and the delegate.
 */
#include "edits/PathPropertyDialog.h"

#include "edits/GeoEditSurfaceItemController.h"

#include "guimisc/MultiCellOperableTableView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using tin::core::Point;

namespace landforge {

namespace {

double planDistance(const Point& a, const Point& b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

} // namespace

// Table model

GeoEditSurfaceItemPropertyPathTableModel::GeoEditSurfaceItemPropertyPathTableModel() : QAbstractTableModel(nullptr) {}

// A valid parent gives 0 because the table is flat and its cells have no children. Without a
// controller the table is empty.
int GeoEditSurfaceItemPropertyPathTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_controller) {
        return 0;
    }
    return static_cast<int>(m_controller->path().size());
}

int GeoEditSurfaceItemPropertyPathTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant GeoEditSurfaceItemPropertyPathTableModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || !m_controller) {
        return QVariant();
    }
    const std::vector<Point>& path = m_controller->path();
    const int r = index.row();
    if (r < 0 || r >= static_cast<int>(path.size())) {
        return QVariant();
    }
    const Point& p = path[static_cast<std::size_t>(r)];
    switch (index.column()) {
    case 0: return p.x();
    case 1: return p.y();
    case 2: return p.elevation();
    case 3:
        if (r == 0) {
            return QVariant();
        }
        // Slope is the rise over the plan distance from the previous vertex, as a ratio and not a
        // percentage. From (0, 0) at elevation 10 to (30, 40) at elevation 15 it is 5 / 50 = 0.1.
        // Row 0 has no previous vertex, so its slope and length are empty.
        return (p.elevation() - path[r - 1].elevation()) / planDistance(path[r - 1], p);
    case 4:
        if (r == 0) {
            return QVariant();
        }
        return planDistance(path[r - 1], p);
    default: return QVariant();
    }
}

QVariant GeoEditSurfaceItemPropertyPathTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4) {
        return QVariant();
    }
    // The order here must match the column numbers used in data, flags and setData, and the count
    // must match columnCount.
    static const char* headers[5] = {"X", "Y", "Elevation", "Slope", "Length"};
    return tr(headers[section]);
}

Qt::ItemFlags GeoEditSurfaceItemPropertyPathTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    if (index.column() == 4) {
        // Length follows from the positions and cannot be typed in. Without ItemIsEnabled the view
        // opens no editor for the cell, and setData refuses this column too.
        return Qt::ItemIsEditable;
    }
    if (index.column() == 3 && index.row() == 0) {
        return Qt::NoItemFlags;
    }
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool GeoEditSurfaceItemPropertyPathTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_controller || index.column() == 4) {
        return false;
    }
    // Changes are made to a copy, so a refused edit leaves the controller's path untouched.
    std::vector<Point> path = m_controller->path();
    const int r = index.row();
    const int c = index.column();
    if (r < 0 || r >= static_cast<int>(path.size())) {
        return false;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    // In edit-all mode the value goes to the edited column of all rows, otherwise to the one row.
    // The row check above has ruled out an empty path, so size() - 1 cannot wrap around.
    const std::size_t first = m_editAllRows ? 0 : static_cast<std::size_t>(r);
    const std::size_t last = m_editAllRows ? path.size() - 1 : static_cast<std::size_t>(r);
    for (std::size_t i = first; i <= last; ++i) {
        Point& p = path[i];
        switch (c) {
        case 0: p.setX(v); break;
        case 1: p.setY(v); break;
        case 2: p.setElevation(v); break;
        case 3:
            if (i > 0) {
                // A slope is applied by moving the vertex up or down, with X and Y kept. Going
                // upwards through the rows matters, since each one builds on the elevation just
                // set before it. With slope 0.1, a start at elevation 10 and plan distances of 50
                // and 30, the elevations become 15 and then 18. Row 0 keeps its elevation.
                const double z = v * planDistance(path[i - 1], p) + path[i - 1].elevation();
                if (std::isfinite(z)) {
                    p.setElevation(z);
                }
            }
            break;
        default: break;
        }
    }
    // A vertex moved onto another one is refused.
    for (std::size_t i = first; c <= 1 && i <= last; ++i) {
        // The comparison is made within the changed copy, so rows edited together can also
        // collide. Setting X to 7 for all rows turns (1, 5) and (2, 5) both into (7, 5), and the
        // whole edit is refused. Columns other than X and Y cannot move a vertex in plan and skip
        // the test.
        for (std::size_t j = 0; j < path.size(); ++j) {
            if (j != i && path[i].x() == path[j].x() && path[i].y() == path[j].y()) {
                QMessageBox::critical(QApplication::activeWindow(), tr("Error"),
                                      tr("Cannot add the same position more than once."));
                return false;
            }
        }
    }
    // The controller is changed only after all checks have passed, so an edit of several rows is
    // not left half done by a refusal.
    for (std::size_t i = first; i <= last; ++i) {
        m_controller->setPathPoint(i, path[i]);
    }
    emit dataChanged(index, index);
    return true;
}

bool GeoEditSurfaceItemPropertyPathTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to rowCount() is allowed and appends at the end.
    if (!m_controller || parent.isValid() || row < 0 || count <= 0 || row > rowCount()) {
        return false;
    }
    // rowCount reads the controller directly, so the begin call has to come before the path grows
    // and the end call after it. Otherwise attached views would see a row count that does not fit
    // the announced change.
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        m_controller->insertPathPoint(static_cast<std::size_t>(row + i), Point(0.0, 0.0, 0.0, 0));
    }
    endInsertRows();
    return true;
}

bool GeoEditSurfaceItemPropertyPathTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!m_controller || parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // The index stays the same because the later vertices move up after each removal. Removing
        // two rows at row 1 from A, B, C, D takes out B and then C.
        m_controller->removePathPoint(static_cast<std::size_t>(row));
    }
    endRemoveRows();
    return true;
}

// Any nonzero state turns the mode on, so a partially checked state counts as checked.
void GeoEditSurfaceItemPropertyPathTableModel::turnOnEditAllRows(int state) { m_editAllRows = state != 0; }

// Delegate

GeoEditSurfaceItemPathPropertyDialog::StyledItemDelegate::StyledItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{}

QString GeoEditSurfaceItemPathPropertyDialog::StyledItemDelegate::displayText(const QVariant& value,
                                                                              const QLocale& locale) const
{
    if (!value.isValid()) {
        return QString();
    }
    return locale.toString(value.toDouble(), 'f', m_decimals);
}

void GeoEditSurfaceItemPathPropertyDialog::StyledItemDelegate::paint(QPainter* painter,
                                                                     const QStyleOptionViewItem& option,
                                                                     const QModelIndex& index) const
{
    if (index.column() == m_activeColumn) {
        // The shading goes first so that the base class draws the text over it. An active column
        // of -1 matches no cell.
        painter->fillRect(option.rect, option.palette.brush(QPalette::Current, QPalette::Midlight));
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void GeoEditSurfaceItemPathPropertyDialog::StyledItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                                            const QModelIndex& index) const
{
    if (auto line = qobject_cast<QLineEdit*>(editor)) {
        bool ok = false;
        // The text is read in the editor's own locale, so a decimal comma works where the locale
        // uses one. The model then receives a double, since converting a string through QVariant
        // would expect a decimal point. Text that is not a finite number leaves the cell as it
        // was.
        const double v = line->locale().toDouble(line->text(), &ok);
        if (!ok || !std::isfinite(v)) {
            return;
        }
        model->setData(index, v, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GeoEditSurfaceItemPathPropertyDialog::StyledItemDelegate::setColumn(const QModelIndex& index)
{
    m_activeColumn = index.isValid() ? index.column() : -1;
}

// Dialog

GeoEditSurfaceItemPathPropertyDialog::GeoEditSurfaceItemPathPropertyDialog(QWidget* parent)
    : QDialog(parent), m_model(new GeoEditSurfaceItemPropertyPathTableModel())
{
    setObjectName(QStringLiteral("GeoEditSurfaceItemPathPropertyDialog"));
    resize(400, 300);
    setWindowTitle(tr("GeoEdit Surface Path Property"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout1"));
    m_view = new guimisc::MultiCellOperableTableView(this);
    m_view->setObjectName(QStringLiteral("pathTableView"));
    m_view->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout->addWidget(m_view);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_editAll = new QCheckBox(tr("Edit all columns"), this);
    m_editAll->setObjectName(QStringLiteral("editAllRowsCheckBox"));
    row->addWidget(m_editAll);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(m_buttons);
    layout->addLayout(row);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &GeoEditSurfaceItemPathPropertyDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &GeoEditSurfaceItemPathPropertyDialog::reject);

    m_view->setModel(m_model);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A view does not take ownership of its delegate, so the dialog is made the parent and deletes
    // it.
    m_delegate = new StyledItemDelegate(this);
    m_view->setItemDelegate(m_delegate);
    // With tracking on, the view reports the cell under the cursor without a mouse button being
    // held.
    m_view->setMouseTracking(true);
}

GeoEditSurfaceItemPathPropertyDialog::~GeoEditSurfaceItemPathPropertyDialog()
{
    // The view is a child widget and is destroyed after this body has run. The model has no parent
    // and is deleted here, so the view has to let go of it first.
    m_view->setModel(nullptr);
    delete m_model;
}

void GeoEditSurfaceItemPathPropertyDialog::accept() { QDialog::accept(); }

void GeoEditSurfaceItemPathPropertyDialog::reject()
{
    // The last index exists only if there is a row, hence the test. The signal covers all five
    // columns, including the derived slope and length. Edits went to the controller as they were
    // made, so no pending values are held here.
    const int rows = m_model->rowCount();
    if (rows > 0) {
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows - 1, 4));
    }
    QDialog::reject();
}

void GeoEditSurfaceItemPathPropertyDialog::setActiveColumn(const QModelIndex& index)
{
    // A column is marked only while the edit-all box is ticked. Otherwise the invalid index clears
    // the mark.
    m_delegate->setColumn(m_editAll->isChecked() ? index : QModelIndex());
    // setColumn just stores a number and asks for no repaint. The height is changed by one pixel
    // and then set back, so the dialog ends at the size it had.
    const QSize s = size();
    resize(s.width(), s.height() - 1);
    resize(s);
}

} // namespace landforge
