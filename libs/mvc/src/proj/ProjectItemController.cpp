/*
 * Puts edits of an item on its project's undo stack, wrapped in a ModifyCommand that runs them
 * under ErrorReport::guard. The stack owns the wrapper and the wrapper owns the command, so one
 * deletion frees both.
 */
#include "mvc/proj/ProjectItemController.h"

#include "common/exception/RuntimeException.h"
#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectFile.h"
#include "mvc/util/ErrorReport.h"

#include <QUndoStack>

namespace mvc {
namespace proj {

ProjectItemController::ProjectItemController(const ProjectItem* item) : QObject(nullptr), m_item(item) {}

ProjectItemController::~ProjectItemController() = default;

const ProjectItem* ProjectItemController::item() const { return m_item; }

void ProjectItemController::pushModifyCommand(QUndoCommand* command)
{
    Project* project = m_item ? m_item->project() : nullptr;
    QUndoStack* stack = project ? project->undoStack() : nullptr;
    if (!stack) {
        // The caller gave up the command with the call, so it is freed here before the exception
        // leaves.
        delete command;
        throw common::exception::RuntimeException("The item belongs to no open project.");
    }
    // push() runs redo() at once; if that fails, the wrapper is obsolete and the stack drops it.
    stack->push(new ModifyCommand(command, project->mainfile()));
}

ProjectItemController::ModifyCommand::ModifyCommand(QUndoCommand* command, ProjectFile* /*mainfile*/)
    : QUndoCommand(command ? command->text() : QString()), m_command(command)
{}

ProjectItemController::ModifyCommand::~ModifyCommand() { delete m_command; }

void ProjectItemController::ModifyCommand::redo()
{
    const bool ok = util::ErrorReport::guard(nullptr, [this] { m_command->redo(); });
    if (!ok) {
        setObsolete(true);
    }
}

void ProjectItemController::ModifyCommand::undo()
{
    const bool ok = util::ErrorReport::guard(nullptr, [this] { m_command->undo(); });
    if (!ok) {
        setObsolete(true);
    }
}

int ProjectItemController::ModifyCommand::id() const { return m_command->id(); }

bool ProjectItemController::ModifyCommand::mergeWith(const QUndoCommand* other)
{
    auto o = dynamic_cast<const ModifyCommand*>(other);
    if (!o) {
        return false;
    }
    // Hands over the inner command of the other wrapper, since the inner one would not recognise a
    // ModifyCommand as its own kind.
    return m_command->mergeWith(o->m_command);
}

} // namespace proj
} // namespace mvc
