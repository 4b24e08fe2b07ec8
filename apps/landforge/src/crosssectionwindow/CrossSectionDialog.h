/*
 * Presents one cross section as a profile view and as a table of L-H rows, and owns the row
 * vectors that its const getters expose. Selection travels both ways: the profile's controller
 * calls clearTableSelection and then selectTableRows, while selectionChanged carries row indices
 * outward. The private slots take the grid and display settings and refresh the tables.
 */
#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QStyledItemDelegate>

#include "crosssectionwindow/CrossSectionLhView.h"

class QCheckBox;
class QItemSelection;
class QLabel;
class QSlider;
class QTableView;

namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace landforge {

class CrossSectionItem;
class CrossSectionLhTableModel;

// The window of one cross section: its profile view and its point table,
// kept current with every change of the edited TIN, of the section, of the
// geodata polylines and of a running brush stroke. Escape does not close it.
class CrossSectionDialog : public QDialog {
    Q_OBJECT

public:
    // The table's numbers with five decimals.
    class StyledItemDelegate : public QStyledItemDelegate {
    public:
        explicit StyledItemDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
        QString displayText(const QVariant& value, const QLocale& locale) const override;
        // A cell's editor is filled separately from its painted text, so the number format has to
        // be applied here as well as in displayText.
        void setEditorData(QWidget* editor, const QModelIndex& index) const override;

    private:
        int m_decimals = 5;
    };

    CrossSectionDialog(CrossSectionItem* item, QWidget* parent);
    // Has to be defined where TableModel is complete, because m_model deletes it and this header
    // only forward-declares it.
    ~CrossSectionDialog() override;

    // These references are to the dialog's own vectors: a holder sees later updates and must not
    // keep them longer than the dialog lives.
    const std::vector<CrossSectionLhTableRow>& lhTable() const { return m_lhTable; }
    const std::vector<CrossSectionLhTableRow>& originalLhTable() const { return m_originalLhTable; }
    const std::vector<CrossSectionLhTableRow>& auxiliaryLhTable() const { return m_auxiliaryLhTable; }
    CrossSectionLhView* view() const { return m_view; }
    QTableView* tableView() const { return m_table; }

    void clearTableSelection();
    void selectTableRows(const CrossSectionRowIndices& rows);

signals:
    void selectionChanged(const CrossSectionRowIndices& rowIndices);

public slots:
    // QDialog calls reject() when Escape is pressed, so this override decides what that key does.
    void reject() override;

private slots:
    void updateGridWidthX(int value);
    void updateGridWidthY(int value);
    void updateGridWidth();
    void turnOnAutoUpdate(int state);
    void setShowGridX(int state);
    void setShowGridY(int state);
    void setShowBaseTin(int state);
    void setShowDetail(int state);
    void handleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void updateLhTable(const tin::core::Tin& partialTin);
    void updateLhTable();
    void updateOriginalLhTable();
    void updatePolylineIntersectionLs();
    void updateAuxiliaryLhTable(const tin::core::Tin* addedTin, const tin::core::Tin* removedTin);

protected:
    // QDialog's default close handling goes through reject(), which this class overrides, so
    // closing the window needs handling of its own.
    void closeEvent(QCloseEvent* event) override;

private:
    CrossSectionItem* m_item;
    std::vector<CrossSectionLhTableRow> m_lhTable;
    std::vector<CrossSectionLhTableRow> m_originalLhTable;
    std::vector<CrossSectionLhTableRow> m_auxiliaryLhTable;
    PolylineIntersectionLs m_polylineLs;
    class TableModel;
    // A QTableView takes ownership of neither a model nor a delegate set on it, hence the owning
    // pointers here.
    std::unique_ptr<TableModel> m_model;
    std::unique_ptr<StyledItemDelegate> m_delegate;

    CrossSectionLhView* m_view;
    QTableView* m_table;
    QSlider* m_sliderX;
    QSlider* m_sliderY;
    QLabel* m_valueX;
    QLabel* m_valueY;
    QCheckBox* m_showGridX;
    QCheckBox* m_showGridY;
    QCheckBox* m_auto;
    QCheckBox* m_showBase;
    QCheckBox* m_showSlope;
};

} // namespace landforge
