/*
 * Fits an image placement to pairs of source and destination points, and holds those pairs as rows
 * behind two Qt table models. The base model owns the row vector and checks indices against its
 * size; the addible model reports one row more and turns an edit there into a real row through
 * addRow. Views hear of added and removed rows through the begin and end calls, and of coordinates
 * set in bulk through a full reset. The fit reads only the row vector, so it needs no model.
 */
#include "images/GcpTable.h"

#include <cmath>

namespace landforge {

// Solves dstX = a*x + b*y + px and dstY = a*y - b*x + py over the enabled rows in closed form,
// where a = scale*cos(angle) and b = -scale*sin(angle). Sources (0,0) and (1,0) with destinations
// (10,10) and (10,12) give a = 0 and b = -2, so scale 2, angle 90 and position (10,10).
bool fitGcpSetting(const std::vector<GcpTableRow>& rows, gdalimg::GdalImageSetting* setting)
{
    const double pi = 3.14159265358979323846;
    double n = 0, mx = 0, my = 0;
    for (const GcpTableRow& r : rows) {
        if (r.enabled) {
            n += 1;
            mx += r.dstX;
            my += r.dstY;
        }
    }
    if (n < 2) {
        return false;
    }
    // Destinations are taken relative to their mean, which loses fewer digits when project
    // coordinates are large; position adds the mean back.
    mx /= n;
    my /= n;
    double sx = 0, sy = 0, su = 0, sv = 0, sq = 0, sa = 0, sb = 0;
    for (const GcpTableRow& r : rows) {
        if (!r.enabled) {
            continue;
        }
        const double x = r.srcX, y = r.srcY;
        const double u = r.dstX - mx, v = r.dstY - my;
        sx += x;
        sy += y;
        su += u;
        sv += v;
        sq += x * x + y * y;
        sa += v * y + u * x;
        sb += u * y - v * x;
    }
    const double d = sy * sy + sx * sx - n * sq;
    // d is minus n times the spread of the sources about their mean, so it reaches 0 when they
    // coincide and neither scale nor angle can be told.
    if (d == 0 || !std::isfinite(d)) {
        return false;
    }
    const double a = (sv * sy + su * sx - n * sa) / d;
    const double b = (su * sy - sv * sx - n * sb) / d;
    const double scale = std::hypot(a, b);
    const QPointF position((su - a * sx - b * sy) / n + mx, (sv - a * sy + b * sx) / n + my);
    double theta;
    // atan covers only -90 to 90 degrees, so a negative a adds half a turn: a = -1, b = 0 gives
    // 180. The angle therefore lies between -90 and 270 and is stored that way.
    if (a > 0) {
        theta = std::atan(-b / a);
    } else if (a < 0) {
        theta = std::atan(-b / a) + pi;
    } else {
        theta = b < 0 ? pi / 2 : -pi / 2;
    }
    const double angle = theta * 180 / pi;
    if (!std::isfinite(scale) || scale < gdalimg::GdalImageSetting::scaleMin || !std::isfinite(angle) ||
        !std::isfinite(position.x()) || !std::isfinite(position.y())) {
        return false;
    }
    gdalimg::GdalImageSetting fitted;
    fitted.angle = angle;
    fitted.position = position;
    fitted.scale = scale;
    *setting = fitted;
    return true;
}

GcpTableModel::GcpTableModel() : m_rows(new std::vector<GcpTableRow>) {}

GcpTableModel::~GcpTableModel() { delete m_rows; }

int GcpTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows->size());
}

int GcpTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant GcpTableModel::data(const QModelIndex& index, int role) const
{
    // Compares with the vector and not with rowCount(), which is virtual and one higher in the
    // addible model; that last row reads as blank.
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_rows->size()) {
        return QVariant();
    }
    const GcpTableRow& r = (*m_rows)[index.row()];
    if (index.column() == 0) {
        return role == Qt::CheckStateRole ? QVariant(r.enabled ? Qt::Checked : Qt::Unchecked) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QVariant();
    }
    switch (index.column()) {
    case 1: return r.srcX;
    case 2: return r.srcY;
    case 3: return r.dstX;
    case 4: return r.dstY;
    default: return QVariant();
    }
}

void GcpTableModel::assign(GcpTableRow* row, int column, const QVariant& value)
{
    if (column == 0) {
        // The check state arrives as a number: Qt::Checked (2) becomes true, Qt::Unchecked (0)
        // false.
        row->enabled = value.toBool();
        return;
    }
    double v = value.toDouble();
    // An infinity or NaN in one row would spoil the sums of the whole fit.
    if (!std::isfinite(v)) {
        v = 0;
    }
    switch (column) {
    case 1: row->srcX = v; break;
    case 2: row->srcY = v; break;
    case 3: row->dstX = v; break;
    case 4: row->dstY = v; break;
    default: break;
    }
}

// Leaves the row number unchecked, because the addible model also takes edits just past the last
// real row; the setData methods look at the row themselves.
bool GcpTableModel::acceptsEdit(const QModelIndex& index, int role) const
{
    return index.isValid() && (role == Qt::EditRole || role == Qt::CheckStateRole) && index.column() >= 0 &&
           index.column() < 5;
}

bool GcpTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!acceptsEdit(index, role) || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_rows->size()) {
        return false;
    }
    assign(&(*m_rows)[index.row()], index.column(), value);
    emit dataChanged(index, index);
    return true;
}

QVariant GcpTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    static const char* names[] = {"", "srcX", "srcY", "dstX", "dstY"};
    if (section < 1 || section > 4) {
        return QVariant();
    }
    return QString::fromLatin1(names[section]);
}

bool GcpTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to the size is allowed and appends.
    if (row < 0 || count < 1 || static_cast<std::size_t>(row) > m_rows->size()) {
        return false;
    }
    beginInsertRows(parent, row, row + count - 1);
    m_rows->insert(m_rows->begin() + row, static_cast<std::size_t>(count), GcpTableRow());
    endInsertRows();
    return true;
}

bool GcpTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (row < 0 || count < 1 || static_cast<std::size_t>(row + count) > m_rows->size()) {
        return false;
    }
    // Qt wants the last removed row here, while erase wants the one after it: 2 rows from row 3
    // are announced as 3 to 4 and erased up to 5.
    beginRemoveRows(parent, row, row + count - 1);
    m_rows->erase(m_rows->begin() + row, m_rows->begin() + row + count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags GcpTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    return index.column() == 0 ? (f | Qt::ItemIsUserCheckable) : (f | Qt::ItemIsEditable);
}

// The new row takes the old end. In the addible table the blank row moves down: with 3 rows, the
// new one becomes row 3 and the blank one row 4.
void GcpTableModel::addRow(const GcpTableRow& row)
{
    const int at = static_cast<int>(m_rows->size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows->push_back(row);
    endInsertRows();
}

// indices[i] receives points[i], and surplus entries of the longer list are ignored. The reset
// makes an attached table view drop its selection without a selectionChanged signal, so whoever
// needs the selection must set it again.
void GcpTableModel::setSources(const std::vector<std::size_t>& indices, const std::vector<QPointF>& points)
{
    beginResetModel();
    for (std::size_t i = 0; i < indices.size() && i < points.size(); ++i) {
        GcpTableRow& r = m_rows->at(indices[i]);
        r.srcX = points[i].x();
        r.srcY = points[i].y();
    }
    endResetModel();
}

void GcpTableModel::setDestinations(const std::vector<std::size_t>& indices, const std::vector<QPointF>& points)
{
    beginResetModel();
    for (std::size_t i = 0; i < indices.size() && i < points.size(); ++i) {
        GcpTableRow& r = m_rows->at(indices[i]);
        r.dstX = points[i].x();
        r.dstY = points[i].y();
    }
    endResetModel();
}

int AddibleGcpTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows().size()) + 1;
}

QVariant AddibleGcpTableModel::data(const QModelIndex& index, int role) const
{
    return GcpTableModel::data(index, role);
}

bool AddibleGcpTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!acceptsEdit(index, role)) {
        return false;
    }
    // A row number equal to the count of real rows is the blank row; the edited column is filled
    // and the others keep their defaults.
    if (static_cast<std::size_t>(index.row()) != rows().size()) {
        return GcpTableModel::setData(index, value, role);
    }
    GcpTableRow row;
    assign(&row, index.column(), value);
    addRow(row);
    return true;
}

} // namespace landforge
