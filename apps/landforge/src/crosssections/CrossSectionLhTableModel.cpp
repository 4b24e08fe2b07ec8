/*
 * Shows a caller-owned vector of rows as a three-column Qt table and writes check box changes
 * straight back into it. Reads go to the vector on each call, with no copy kept, so changes made
 * to it elsewhere show up but emit no signal from here. One bounds check guards both reading and
 * writing of single cells.
 */
#include "crosssections/CrossSectionLhTableModel.h"

namespace landforge {

CrossSectionLhTableModel::CrossSectionLhTableModel(std::vector<CrossSectionLhTableRow>* rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{}

CrossSectionLhTableModel::~CrossSectionLhTableModel() = default;

bool CrossSectionLhTableModel::inside(const QModelIndex& index) const
{
    // The null test comes before size(), and it is what lets data() and setData() dereference
    // m_rows without a test of their own.
    return index.isValid() && m_rows && index.row() >= 0 && index.row() < static_cast<int>(m_rows->size()) &&
           index.column() >= 0 && index.column() < 3;
}

int CrossSectionLhTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rows ? 0 : static_cast<int>(m_rows->size());
}

int CrossSectionLhTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant CrossSectionLhTableModel::data(const QModelIndex& index, int role) const
{
    if (!inside(index)) {
        return QVariant();
    }
    const CrossSectionLhTableRow& row = (*m_rows)[static_cast<std::size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == 0) {
        return row.enabled ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() == 1) {
            return row.l;
        }
        if (index.column() == 2) {
            return row.h;
        }
    }
    // Columns 1 and 2 end here for the check state role; an invalid value keeps views from drawing
    // a check box there.
    return QVariant();
}

QVariant CrossSectionLhTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    switch (section) {
    case 0: return QString();
    case 1: return QStringLiteral("L");
    case 2: return QStringLiteral("H");
    default: return QVariant();
    }
}

Qt::ItemFlags CrossSectionLhTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    // The base flags do not include Qt::ItemIsEditable, so views open no editor in L and H.
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return index.column() == 0 ? base | Qt::ItemIsUserCheckable : base;
}

bool CrossSectionLhTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!inside(index) || (role != Qt::EditRole && role != Qt::CheckStateRole)) {
        return false;
    }
    // The role decides how a number is read: 1 is Qt::PartiallyChecked and clears the flag under
    // CheckStateRole, but under EditRole toBool() makes it true.
    if (index.column() == 0) {
        (*m_rows)[static_cast<std::size_t>(index.row())].enabled =
            role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
    }
    emit dataChanged(index, index);
    return true;
}

void CrossSectionLhTableModel::setPointsEnabled(const std::vector<int>& rows, bool enabled)
{
    // A reset makes attached views drop their selection and persistent indexes, even when no row
    // matches. With three rows, {0, 5, -1} changes row 0 only.
    beginResetModel();
    for (int r : rows) {
        if (m_rows && r >= 0 && r < static_cast<int>(m_rows->size())) {
            (*m_rows)[static_cast<std::size_t>(r)].enabled = enabled;
        }
    }
    endResetModel();
}

} // namespace landforge
