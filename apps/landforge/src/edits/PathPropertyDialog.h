#pragma once

#include "guimisc/MultiCellOperableTableView.h"
#include "mvc/core/ModelItemController.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialog>
#include <QMainWindow>
#include <QStyledItemDelegate>

class QDialogButtonBox;

namespace landforge {

class GeoEditSurfaceItemController;

// The working path of a path edit as a table: X, Y, Elevation, the slope
// from the previous vertex and the plan length from it. Every call reads
// the controller's current working path; edits go straight into it.
class GeoEditSurfaceItemPropertyPathTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    GeoEditSurfaceItemPropertyPathTableModel();

    void setController(GeoEditSurfaceItemController* controller) { m_controller = controller; }
    GeoEditSurfaceItemController* controller() const { return m_controller; }
    bool editAllRows() const { return m_editAllRows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

public slots:
    void turnOnEditAllRows(int state);

private:
    GeoEditSurfaceItemController* m_controller = nullptr;
    bool m_editAllRows = false;
};

// "GeoEdit Surface Path Property": the path table with "Edit all columns".
class GeoEditSurfaceItemPathPropertyDialog : public QDialog {
    Q_OBJECT

public:
    // Five decimals in every cell; the hovered column highlighted while all
    // rows are edited; text that is no finite number is refused.
    class StyledItemDelegate : public QStyledItemDelegate {
    public:
        explicit StyledItemDelegate(QObject* parent);
        QString displayText(const QVariant& value, const QLocale& locale) const override;
        void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
        void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
        void setColumn(const QModelIndex& index);
        int activeColumn() const { return m_activeColumn; }

    private:
        int m_activeColumn = -1;
        int m_decimals = 5;
    };

    explicit GeoEditSurfaceItemPathPropertyDialog(QWidget* parent);
    ~GeoEditSurfaceItemPathPropertyDialog() override;

    GeoEditSurfaceItemPropertyPathTableModel* tableModel() const { return m_model; }
    guimisc::MultiCellOperableTableView* tableView() const { return m_view; }
    QCheckBox* editAllRowsCheckBox() const { return m_editAll; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    StyledItemDelegate* delegate() const { return m_delegate; }

public slots:
    void accept() override;
    void reject() override;
    void setActiveColumn(const QModelIndex& index);

private:
    GeoEditSurfaceItemPropertyPathTableModel* m_model;
    guimisc::MultiCellOperableTableView* m_view = nullptr;
    QCheckBox* m_editAll = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    StyledItemDelegate* m_delegate = nullptr;
};

// Wires a path dialog to its item's controller: table changes recompute the
// controller's auxiliaries (where it has the slot updateAuxiliaries()) and
// repaint the main window; "Edit all columns" switches the model; hovering
// a cell marks its column.
template <class Dialog, class Controller>
void setupPathPropertyDialog(Dialog* dialog, Controller* controller)
{
    auto model = dialog->tableModel();
    if (controller->metaObject()->indexOfSlot("updateAuxiliaries()") >= 0) {
        QObject::connect(model, SIGNAL(dataChanged(QModelIndex, QModelIndex)), controller, SLOT(updateAuxiliaries()));
    }
    if (QMainWindow* window = controller->mainWindow()) {
        QObject::connect(model, SIGNAL(dataChanged(QModelIndex, QModelIndex)), window, SLOT(update()));
    }
    QObject::connect(dialog->editAllRowsCheckBox(), SIGNAL(stateChanged(int)), model, SLOT(turnOnEditAllRows(int)));
    QObject::connect(dialog->tableView(), SIGNAL(entered(QModelIndex)), dialog, SLOT(setActiveColumn(QModelIndex)));
    model->setController(controller);
}

} // namespace landforge
