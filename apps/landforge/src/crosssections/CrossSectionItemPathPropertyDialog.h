#pragma once

#include "guimisc/MultiCellOperableTableView.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialog>
#include <QStyledItemDelegate>

#include <memory>

class QDialogButtonBox;

namespace mvc {
namespace core {
class ModelItemController;
}
} // namespace mvc

namespace landforge {

class CrossSectionItemController;

// The X and Y of the working points of a cross section's controller, one
// row per point. With "edit all rows" on, a typed value sets that
// coordinate of every point.
class CrossSectionItemPropertyPathTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CrossSectionItemPropertyPathTableModel(QObject* parent = nullptr);
    ~CrossSectionItemPropertyPathTableModel() override;

    void setController(mvc::core::ModelItemController* controller);
    bool editAllRows() const { return m_editAllRows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Refuses values that are no finite number.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

public slots:
    void turnOnEditAllRows(int state);

private:
    CrossSectionItemController* sectionController() const;

    mvc::core::ModelItemController* m_controller = nullptr;
    bool m_editAllRows = false;
};

// The delegate of the path table: numbers with 5 decimals, the active column
// highlighted, typed text that is no finite number refused.
class CrossSectionItemPathPropertyDialogStyledItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CrossSectionItemPathPropertyDialogStyledItemDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    int column() const { return m_column; }

public slots:
    void setColumn(const QModelIndex& index);

private:
    int m_column = -1;
    int m_decimals = 5;
};

// "Cross Section Path Property": the path table, "Edit all columns", OK and
// Cancel.
class CrossSectionItemPathPropertyDialog : public QDialog {
    Q_OBJECT

public:
    using StyledItemDelegate = CrossSectionItemPathPropertyDialogStyledItemDelegate;

    explicit CrossSectionItemPathPropertyDialog(QWidget* parent);
    ~CrossSectionItemPathPropertyDialog() override;

    CrossSectionItemPropertyPathTableModel* tableModel() const { return m_model; }
    guimisc::MultiCellOperableTableView* tableView() const { return m_tableView; }
    QCheckBox* editAllRowsCheckBox() const { return m_editAllRows; }
    StyledItemDelegate* delegate() const { return m_delegate; }

public slots:
    void accept() override;
    // Reports the whole table as changed (the listeners repaint once more),
    // then closes the dialog as rejected.
    void reject() override;
    void setActiveColumn(const QModelIndex& index);

private:
    CrossSectionItemPropertyPathTableModel* m_model;
    guimisc::MultiCellOperableTableView* m_tableView;
    QCheckBox* m_editAllRows;
    QDialogButtonBox* m_buttonBox;
    StyledItemDelegate* m_delegate;
};

} // namespace landforge
