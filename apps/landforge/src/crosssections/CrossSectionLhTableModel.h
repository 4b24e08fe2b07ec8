#pragma once

#include "draw/OtherViewHelpers.h"

#include <QAbstractTableModel>

#include <vector>

namespace landforge {

// The current L-H table of a cross-section window: the enabled flag as a
// check box, then L and H (read only).
class CrossSectionLhTableModel : public QAbstractTableModel {
public:
    // The table stays the caller's and must outlive the model; null shows
    // no rows.
    explicit CrossSectionLhTableModel(std::vector<CrossSectionLhTableRow>* rows, QObject* parent = nullptr);
    ~CrossSectionLhTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0 takes the enabled flag; L and H stay as they are, and the
    // call still reports success.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Inside one model reset: the flag of every listed row that exists.
    void setPointsEnabled(const std::vector<int>& rows, bool enabled);

private:
    bool inside(const QModelIndex& index) const;

    std::vector<CrossSectionLhTableRow>* m_rows;
};

} // namespace landforge
