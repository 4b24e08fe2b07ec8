#pragma once

#include <QWidget>

class QUndoCommand;

// A widget that edits a setting and turns the edit into an undo command.
class ModifyCommandWidget : public QWidget {
public:
    explicit ModifyCommandWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    ~ModifyCommandWidget() override {}

    // A new command that sets the edited values; apply is true for the Apply
    // button (further commands of the same dialog may merge into it).
    virtual QUndoCommand* createModifyCommand(bool apply = false) = 0;
};
