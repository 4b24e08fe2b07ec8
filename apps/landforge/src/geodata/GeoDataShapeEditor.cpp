/*
 * Turns mouse input on a polygon or polyline into undoable commands, driven by one mode. Hovering
 * finds the vertex or edge under the pointer and sets the mode, a press acts on it, and moves with
 * the button down push further commands that merge into the press. Each command is wrapped so that
 * the cursor follows the mode after redo and undo, then given to the controller's push callback.
 * Commands that define a shape also set the mode, so undo can lead back into an unfinished
 * definition. setActions() has to be called before anything that refreshes the actions.
 */
#include "geodata/GeoDataShapeEditor.h"

#include "guimisc/MouseSupport.h"
#include "guimisc/QUndoCommandSupport.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/View.h"
#include "mvc/proj/ProjectItemController.h"
#include "tin/core/PlaneGeometry.h"
#include "tin/core/Polygon.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QUndoStack>

namespace landforge {

namespace {

// The same text must give the same id each time, as finishDefinition() computes it again to
// compare.
int commandId(const char* text) { return guimisc::QUndoCommandSupport::generateCommandId(QString::fromLatin1(text)); }

} // namespace

// Hot spot 0, 0 is the top left corner of the pixmap; negative values make QCursor use its centre.
GeoDataShapeEditor::GeoDataShapeEditor(mvc::core::ModelItemController* controller, const GeoDataShapeKind& kind,
                                       std::function<tin::core::PlaneShape*()> shape,
                                       std::function<void(QUndoCommand*)> push, std::function<void()> changed)
    : m_controller(controller), m_kind(kind), m_shape(std::move(shape)), m_push(std::move(push)),
      m_changed(std::move(changed)), m_addCursor(QPixmap(QStringLiteral(":images/cursorAdd.png")), 0, 0),
      m_removeCursor(QPixmap(QStringLiteral(":images/cursorRemove.png")), 0, 0),
      m_moveCursor(QPixmap(QStringLiteral(":images/cursorOpenHandPoint.png")), -1, -1)
{}

void GeoDataShapeEditor::notifyChanged() const
{
    if (m_changed) {
        m_changed();
    }
}

void GeoDataShapeEditor::setActions(QAction* value, QAction* addVertex, QAction* removeVertex, QAction* editCoordinates)
{
    m_valueAction = value;
    m_addAction = addVertex;
    m_removeAction = removeVertex;
    m_coordinatesAction = editCoordinates;
}

void GeoDataShapeEditor::refreshActions()
{
    const bool defining = m_mode == WaitingForFirstPoint || m_mode == Defining;
    // The value action is null for polylines, hence the check in the loop. The add and remove
    // actions are used below without one.
    for (QAction* a : {m_valueAction, m_addAction, m_coordinatesAction}) {
        if (a) {
            a->setEnabled(!defining);
        }
    }
    // Removal needs a vertex to spare: with a minimum of 3 it is off at three points and on at
    // four.
    m_removeAction->setEnabled(!defining && shape()->pointsCount() > m_kind.minimumVertexCount);
    m_addAction->setChecked(m_mode == AddVertexOverEdge || m_mode == AddVertexElsewhere);
    m_removeAction->setChecked(m_mode == RemoveVertexOverVertex || m_mode == RemoveVertexElsewhere);
}

void GeoDataShapeEditor::applyCursor(mvc::core::View* view) const
{
    if (!view) {
        return;
    }
    switch (m_mode) {
    case EdgePressed:
    case MovingVertex:
    case MovingNewVertex: view->setCursor(Qt::ClosedHandCursor); break;
    case OverEdge: view->setCursor(Qt::OpenHandCursor); break;
    case OverVertex: view->setCursor(m_moveCursor); break;
    case AddVertexOverEdge: view->setCursor(m_addCursor); break;
    case RemoveVertexOverVertex: view->setCursor(m_removeCursor); break;
    // Covers the idle and defining modes, and the add and remove modes while the pointer is over
    // nothing they can act on.
    default: view->setCursor(Qt::ArrowCursor); break;
    }
}

void GeoDataShapeEditor::addPointMode(bool on)
{
    // Starts as "elsewhere", because no edge has been looked up yet; the next mouse move does
    // that. The refresh also unchecks the remove action, since one mode replaces the other.
    m_mode = on ? AddVertexElsewhere : Idle;
    refreshActions();
}

void GeoDataShapeEditor::removePointMode(bool on)
{
    m_mode = on ? RemoveVertexElsewhere : Idle;
    refreshActions();
}

void GeoDataShapeEditor::informSelection(mvc::core::View* view)
{
    // Selecting an empty shape is what starts its definition.
    m_mode = shape()->empty() ? WaitingForFirstPoint : Idle;
    applyCursor(view);
}

void GeoDataShapeEditor::informDeselection(mvc::core::View* view)
{
    if (view) {
        view->unsetCursor();
    }
}

tin::core::Point2D GeoDataShapeEditor::worldPoint(const QPoint& pos, mvc::core::View* view)
{
    const QPointF w = view->rconv(pos);
    return tin::core::Point2D(w.x(), w.y(), -1);
}

double GeoDataShapeEditor::tolerance(mvc::core::View* view)
{
    // The radius is scaled by the view's pixel size to compare with world distances: a pixel of
    // 0.5 and a radius of 4 give 2.
    return view->pixel() * guimisc::MouseSupport::nearRadius();
}

// The first vertex in range wins, even if a later one is closer. On a miss m_selectedVertex keeps
// its old index, so callers must go by the result.
bool GeoDataShapeEditor::findVertexNear(const QPointF& world, double tol)
{
    const Points& points = shape()->points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (guimisc::MouseSupport::isNear(world, QPointF(points[i].x(), points[i].y()), tol)) {
            m_selectedVertex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool GeoDataShapeEditor::findEdgeNear(const QPointF& world, double tol)
{
    const Points& points = shape()->points();
    const int n = static_cast<int>(points.size());
    // A ring has one edge more than an open line of the same points. For an empty line this is -1
    // and the loop does not run.
    const int edges = m_kind.closed ? n : n - 1;
    const tin::core::Point2D c(world.x(), world.y());
    for (int i = 0; i < edges; ++i) {
        const tin::core::Point2D& a = points[i];
        const tin::core::Point2D& b = points[(i + 1) % n];
        int where = 0;
        const tin::core::Point2D f = tin::core::nearestPoint(a, b, c, &where);
        if (where != 3) {
            continue;
        }
        const double dx = c.x() - f.x();
        const double dy = c.y() - f.y();
        // Squares are compared, which spares the square root.
        if (dx * dx + dy * dy <= tol * tol) {
            // The index kept is that of the edge's end point, where a new vertex is to be
            // inserted. With four points the edges of an open line give 1 to 3; the closing edge
            // of a ring, from 3 to 0, gives 0.
            m_selectedEdge = m_kind.closed ? (i + 1) % n : i + 1;
            return true;
        }
    }
    return false;
}

// The defining modes stay as they are, and the add and remove modes switch only within their own
// pair. Other modes, including a drag, are replaced by what lies under the pointer.
void GeoDataShapeEditor::trackHover(const QPoint& pos, mvc::core::View* view)
{
    const QPointF c = view->rconv(pos);
    const double t = tolerance(view);
    switch (m_mode) {
    case WaitingForFirstPoint:
    case Defining: return;
    case AddVertexOverEdge:
    case AddVertexElsewhere: m_mode = findEdgeNear(c, t) ? AddVertexOverEdge : AddVertexElsewhere; return;
    case RemoveVertexOverVertex:
    case RemoveVertexElsewhere: m_mode = findVertexNear(c, t) ? RemoveVertexOverVertex : RemoveVertexElsewhere; return;
    default:
        // Vertices go first: an end point also lies on its edges, so testing edges first would
        // hide it.
        if (findVertexNear(c, t)) {
            m_mode = OverVertex;
        } else if (findEdgeNear(c, t)) {
            m_mode = OverEdge;
        } else {
            m_mode = Idle;
        }
    }
}

bool GeoDataShapeEditor::selectedVertexValid() const
{
    return m_selectedVertex >= 0 && m_selectedVertex < shape()->pointsCount();
}

bool GeoDataShapeEditor::selectedEdgeValid() const
{
    const int n = shape()->pointsCount();
    const int edges = m_kind.closed ? n : n - 1;
    if (edges < 1) {
        return false;
    }
    // The ranges match what findEdgeNear() stores: with four points 0 to 3 for a ring, 1 to 3 for
    // an open line.
    return m_kind.closed ? (m_selectedEdge >= 0 && m_selectedEdge < n) : (m_selectedEdge >= 1 && m_selectedEdge < n);
}

void GeoDataShapeEditor::pushWrapped(QUndoCommand* command, mvc::core::View* view)
{
    m_push(new UpdateMouseCursorCommand(command, view, this));
}

// Only reports that the definition is to end; neither this nor the double click test changes
// anything.
bool GeoDataShapeEditor::keyPressEvent(QKeyEvent* event)
{
    return m_mode == Defining && guimisc::KeyboardSupport::isEnterKey(event->key());
}

bool GeoDataShapeEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    return m_mode == Defining && event->button() == Qt::LeftButton;
}

void GeoDataShapeEditor::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    const tin::core::Point2D p = worldPoint(event->pos(), view);
    switch (m_mode) {
    case WaitingForFirstPoint:
    case EdgePressed: return;
    case Defining:
        // While there are two points, the second still belongs to the start command, so the move
        // must merge into that one. Press at A gives A A, a move to B gives A B, the next press A
        // B B; from then on moves go to the add command.
        if (shape()->pointsCount() == 2) {
            pushWrapped(new DefineStartCommand(false, p, this), view);
        } else {
            pushWrapped(new DefineAddPointCommand(false, p, this), view);
        }
        return;
    case MovingVertex:
        if (selectedVertexValid()) {
            // Merges into the command of the press, so a whole drag is one undo step.
            pushWrapped(new MovePointCommand(false, p, m_selectedVertex, this), view);
        }
        return;
    case MovingNewVertex:
        if (m_selectedEdge >= 0 && m_selectedEdge < shape()->pointsCount()) {
            pushWrapped(new InsertPointCommand(false, p, m_selectedEdge, this), view);
        }
        return;
    default: trackHover(event->pos(), view); applyCursor(view);
    }
}

void GeoDataShapeEditor::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const tin::core::Point2D p = worldPoint(event->pos(), view);
    // A vertex or edge found before an undo or redo changed the shape may
    // be gone: look again where the press is.
    const bool stale = ((m_mode == OverVertex || m_mode == RemoveVertexOverVertex) && !selectedVertexValid()) ||
                       ((m_mode == OverEdge || m_mode == AddVertexOverEdge) && !selectedEdgeValid());
    if (stale) {
        trackHover(event->pos(), view);
        applyCursor(view);
    }
    switch (m_mode) {
    case WaitingForFirstPoint: pushWrapped(new DefineStartCommand(true, p, this), view); return;
    case Defining: pushWrapped(new DefineAddPointCommand(true, p, this), view); return;
    // Pressing an edge changes nothing in the shape. Moves are then ignored until the release.
    case OverEdge: m_mode = EdgePressed; return;
    case OverVertex:
        // The mode is set before the push, because the push runs redo, which picks the cursor from
        // the mode.
        m_mode = MovingVertex;
        pushWrapped(new MovePointCommand(true, p, m_selectedVertex, this), view);
        return;
    case AddVertexOverEdge:
        m_mode = MovingNewVertex;
        pushWrapped(new InsertPointCommand(true, p, m_selectedEdge, this), view);
        return;
    case RemoveVertexOverVertex:
        // One removal ends the mode; the action's check mark follows on the release.
        m_mode = Idle;
        pushWrapped(new DeletePointCommand(m_selectedVertex, this), view);
        return;
    default: return;
    }
}

void GeoDataShapeEditor::mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Ends a drag by replacing its mode with the hover state. The actions are refreshed because a
    // vertex may have been added or removed.
    trackHover(event->pos(), view);
    applyCursor(view);
    refreshActions();
}

// Peels off the wrappers in whatever order they are nested. A command that is neither a wrapper
// nor one of the editor's gives null.
const GeoDataShapeEditor::Command* GeoDataShapeEditor::innerCommand(const QUndoCommand* command)
{
    while (command) {
        if (auto c = dynamic_cast<const Command*>(command)) {
            return c;
        }
        if (auto m = dynamic_cast<const mvc::proj::ProjectItemController::ModifyCommand*>(command)) {
            command = m->command();
        } else if (auto v = dynamic_cast<const mvc::core::ModelItemController::UpdateViewCommand*>(command)) {
            command = v->command();
        } else if (auto u = dynamic_cast<const UpdateMouseCursorCommand*>(command)) {
            command = u->command();
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

// The last point is only the one following the pointer, so its command is undone before the end
// command is pushed. A double click at C first adds a point by its press, A B C C, and the undo
// leaves A B C. The push then drops the undone command from the stack.
void GeoDataShapeEditor::finishDefinition(QUndoCommand* endCommand, mvc::core::View* view, QUndoStack* stack)
{
    if (stack && stack->index() > 0) {
        const QUndoCommand* top = stack->command(stack->index() - 1);
        const Command* inner = innerCommand(top);
        const int id = top->id();
        // The ids are shared by all shapes of a kind, so the editor is compared too; otherwise a
        // step of another shape could be undone.
        if (inner && inner->editor() == this &&
            (id == commandId(m_kind.defineStartId) || id == commandId(m_kind.defineAddPointId))) {
            stack->undo();
        }
    }
    pushWrapped(endCommand, view);
    refreshActions();
}

// Commands

GeoDataShapeEditor::Command::Command(const QString& text, GeoDataShapeEditor* editor)
    : QUndoCommand(text), m_editor(editor), m_controller(editor->controller())
{}

void GeoDataShapeEditor::Command::redo()
{
    // The editor is a member of its controller and goes with it, so m_editor must not be touched
    // once the controller is gone.
    if (!m_controller) {
        return;
    }
    doRedo();
    // Announced after the change, so that listeners read the new points.
    m_editor->notifyChanged();
}

void GeoDataShapeEditor::Command::undo()
{
    if (!m_controller) {
        return;
    }
    doUndo();
    m_editor->notifyChanged();
}

bool GeoDataShapeEditor::Command::sameShape(const QUndoCommand* other) const
{
    auto o = dynamic_cast<const Command*>(other);
    // Each controller has its own editor, so the same editor means the same shape.
    return o && o->m_editor == m_editor;
}

GeoDataShapeEditor::DefineStartCommand::DefineStartCommand(bool press, const tin::core::Point2D& p,
                                                           GeoDataShapeEditor* editor)
    : Command(editor->kind().defineStartText, editor), m_press(press)
{
    if (press) {
        // The point is entered twice: the first copy stays, the second follows the mouse.
        m_points = {p, p};
    } else {
        m_points = editor->shape()->points();
        if (m_points.empty()) {
            m_points.push_back(p);
        } else {
            m_points.back() = p;
        }
    }
}

int GeoDataShapeEditor::DefineStartCommand::id() const { return commandId(m_editor->kind().defineStartId); }

bool GeoDataShapeEditor::DefineStartCommand::mergeWith(const QUndoCommand* other)
{
    auto o = dynamic_cast<const DefineStartCommand*>(other);
    // A press is refused so that each click stays its own undo step; only moves are absorbed.
    if (!o || o->m_press || !sameShape(other)) {
        return false;
    }
    m_points = o->m_points;
    return true;
}

void GeoDataShapeEditor::DefineStartCommand::doRedo()
{
    tin::core::PlaneShape* s = shape();
    // Rebuilding the whole shape gives the same result on the first run, on a move and on a redo
    // after undo.
    s->clear();
    for (const tin::core::Point2D& p : m_points) {
        s->addPoint(p);
    }
    m_editor->setMode(Defining);
}

void GeoDataShapeEditor::DefineStartCommand::doUndo()
{
    shape()->clear();
    m_editor->setMode(WaitingForFirstPoint);
}

GeoDataShapeEditor::DefineAddPointCommand::DefineAddPointCommand(bool press, const tin::core::Point2D& p,
                                                                 GeoDataShapeEditor* editor)
    : Command(editor->kind().defineAddPointText, editor), m_press(press), m_point(p)
{}

int GeoDataShapeEditor::DefineAddPointCommand::id() const { return commandId(m_editor->kind().defineAddPointId); }

bool GeoDataShapeEditor::DefineAddPointCommand::mergeWith(const QUndoCommand* other)
{
    auto o = dynamic_cast<const DefineAddPointCommand*>(other);
    if (!o || o->m_press || !sameShape(other)) {
        return false;
    }
    m_point = o->m_point;
    return true;
}

void GeoDataShapeEditor::DefineAddPointCommand::doRedo()
{
    tin::core::PlaneShape* s = shape();
    // A press adds a point, a move shifts the last one. After merging, the press command holds the
    // latest position, so a later redo adds the point there directly.
    if (m_press || s->empty()) {
        s->addPoint(m_point);
    } else {
        s->setLastPoint(m_point);
    }
}

void GeoDataShapeEditor::DefineAddPointCommand::doUndo()
{
    if (!shape()->empty()) {
        shape()->removeLastPoint();
    }
}

GeoDataShapeEditor::DefineEndCommand::DefineEndCommand(const QString& text, GeoDataShapeEditor* editor,
                                                       std::function<void()> end, std::function<void()> unend)
    : Command(text, editor), m_end(std::move(end)), m_unend(std::move(unend))
{}

void GeoDataShapeEditor::DefineEndCommand::doRedo()
{
    if (m_end) {
        m_end();
    }
    m_editor->setMode(Idle);
}

void GeoDataShapeEditor::DefineEndCommand::doUndo()
{
    if (m_unend) {
        m_unend();
    }
    // The points are kept, so drawing goes on where it was ended.
    m_editor->setMode(Defining);
}

GeoDataShapeEditor::InsertPointCommand::InsertPointCommand(bool press, const tin::core::Point2D& p, int index,
                                                           GeoDataShapeEditor* editor)
    : Command(editor->kind().insertPointText, editor), m_press(press), m_point(p), m_index(index)
{}

int GeoDataShapeEditor::InsertPointCommand::id() const { return commandId(m_editor->kind().insertPointId); }

bool GeoDataShapeEditor::InsertPointCommand::mergeWith(const QUndoCommand* other)
{
    auto o = dynamic_cast<const InsertPointCommand*>(other);
    // The index must agree as well, so that a move is absorbed only by the insertion of that same
    // vertex.
    if (!o || o->m_press || !sameShape(other) || o->m_index != m_index) {
        return false;
    }
    m_point = o->m_point;
    return true;
}

void GeoDataShapeEditor::InsertPointCommand::doRedo()
{
    // QUndoStack runs redo before it tries to merge, so a move finds the vertex already inserted
    // and only shifts it.
    if (m_press) {
        shape()->insertPoint(m_index, m_point);
    } else {
        shape()->setPoint(m_index, m_point);
    }
}

void GeoDataShapeEditor::InsertPointCommand::doUndo() { shape()->removePoint(m_index); }

// The old point is read before the first redo. Merging leaves it alone, so undo returns to where
// the drag began.
GeoDataShapeEditor::MovePointCommand::MovePointCommand(bool press, const tin::core::Point2D& p, int index,
                                                       GeoDataShapeEditor* editor)
    : Command(editor->kind().movePointText, editor), m_press(press), m_newPoint(p),
      m_oldPoint(editor->shape()->points().at(index)), m_index(index)
{}

int GeoDataShapeEditor::MovePointCommand::id() const { return commandId(m_editor->kind().movePointId); }

bool GeoDataShapeEditor::MovePointCommand::mergeWith(const QUndoCommand* other)
{
    auto o = dynamic_cast<const MovePointCommand*>(other);
    if (!o || o->m_press || !sameShape(other)) {
        return false;
    }
    m_newPoint = o->m_newPoint;
    return true;
}

void GeoDataShapeEditor::MovePointCommand::doRedo() { shape()->setPoint(m_index, m_newPoint); }

void GeoDataShapeEditor::MovePointCommand::doUndo() { shape()->setPoint(m_index, m_oldPoint); }

// Index and point are kept for undo: removing 2 from A B C D leaves A B D, and inserting C at 2
// restores the order.
GeoDataShapeEditor::DeletePointCommand::DeletePointCommand(int index, GeoDataShapeEditor* editor)
    : Command(editor->kind().deletePointText, editor), m_index(index), m_point(editor->shape()->points().at(index))
{}

void GeoDataShapeEditor::DeletePointCommand::doRedo() { shape()->removePoint(m_index); }

void GeoDataShapeEditor::DeletePointCommand::doUndo() { shape()->insertPoint(m_index, m_point); }

GeoDataShapeEditor::UpdateMouseCursorCommand::UpdateMouseCursorCommand(QUndoCommand* command, mvc::core::View* view,
                                                                       GeoDataShapeEditor* editor)
    : m_command(command), m_view(view), m_editor(editor), m_controller(editor->controller())
{}

// The wrapper owns the inner command, which is not on the stack itself.
GeoDataShapeEditor::UpdateMouseCursorCommand::~UpdateMouseCursorCommand() { delete m_command; }

void GeoDataShapeEditor::UpdateMouseCursorCommand::redo()
{
    // The command goes first, as it may change the mode that the cursor depends on.
    m_command->redo();
    if (m_controller) {
        m_editor->applyCursor(m_view);
    }
}

void GeoDataShapeEditor::UpdateMouseCursorCommand::undo()
{
    m_command->undo();
    if (m_controller) {
        m_editor->applyCursor(m_view);
    }
}

int GeoDataShapeEditor::UpdateMouseCursorCommand::id() const { return m_command->id(); }

bool GeoDataShapeEditor::UpdateMouseCursorCommand::mergeWith(const QUndoCommand* other)
{
    auto o = dynamic_cast<const UpdateMouseCursorCommand*>(other);
    // The inner commands are compared, since their mergeWith() casts to their own class and would
    // reject a wrapper.
    return o && m_command->mergeWith(o->m_command);
}

} // namespace landforge
