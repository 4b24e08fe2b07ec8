#pragma once

#include <QDialog>

class ModifyCommandWidget;
class QDialogButtonBox;
class QUndoCommand;
class QVBoxLayout;

// A dialog around a ModifyCommandWidget with OK, Cancel and Apply. Apply
// pushes the widget's command with the apply flag, OK pushes it without, and
// Cancel after Apply takes the applied change back.
class ModifyCommandDialog : public QDialog {
    Q_OBJECT

public:
    explicit ModifyCommandDialog(QWidget* parent = nullptr);
    ~ModifyCommandDialog() override;

    ModifyCommandWidget* widget() const;
    // Places the widget above the buttons; the dialog owns it.
    void setWidget(ModifyCommandWidget* widget);

public slots:
    void accept() override;
    void reject() override;
    void apply();

protected:
    // Executes the command and keeps it for undo (the dialog gives up ownership).
    virtual void pushCommand(QUndoCommand* command) = 0;
    // Takes back the change of the commands pushed with the apply flag.
    virtual void cancelAppliedCommand() = 0;

private:
    ModifyCommandWidget* m_widget = nullptr;
    QVBoxLayout* m_layout;
    QDialogButtonBox* m_buttons;
    bool m_applied = false;
};
