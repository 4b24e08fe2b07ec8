#pragma once

#include "GuimiscExport.h"

#include <QTableView>

namespace guimisc {

// A table view whose multi-cell operations reach the model: copy of the
// selected cells as tab-separated text, paste from such text at the current
// cell, clearing of the selected cells, and row insertion and removal
// through the model's insertRows and removeRows.
class GUIMISC_EXPORT MultiCellOperableTableView : public QTableView {
    Q_OBJECT

public:
    explicit MultiCellOperableTableView(QWidget* parent = nullptr);
    ~MultiCellOperableTableView() override;

    QString selectedText() const;
    // Pastes into existing cells only; returns the number of cells set.
    int pasteText(const QString& text);

public slots:
    void copySelection();
    void paste();
    void clearSelectedCells();
    void insertRowBefore();
    void insertRowAfter();
    void removeSelectedRows();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

} // namespace guimisc
