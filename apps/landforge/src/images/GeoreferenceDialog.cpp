/*
 * Lets the user fit a background image to control points while watching the result on the image
 * itself. The constructor remembers the placement, then joins the table, the image view and the
 * item's controller; table selections go out as sets of row numbers. Apply changes the image
 * directly, without an undo step, so closing has to deal with the remembered placement: Cancel
 * puts it back, and the title bar's close turns the difference into a command. The buttons and the
 * close event end in closeHandling, which does its work once.
 */
#include "images/GeoreferenceDialog.h"

#include "images/BackgroundImageItem.h"
#include "images/BackgroundImageItemController.h"
#include "images/GeoreferenceView.h"

#include "gdalimg/GdalImage.h"
#include "guimisc/MultiCellOperableTableView.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace landforge {

void BackgroundImageItemGeoreferenceDialog::StyledItemDelegate::setEditorData(QWidget* editor,
                                                                              const QModelIndex& index) const
{
    // A QDoubleSpinBox rounds to its decimals when a value is set, and starts with 2. Raising them
    // must come before the base call, or 1.23456 would be loaded, and then stored, as 1.23.
    if (auto spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        spin->setDecimals(m_precision);
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

QString BackgroundImageItemGeoreferenceDialog::StyledItemDelegate::displayText(const QVariant& value,
                                                                               const QLocale& locale) const
{
    return locale.toString(value.toDouble(), 'f', m_precision);
}

BackgroundImageItemGeoreferenceDialog::BackgroundImageItemGeoreferenceDialog(BackgroundImageItem* item, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_item(item),
      m_openingSetting(item->image()->setting()), m_model(std::make_unique<AddibleGcpTableModel>())
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("BackgroundImageItemGeoreferenceDialog"));
    }
    resize(400, 500);
    setMinimumSize(400, 500);
    setWindowTitle(tr("Georeference"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    m_view = new GeoreferenceView(splitter);
    m_view->setObjectName(QStringLiteral("imageWidget"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_view->setSizePolicy(policy);
    m_table = new guimisc::MultiCellOperableTableView(splitter);
    m_table->setObjectName(QStringLiteral("gcpTableView"));
    splitter->addWidget(m_view);
    splitter->addWidget(m_table);
    layout->addWidget(splitter);
    auto buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_hideButton = new QPushButton(this);
    m_hideButton->setObjectName(QStringLiteral("hideButton"));
    buttons->addWidget(m_buttonBox);
    buttons->addWidget(m_hideButton);
    layout->addLayout(buttons);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &BackgroundImageItemGeoreferenceDialog::reject);

    // setModel gives the table a new selection model, so the connection to selectionModel()
    // further down must come after it.
    m_table->setModel(m_model.get());
    m_table->setItemDelegate(new StyledItemDelegate(this));
    m_table->setColumnWidth(0, 20);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int c = 1; c < m_model->columnCount(); ++c) {
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    }
    // setImage creates the view's controller, and connectWithDialog does nothing without one, so
    // the order matters.
    m_view->setImage(item, m_model.get());
    m_view->connectWithDialog(this);

    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BackgroundImageItemGeoreferenceDialog::handleSelectionChanged);
    // Slots run in the order of their connection: on Cancel, reject() has restored the placement
    // before handleRejected starts the closing.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &BackgroundImageItemGeoreferenceDialog::handleAccepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &BackgroundImageItemGeoreferenceDialog::handleRejected);
    connect(m_buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &BackgroundImageItemGeoreferenceDialog::apply);
    connect(m_hideButton, &QPushButton::clicked, this, &BackgroundImageItemGeoreferenceDialog::handleHideButtonClicked);
    updateHideButton();
}

BackgroundImageItemGeoreferenceDialog::~BackgroundImageItemGeoreferenceDialog()
{
    // The view's overlays read the model: the view goes first.
    delete m_view;
    // Both widgets are deleted in this body because the QWidget destructor, which would delete
    // them as children, runs only after the member m_model is gone.
    delete m_table;
}

bool BackgroundImageItemGeoreferenceDialog::fittedSetting(gdalimg::GdalImageSetting* setting) const
{
    return fitGcpSetting(m_model->rows(), setting);
}

std::vector<GcpTableRow>* BackgroundImageItemGeoreferenceDialog::gcpTableRows() const { return &m_model->rows(); }

QTableView* BackgroundImageItemGeoreferenceDialog::tableView() const { return m_table; }

void BackgroundImageItemGeoreferenceDialog::clearTableSelection() { m_table->selectionModel()->clearSelection(); }

// Adds to the present selection, so a caller that wants exactly these rows calls
// clearTableSelection first. Cells are selected one at a time and selectionChanged follows along:
// for rows 1 and 3 the listeners get a set with one row before they get both.
void BackgroundImageItemGeoreferenceDialog::selectTableRows(const std::unordered_set<std::size_t>& indices)
{
    for (std::size_t i : indices) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            m_table->selectionModel()->select(m_model->index(static_cast<int>(i), c), QItemSelectionModel::Select);
        }
    }
}

// Restores the placement but does not call QDialog::reject, so it does not hide the window by
// itself; the closing comes from handleRejected.
void BackgroundImageItemGeoreferenceDialog::reject() { m_item->image()->setSetting(m_openingSetting); }

void BackgroundImageItemGeoreferenceDialog::apply()
{
    gdalimg::GdalImageSetting fitted;
    if (!fittedSetting(&fitted)) {
        return;
    }
    // Set without a command. The undo step is made at closing, measured from m_openingSetting, so
    // repeated use of Apply does not fill the undo stack.
    m_item->image()->setSetting(fitted);
    if (mvc::core::Model* m = m_item->model()) {
        if (m->view()) {
            m->view()->updateView();
        }
    }
    m_view->updateView();
}

void BackgroundImageItemGeoreferenceDialog::closeEvent(QCloseEvent* event)
{
    // The title bar's close keeps the applied placement, as one undo step
    // from the placement at the opening.
    const gdalimg::GdalImageSetting now = m_item->image()->setting();
    // When m_closing is set, a button has already settled the placement and no second command may
    // follow.
    if (!m_closing &&
        (now.position.value() != m_openingSetting.position.value() ||
         now.angle.value() != m_openingSetting.angle.value() || now.scale.value() != m_openingSetting.scale.value())) {
        // The command takes the image's placement at its making as the one to undo to, so the
        // opening one must be back first. Opened at scale 1 and applied at 2, the image goes to 1,
        // and the command then sets 2 and undoes to 1.
        m_item->image()->setSetting(m_openingSetting);
        m_item->itemController()->pushSetSettingCommand(now);
    }
    // QDialog::closeEvent is not called, since it would call reject() and throw away the applied
    // placement.
    event->accept();
    closeHandling();
}

void BackgroundImageItemGeoreferenceDialog::handleSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    std::unordered_set<std::size_t> rows;
    // The list holds cells, so the set folds the cells of a row into one number. The blank last
    // row can be among them: with 3 real rows its number is 3, and receivers have to cope with
    // that.
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes()) {
        if (index.row() >= 0) {
            rows.insert(static_cast<std::size_t>(index.row()));
        }
    }
    emit selectionChanged(rows);
}

void BackgroundImageItemGeoreferenceDialog::handleAccepted() { closeHandling(); }

void BackgroundImageItemGeoreferenceDialog::handleRejected() { closeHandling(); }

void BackgroundImageItemGeoreferenceDialog::handleHideButtonClicked()
{
    m_item->toggleImageVisible();
    updateHideButton();
}

void BackgroundImageItemGeoreferenceDialog::updateHideButton()
{
    // The text names what the next click does, so it must be refreshed after each toggle.
    m_hideButton->setText(m_item->isImageVisible() ? tr("Hide") : tr("Show"));
}

void BackgroundImageItemGeoreferenceDialog::closeHandling()
{
    if (m_closing) {
        return;
    }
    // Set before the calls below, so that a close event arriving during them finds the work
    // already taken.
    m_closing = true;
    // The image may have been hidden with the button and would otherwise stay hidden after the
    // dialog is gone.
    m_item->showImage();
    m_item->itemController()->closeGeoreferenceDialog();
}

} // namespace landforge
