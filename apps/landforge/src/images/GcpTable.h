#pragma once

// Ground control points of the georeference dialog: the row record, the
// table models and the least-squares similarity fit of a placement.

#include "gdalimg/GdalImageSetting.h"

#include <QAbstractTableModel>

#include <vector>

namespace landforge {

// One ground control point: the source in the georeference view's
// coordinates (x = pixel column, y = minus pixel row) and the destination on
// the project's plane.
struct GcpTableRow {
    bool enabled = true;
    double srcX = 0;
    double srcY = 0;
    double dstX = 0;
    double dstY = 0;
};

// The placement that maps the enabled rows' sources onto their destinations
// by one uniform scale, one rotation and one shift, in the least-squares
// sense. Returns false, leaving setting untouched, when there is no fit:
// fewer than two enabled rows, coinciding sources, or a result that cannot
// place an image (not finite, scale below the smallest scale).
bool fitGcpSetting(const std::vector<GcpTableRow>& rows, gdalimg::GdalImageSetting* setting);

// The rows as a table: column 0 the enabled check box, 1..4 srcX, srcY, dstX,
// dstY. The vector lives at a fixed address for the model's life.
class GcpTableModel : public QAbstractTableModel {
public:
    GcpTableModel();
    ~GcpTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    std::vector<GcpTableRow>& rows() { return *m_rows; }
    const std::vector<GcpTableRow>& rows() const { return *m_rows; }
    void addRow(const GcpTableRow& row);
    void setSources(const std::vector<std::size_t>& indices, const std::vector<QPointF>& points);
    void setDestinations(const std::vector<std::size_t>& indices, const std::vector<QPointF>& points);

protected:
    // Sets the column of the row from the value: the check state for column
    // 0, a number for the others (0 for text that is no finite number).
    static void assign(GcpTableRow* row, int column, const QVariant& value);
    bool acceptsEdit(const QModelIndex& index, int role) const;

private:
    std::vector<GcpTableRow>* m_rows;
};

// The table with one more, empty row: editing a coordinate there adds a row.
class AddibleGcpTableModel : public GcpTableModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};

} // namespace landforge
