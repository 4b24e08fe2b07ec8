/*
 * Lets the user edit a mold's profile as a drawing and as an L/H table side by side, both working
 * on one MoldItem held by the dialog. Table edits go straight into the item and reach the
 * controller and the drawing through dataChanged, while a newly drawn profile reaches the table
 * through moldDefined and a model reset. The grid width slider and its Auto box drive each other
 * through signals, so the order of calls there matters. Only accept checks the shape and copies
 * the item's values into the result.
 */
#include "molds/MoldItemPropertyDialog.h"

#include "molds/DetailView.h"
#include "molds/MoldItemController.h"
#include "molds/MoldItemView.h"

#include "guimisc/MultiCellOperableTableView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace landforge {

// True when L strictly rises or strictly falls along the whole profile. The first step sets the
// direction and each step must have its sign: {3, 2, 0} gives products 1 and 2 and passes, {0, 1,
// 1} gives 1 and 0 and fails.
bool isValidMoldShape(const std::vector<double>& l)
{
    // Also guards l[1] in the loop.
    if (l.size() < 2) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
        // Negating the comparison, rather than testing for <= 0, rejects NaN as well, since every
        // comparison with NaN is false.
        if (!((l[i + 1] - l[i]) * (l[1] - l[0]) > 0)) {
            return false;
        }
    }
    return true;
}

// ---- table model ----

MoldItemLhTableModel::MoldItemLhTableModel() : QAbstractTableModel(nullptr) {}
MoldItemLhTableModel::~MoldItemLhTableModel() = default;

void MoldItemLhTableModel::refresh()
{
    // Nothing happens between the two calls because the points live in the item, not in the model.
    // The reset only makes attached views drop their cached state and read everything again.
    beginResetModel();
    endResetModel();
}

int MoldItemLhTableModel::rowCount(const QModelIndex& parent) const
{
    // Without an item the table has zero rows. The row checks in data and setData rely on this:
    // they fail for any index then, so m_item is not dereferenced while null.
    return parent.isValid() || !m_item ? 0 : static_cast<int>(m_item->pointCount());
}

int MoldItemLhTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant MoldItemLhTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return QVariant();
    }
    const std::size_t row = static_cast<std::size_t>(index.row());
    return index.column() == 0 ? m_item->lValue(row) : m_item->hValue(row);
}

QVariant MoldItemLhTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers get an empty value instead of the running numbers the base class would supply.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    if (section == 0) {
        return tr("L");
    }
    if (section == 1) {
        return tr("H");
    }
    return QVariant();
}

bool MoldItemLhTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) {
        return false;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    // The text "nan" or "inf" can convert successfully, so a converted value must be finite as
    // well before it reaches the item.
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(index.row());
    // A point is stored as a pair, so the coordinate that was not edited is read back and written
    // unchanged.
    if (index.column() == 0) {
        m_item->setLH(row, v, m_item->hValue(row));
    } else {
        m_item->setLH(row, m_item->lValue(row), v);
    }
    // Must follow the write: the connected controller and detail view react to this signal, and
    // the table reads the cell again.
    emit dataChanged(index, index);
    return true;
}

bool MoldItemLhTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // row may equal rowCount(), which appends.
    if (!m_item || parent.isValid() || count < 1 || row < 0 || row > rowCount()) {
        return false;
    }
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // New points start at (0, 0). Two of them side by side have equal L, so accept refuses the
        // shape until they are edited.
        m_item->insertLH(static_cast<std::size_t>(row + i), 0.0, 0.0);
    }
    endInsertRows();
    return true;
}

bool MoldItemLhTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!m_item || parent.isValid() || count < 1 || row < 0 || row + count > rowCount()) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    // Goes from the last row down because each erase shifts the points behind it. Removing 2 rows
    // from row 1 erases index 2, then 1; going upwards would hit the wrong point second.
    for (int i = row + count - 1; i >= row; --i) {
        m_item->eraseLH(static_cast<std::size_t>(i));
    }
    endRemoveRows();
    return true;
}

Qt::ItemFlags MoldItemLhTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// ---- delegate ----

MoldItemPropertyDialog::StyledItemDelegate::StyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString MoldItemPropertyDialog::StyledItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // Rounds the shown text only; the item keeps its full precision.
    return locale.toString(value.toDouble(), 'f', 2);
}

void MoldItemPropertyDialog::StyledItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        // The spin box rounds to its decimals, so a cell holding 1.234 opens as 1.23, and
        // committing the editor writes 1.23 back to the item. Has to be set before the base class
        // fills in the value.
        spin->setDecimals(2);
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// ---- dialog ----

MoldItemPropertyDialog::MoldItemPropertyDialog(const QString& name, const mold::core::Mold& mold, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_item(name, mold, nullptr),
      m_tableModel(new MoldItemLhTableModel())
{
    // Comes first: it creates the widgets used below and switches Ok off, which the last step here
    // reverses because the profile already exists.
    setupCommon();
    m_nameLineEdit->setText(name);
    m_item.controller()->defineMold(&m_item);
    m_tableModel->refresh();
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

MoldItemPropertyDialog::MoldItemPropertyDialog(mold::core::Mold::EditType type, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_item(type, nullptr),
      m_tableModel(new MoldItemLhTableModel())
{
    // Ok stays disabled after this, until the detail view reports a defined mold or reloadMold is
    // called.
    setupCommon();
}

MoldItemPropertyDialog::~MoldItemPropertyDialog()
{
    // Cut first, so that an area change signalled during the teardown below can't start another
    // grid update.
    disconnect(m_autoConnection);
    // Members are destroyed before the base class deletes the child widgets, so the detail view
    // outlives m_item and has to let go of it here.
    m_detail->setMoldItem(nullptr);
    if (m_lhTableView) {
        delete m_lhTableView->itemDelegate();
        m_lhTableView->setModel(nullptr);
    }
    // The model was created without a parent, so nothing else in the dialog's object tree deletes
    // it. The table is detached from it beforehand.
    delete m_tableModel;
}

void MoldItemPropertyDialog::setupUi()
{
    setObjectName(QStringLiteral("MoldItemPropertyDialog"));
    resize(900, 600);
    auto verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto verticalLayout2 = new QVBoxLayout();
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout2"));
    verticalLayout2->setSizeConstraint(QLayout::SetNoConstraint);

    // A label that expands horizontally also expands vertically. The stretches in each of the
    // three rows add up to 10 with 1 for the leading label, which keeps the left edges of the
    // fields roughly aligned.
    auto label = [this](const char* name, const QString& text, QSizePolicy::Policy h, int stretch) {
        auto l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        QSizePolicy policy(h, h == QSizePolicy::Expanding ? QSizePolicy::Expanding : QSizePolicy::Preferred);
        policy.setHorizontalStretch(stretch);
        l->setSizePolicy(policy);
        return l;
    };

    auto horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout2"));
    horizontalLayout2->addWidget(label("typeLabel", tr("Type"), QSizePolicy::Preferred, 1));
    m_typeName = label("typeName", QString(), QSizePolicy::Preferred, 9);
    horizontalLayout2->addWidget(m_typeName);

    auto horizontalLayout3 = new QHBoxLayout();
    horizontalLayout3->setObjectName(QStringLiteral("horizontalLayout3"));
    horizontalLayout3->addWidget(label("nameLabel", tr("Name"), QSizePolicy::Preferred, 1));
    m_nameLineEdit = new QLineEdit(this);
    m_nameLineEdit->setObjectName(QStringLiteral("nameLineEdit"));
    QSizePolicy namePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    namePolicy.setHorizontalStretch(9);
    m_nameLineEdit->setSizePolicy(namePolicy);
    horizontalLayout3->addWidget(m_nameLineEdit);

    auto horizontalLayout4 = new QHBoxLayout();
    horizontalLayout4->setObjectName(QStringLiteral("horizontalLayout4"));
    horizontalLayout4->addWidget(label("gridWidthLabel", tr("Grid width"), QSizePolicy::Preferred, 1));
    m_gridWidthValueLabel = label("gridWidthValueLabel", tr("value"), QSizePolicy::Expanding, 1);
    horizontalLayout4->addWidget(m_gridWidthValueLabel);
    m_gridWidthSlider = new QSlider(Qt::Horizontal, this);
    m_gridWidthSlider->setObjectName(QStringLiteral("gridWidthSlider"));
    m_gridWidthSlider->setTickPosition(QSlider::TicksBelow);
    QSizePolicy sliderPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sliderPolicy.setHorizontalStretch(1);
    m_gridWidthSlider->setSizePolicy(sliderPolicy);
    horizontalLayout4->addWidget(m_gridWidthSlider);
    m_gridWidthAutoCheckBox = new QCheckBox(tr("Auto"), this);
    m_gridWidthAutoCheckBox->setObjectName(QStringLiteral("gridWidthAutoCheckBox"));
    QSizePolicy autoPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    autoPolicy.setHorizontalStretch(7);
    m_gridWidthAutoCheckBox->setSizePolicy(autoPolicy);
    horizontalLayout4->addWidget(m_gridWidthAutoCheckBox);

    m_detail = new DetailView(this);
    m_detail->setObjectName(QStringLiteral("widget_detail"));
    QSizePolicy detailPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The grid width value label expands vertically too; this stretch gives the spare height to
    // the drawing instead.
    detailPolicy.setVerticalStretch(1);
    m_detail->setSizePolicy(detailPolicy);

    verticalLayout2->addLayout(horizontalLayout2);
    verticalLayout2->addLayout(horizontalLayout3);
    verticalLayout2->addLayout(horizontalLayout4);
    verticalLayout2->addWidget(m_detail);

    auto verticalLayout3 = new QVBoxLayout();
    verticalLayout3->setObjectName(QStringLiteral("verticalLayout3"));
    m_lhTableView = new guimisc::MultiCellOperableTableView(this);
    m_lhTableView->setObjectName(QStringLiteral("lhTableView"));
    m_lhTableView->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout3->addWidget(m_lhTableView);

    horizontalLayout->addLayout(verticalLayout2, 1);
    horizontalLayout->addLayout(verticalLayout3, 0);
    verticalLayout->addLayout(horizontalLayout);

    m_buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &MoldItemPropertyDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &MoldItemPropertyDialog::reject);
    setWindowTitle(tr("Mold Setting"));
}

void MoldItemPropertyDialog::setupCommon()
{
    setupUi();
    m_gridWidthSlider->setTickInterval(1);
    m_gridWidthSlider->setMinimum(0);
    m_gridWidthSlider->setMaximum(2);
    m_gridWidthSlider->setValue(2);
    // Called directly because the slider is not connected yet, so setting its value has told
    // nobody.
    updateGridWidth(m_gridWidthSlider->value());
    m_detail->setMoldItem(&m_item);
    m_typeName->setText(MoldItem::editTypeText(m_item.editType()));
    MoldItemController* controller = m_item.controller();
    controller->attachTableModel(this);
    m_lhTableView->setModel(m_tableModel);
    m_lhTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A view does not take ownership of its delegate; the destructor deletes it.
    m_lhTableView->setItemDelegate(new StyledItemDelegate(this));
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(m_detail, &DetailView::moldDefined, this, &MoldItemPropertyDialog::finishInitialSetting);
    connect(m_tableModel, &QAbstractItemModel::dataChanged, controller, &MoldItemController::update);
    connect(m_tableModel, &QAbstractItemModel::dataChanged, m_detail, qOverload<>(&QWidget::update));
    connect(m_gridWidthSlider, &QSlider::valueChanged, this, qOverload<int>(&MoldItemPropertyDialog::updateGridWidth));
    connect(m_gridWidthAutoCheckBox, &QCheckBox::stateChanged, this, &MoldItemPropertyDialog::turnOnAutoUpdate);
}

void MoldItemPropertyDialog::startDefinition() { m_item.controller()->startDefinition(m_item.editType()); }

void MoldItemPropertyDialog::reloadMold()
{
    m_item.controller()->defineMold(&m_item);
    m_tableModel->refresh();
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void MoldItemPropertyDialog::finishInitialSetting()
{
    // Brings the drawn points into the table. Enabling Ok says only that a profile exists; its
    // shape is checked in accept.
    m_tableModel->refresh();
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void MoldItemPropertyDialog::updateGridWidth(int level)
{
    const double g = level == 0 ? 0.01 : (level == 1 ? 0.1 : 1.0);
    m_item.view()->setGridWidths(g, g);
    m_item.controller()->setGridWidths(g, g);
    if (DetailView* view = m_item.detailView()) {
        view->update();
    }
    m_gridWidthValueLabel->setText(level == 0 ? QStringLiteral("1 cm")
                                              : (level == 1 ? QStringLiteral("10 cm") : QStringLiteral("1 m")));
    // Any change of level ends automatic mode, so moving the slider by hand switches Auto off. The
    // overload without arguments has to tick the box again afterwards.
    m_gridWidthAutoCheckBox->setChecked(false);
}

void MoldItemPropertyDialog::updateGridWidth()
{
    const double w = m_detail->drawnArea().width();
    // The limits are exclusive: a drawn width of 12 gives level 2 (1 m), 5 gives level 1 (10 cm),
    // and 0.5 gives level 0 (1 cm).
    const int level = w > 5 ? 2 : (w > 0.5 ? 1 : 0);
    // Must precede the tick below. If the level changes, say from 2 to 1, this call runs
    // updateGridWidth(1), which clears Auto and drops the connection; ticking the box then
    // connects again and re-enters this method, where level and box already match, so no further
    // signal is sent and the recursion ends.
    m_gridWidthSlider->setValue(level);
    m_gridWidthAutoCheckBox->setChecked(true);
}

void MoldItemPropertyDialog::turnOnAutoUpdate(int state)
{
    // Dropping the old connection first keeps at most one alive, so an area change is not handled
    // twice.
    disconnect(m_autoConnection);
    m_autoConnection = QMetaObject::Connection();
    if (state == 0) {
        return;
    }
    m_autoConnection =
        connect(m_detail, &DetailView::drawnAreaChanged, this, qOverload<>(&MoldItemPropertyDialog::updateGridWidth));
    // Applies the fitting level at once instead of waiting for the next area change.
    updateGridWidth();
}

void MoldItemPropertyDialog::accept()
{
    // Only L is checked; H may take any values. On failure the base class is not called, so the
    // dialog stays open with the edits intact.
    if (!isValidMoldShape(m_item.l())) {
        QMessageBox::critical(this, tr("Error"), tr("The shape of the mold is invalid."), QMessageBox::Ok);
        return;
    }
    // Filled before the base class call, which closes the dialog and notifies listeners that may
    // read the result.
    m_result = {m_nameLineEdit->text(), m_item.editType(), m_item.l(), m_item.h(), m_item.baseL(), m_item.baseH()};
    QDialog::accept();
}

void MoldItemPropertyDialog::reject()
{
    // Escape and the window's close button end up here too, so edits made in the dialog don't
    // reach the result in those cases either.
    m_result = m_initial;
    QDialog::reject();
}

} // namespace landforge
