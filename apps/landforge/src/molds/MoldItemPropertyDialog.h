/*
 * Declares the dialog in which a mold profile is drawn or changed, with the table model and the
 * cell delegate that go with it. The dialog holds its own MoldItem by value, and a table model
 * points at a MoldItem, so one profile can be shown both as a drawing and as numbers. A caller
 * runs the dialog and, after OK, takes a copy of the outcome through setting(). A mold handed to
 * the constructor comes in by const reference and is not the place where the outcome arrives.
 */
#pragma once

#include "molds/MoldItem.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>

#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace guimisc {
class MultiCellOperableTableView;
}

namespace landforge {

class DetailView;

// The vertices of a mold item as rows of L and H.
class MoldItemLhTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    MoldItemLhTableModel();
    ~MoldItemLhTableModel() override;

    // Stores the pointer and nothing else: attached views get no signal from here. The model does
    // not take ownership, so the item must outlive its use in the model.
    void setMoldItem(MoldItem* item) { m_item = item; }
    MoldItem* moldItem() const { return m_item; }
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Refuses values that are no finite number.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    MoldItem* m_item = nullptr;
};

// "Mold Setting": draws a new mold or changes one in its detail view and
// L-H table; OK hands the result to the caller after checking the shape.
class MoldItemPropertyDialog : public QDialog {
    Q_OBJECT

public:
    // Plain values without any pointer, so a copy stays usable after the dialog is destroyed.
    // Vertex i is the pair l[i], h[i], so both vectors need the same length.
    struct Setting {
        QString name;
        int editType = 0;
        std::vector<double> l;
        std::vector<double> h;
        double baseL = 0;
        double baseH = 0;
    };

    // Cells in fixed notation with two decimals. (Nested: no meta-object.)
    class StyledItemDelegate : public QStyledItemDelegate {
    public:
        explicit StyledItemDelegate(QObject* parent);
        // Changes only the text that is shown; the value in the model keeps its full precision.
        QString displayText(const QVariant& value, const QLocale& locale) const override;
        void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    };

    MoldItemPropertyDialog(const QString& name, const mold::core::Mold& mold, QWidget* parent);
    MoldItemPropertyDialog(mold::core::Mold::EditType type, QWidget* parent);
    ~MoldItemPropertyDialog() override;

    void startDefinition();
    void reloadMold();
    // Returns a copy, which lets the caller destroy the dialog before it uses the values.
    Setting setting() const { return m_result; }

    // The address of a member: it is valid only as long as the dialog lives.
    MoldItem* item() { return &m_item; }
    MoldItemLhTableModel* tableModel() const { return m_tableModel; }
    DetailView* detailView() const { return m_detail; }
    QLineEdit* nameLineEdit() const { return m_nameLineEdit; }
    QLabel* typeName() const { return m_typeName; }
    QLabel* gridWidthValueLabel() const { return m_gridWidthValueLabel; }
    QSlider* gridWidthSlider() const { return m_gridWidthSlider; }
    QCheckBox* gridWidthAutoCheckBox() const { return m_gridWidthAutoCheckBox; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    guimisc::MultiCellOperableTableView* lhTableView() const { return m_lhTableView; }

public slots:
    void accept() override;
    void reject() override;

private slots:
    void finishInitialSetting();
    // The name is overloaded, so a connect by function pointer has to choose one with qOverload.
    void updateGridWidth(int level);
    void updateGridWidth();
    void turnOnAutoUpdate(int state);

private:
    void setupUi();
    void setupCommon();

    Setting m_result;
    Setting m_initial;
    MoldItem m_item;
    // Has no default value, unlike the widget pointers below, so each constructor must set it.
    MoldItemLhTableModel* m_tableModel;
    QLabel* m_typeName = nullptr;
    QLineEdit* m_nameLineEdit = nullptr;
    QLabel* m_gridWidthValueLabel = nullptr;
    QSlider* m_gridWidthSlider = nullptr;
    QCheckBox* m_gridWidthAutoCheckBox = nullptr;
    DetailView* m_detail = nullptr;
    guimisc::MultiCellOperableTableView* m_lhTableView = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QMetaObject::Connection m_autoConnection;
};

// Whether the profile runs strictly one way in L with two vertices at least.
bool isValidMoldShape(const std::vector<double>& l);

} // namespace landforge
