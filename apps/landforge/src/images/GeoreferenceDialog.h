#pragma once

// The georeference dialog: the image in its own view above the table of
// ground control points; Apply shows the fit at once, OK makes it one undo
// step, Cancel puts back the placement the image had when the dialog
// opened.

#include "images/GcpTable.h"

#include "gdalimg/GdalImageSetting.h"

#include <QDialog>
#include <QItemSelection>
#include <QStyledItemDelegate>

#include <memory>
#include <unordered_set>

class QDialogButtonBox;
class QPushButton;
class QTableView;

namespace landforge {

class BackgroundImageItem;
class GeoreferenceView;

class BackgroundImageItemGeoreferenceDialog : public QDialog {
    Q_OBJECT

public:
    // Shows the numbers of the table with 5 decimals.
    class StyledItemDelegate : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        void setEditorData(QWidget* editor, const QModelIndex& index) const override;
        QString displayText(const QVariant& value, const QLocale& locale) const override;

    private:
        int m_precision = 5;
    };

    BackgroundImageItemGeoreferenceDialog(BackgroundImageItem* item, QWidget* parent);
    ~BackgroundImageItemGeoreferenceDialog() override;

    // The fit of the enabled rows; false (setting untouched) without one.
    bool fittedSetting(gdalimg::GdalImageSetting* setting) const;
    // The placement the image had when the dialog opened.
    const gdalimg::GdalImageSetting& openingSetting() const { return m_openingSetting; }
    std::vector<GcpTableRow>* gcpTableRows() const;
    AddibleGcpTableModel* gcpTableModel() const { return m_model.get(); }
    GeoreferenceView* georeferenceView() const { return m_view; }
    QTableView* tableView() const;
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    QPushButton* hideButton() const { return m_hideButton; }
    void clearTableSelection();
    void selectTableRows(const std::unordered_set<std::size_t>& indices);

signals:
    void selectionChanged(const std::unordered_set<std::size_t>& rowIndices);

public slots:
    void reject() override;
    void apply();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void handleAccepted();
    void handleRejected();
    void handleHideButtonClicked();

private:
    void closeHandling();
    void updateHideButton();

    BackgroundImageItem* m_item;
    gdalimg::GdalImageSetting m_openingSetting;
    std::unique_ptr<AddibleGcpTableModel> m_model;
    GeoreferenceView* m_view;
    QTableView* m_table;
    QDialogButtonBox* m_buttonBox;
    QPushButton* m_hideButton;
    bool m_closing = false;
};

} // namespace landforge
