#pragma once

#include "mvc/proj/ProjectFile.h"

#include <QObject>
#include <QUndoCommand>

namespace mvc {
namespace proj {

class ProjectItem;

// Base of the controllers of project items; pushes commands so that the
// project's modified flag follows redo and undo.
class ProjectItemController : public QObject {
    Q_OBJECT

public:
    explicit ProjectItemController(const ProjectItem* item);
    ~ProjectItemController() override;

    // A command of the project's undo stack: the stack's clean index tells
    // whether the state it leads to is the saved one (ProjectFile). An
    // exception of the wrapped command is reported and the command dropped
    // from the stack.
    class ModifyCommand : public QUndoCommand {
    public:
        ModifyCommand(QUndoCommand* command, ProjectFile* mainfile);
        ~ModifyCommand() override;
        void undo() override;
        void redo() override;
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;

        QUndoCommand* command() const { return m_command; }

    private:
        QUndoCommand* m_command;
    };

protected:
    const ProjectItem* item() const;
    void pushModifyCommand(QUndoCommand* command);

private:
    const ProjectItem* m_item;
};

} // namespace proj
} // namespace mvc
