/*
 * Lets several table cells be copied, pasted, cleared and restructured at once through the
 * keyboard and a context menu. Key presses and menu entries lead to the same methods, which work
 * on the selection or on the current cell and hand their changes to the model. Cells travel
 * through the clipboard as plain text, with tabs between columns and newlines between rows, which
 * is the form selectedText() writes and pasteText() reads. Without a model nothing is edited and
 * no menu opens.
 */
#include "guimisc/MultiCellOperableTableView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <set>

namespace guimisc {

MultiCellOperableTableView::MultiCellOperableTableView(QWidget* parent) : QTableView(parent)
{
    // Extended selection allows gaps made with Ctrl, which is why selectedText() cannot take the
    // selection for a full rectangle.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

MultiCellOperableTableView::~MultiCellOperableTableView() {}

// Walks the bounding rectangle of the selection and writes an empty field for a cell in it that is
// not selected, so that columns stay aligned. With "a" at row 1, column 1 and "b" at row 2, column
// 3, the lines are "a\t\t" and "\t\tb".
QString MultiCellOperableTableView::selectedText() const
{
    if (model() == nullptr || selectionModel() == nullptr) {
        return QString();
    }
    QModelIndexList indices = selectionModel()->selectedIndexes();
    if (indices.isEmpty()) {
        return QString();
    }

    int minRow = indices.front().row(), maxRow = minRow;
    int minCol = indices.front().column(), maxCol = minCol;
    for (const auto& i : indices) {
        minRow = std::min(minRow, i.row());
        maxRow = std::max(maxRow, i.row());
        minCol = std::min(minCol, i.column());
        maxCol = std::max(maxCol, i.column());
    }
    // A set answers the membership test quickly for each cell of the rectangle, which may hold far
    // more cells than the selection.
    std::set<std::pair<int, int>> selected;
    for (const auto& i : indices) {
        selected.insert({i.row(), i.column()});
    }
    QStringList lines;
    for (int r = minRow; r <= maxRow; ++r) {
        QStringList fields;
        for (int c = minCol; c <= maxCol; ++c) {
            if (selected.count({r, c}) == 0) {
                fields.push_back(QString());
                continue;
            }
            fields.push_back(model()->data(model()->index(r, c, rootIndex()), Qt::DisplayRole).toString());
        }
        lines.push_back(fields.join('\t'));
    }
    return lines.join('\n');
}

// Writes the fields to the right of and below the current cell, or from the top left cell if there
// is none. The table does not grow: fields beyond the last row or column are dropped. The result
// counts the cells the model accepted.
int MultiCellOperableTableView::pasteText(const QString& text)
{
    if (model() == nullptr) {
        return 0;
    }
    QModelIndex start = currentIndex();
    int row0 = start.isValid() ? start.row() : 0;
    int col0 = start.isValid() ? start.column() : 0;

    QString t = text;
    t.replace("\r\n", "\n");
    // One closing newline ends the last row and does not start another: "a\tb\n" is one row, while
    // "a\n\n" still has an empty second row.
    if (t.endsWith('\n')) {
        t.chop(1);
    }
    QStringList lines = t.split('\n');

    int count = 0;
    int rows = model()->rowCount(rootIndex());
    int cols = model()->columnCount(rootIndex());
    for (int i = 0; i < lines.size(); ++i) {
        int r = row0 + i;
        if (r >= rows) {
            break;
        }
        QStringList fields = lines.at(i).split('\t');
        for (int j = 0; j < fields.size(); ++j) {
            int c = col0 + j;
            if (c >= cols) {
                break;
            }
            QModelIndex idx = model()->index(r, c, rootIndex());
            // A read-only cell uses up its field, so the fields after it still land in their own
            // columns.
            if (!(model()->flags(idx) & Qt::ItemIsEditable)) {
                continue;
            }
            if (model()->setData(idx, fields.at(j), Qt::EditRole)) {
                ++count;
            }
        }
    }
    return count;
}

void MultiCellOperableTableView::copySelection() { QApplication::clipboard()->setText(selectedText()); }

void MultiCellOperableTableView::paste() { pasteText(QApplication::clipboard()->text()); }

void MultiCellOperableTableView::clearSelectedCells()
{
    if (model() == nullptr || selectionModel() == nullptr) {
        return;
    }
    // selectedIndexes() returns a list of its own, so the loop is not disturbed if the model's
    // reaction changes the selection.
    for (const auto& idx : selectionModel()->selectedIndexes()) {
        if (!(model()->flags(idx) & Qt::ItemIsEditable)) {
            continue;
        }
        model()->setData(idx, QString(), Qt::EditRole);
    }
}

void MultiCellOperableTableView::insertRowBefore()
{
    if (model() == nullptr) {
        return;
    }
    QModelIndex cur = currentIndex();
    int row = cur.isValid() ? cur.row() : 0;
    model()->insertRows(row, 1, rootIndex());
}

void MultiCellOperableTableView::insertRowAfter()
{
    if (model() == nullptr) {
        return;
    }
    QModelIndex cur = currentIndex();
    // Without a current cell the row goes to the end, whereas insertRowBefore() then puts it at
    // the top.
    int row = cur.isValid() ? cur.row() + 1 : model()->rowCount(rootIndex());
    model()->insertRows(row, 1, rootIndex());
}

void MultiCellOperableTableView::removeSelectedRows()
{
    if (model() == nullptr || selectionModel() == nullptr) {
        return;
    }
    // The set keeps one entry per row however many of its cells are selected. Cells in rows 2, 2
    // and 5 give {2, 5}, and row 5 is removed before row 2.
    std::set<int> rows;
    for (const auto& idx : selectionModel()->selectedIndexes()) {
        rows.insert(idx.row());
    }
    // from the bottom, so that the row numbers stay right
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        model()->removeRows(*it, 1, rootIndex());
    }
}

void MultiCellOperableTableView::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    // While a cell editor is open, these keys are left to the base class instead of emptying the
    // selected cells.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && state() != QAbstractItemView::EditingState) {
        clearSelectedCells();
        return;
    }
    QTableView::keyPressEvent(e);
}

void MultiCellOperableTableView::contextMenuEvent(QContextMenuEvent* e)
{
    if (model() == nullptr) {
        return;
    }
    // exec() blocks until the menu closes, so the menu can live on the stack. The slots are looked
    // up by name at run time, so renaming one means changing its string here too.
    QMenu menu(this);
    menu.addAction(tr("&Copy"), this, SLOT(copySelection()));
    menu.addAction(tr("&Paste"), this, SLOT(paste()));
    menu.addAction(tr("C&lear"), this, SLOT(clearSelectedCells()));
    menu.addSeparator();
    menu.addAction(tr("Insert Row &Before"), this, SLOT(insertRowBefore()));
    menu.addAction(tr("Insert Row &After"), this, SLOT(insertRowAfter()));
    menu.addAction(tr("&Delete Rows"), this, SLOT(removeSelectedRows()));
    menu.exec(e->globalPos());
}

} // namespace guimisc
