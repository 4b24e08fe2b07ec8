#pragma once

#include "tin/core/Point2D.h"

#include <QCursor>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QMouseEvent;
class QObject;
class QUndoStack;

namespace tin {
namespace core {
class PlaneShape;
}
} // namespace tin

namespace mvc {
namespace core {
class ModelItemController;
class View;
} // namespace core
} // namespace mvc

namespace landforge {

// What tells the polygon's editing from the polyline's: whether the shape is
// closed, how many vertices it keeps at least when one is removed, and the
// texts and id texts of its commands.
struct GeoDataShapeKind {
    bool closed;
    int minimumVertexCount;
    QString defineStartText, defineAddPointText, defineEndText, insertPointText, movePointText, deletePointText;
    const char* defineStartId;
    const char* defineAddPointId;
    const char* insertPointId;
    const char* movePointId;
};

// The mouse editing of a geodata polygon or polyline on the main view: the
// modes, the hit tests, the cursors, the actions' states and the commands
// that draw, move, insert and remove vertices. Held by the item's controller,
// which hands it the view's events.
class GeoDataShapeEditor {
public:
    enum EditMode {
        Idle = 0,
        WaitingForFirstPoint = 1,
        Defining = 2,
        EdgePressed = 3,
        OverEdge = 4,
        MovingVertex = 5,
        OverVertex = 6,
        MovingNewVertex = 7,
        AddVertexOverEdge = 8,
        AddVertexElsewhere = 9,
        RemoveVertexOverVertex = 10,
        RemoveVertexElsewhere = 11
    };

    using Points = std::vector<tin::core::Point2D>;

    // shape gives the item's current shape; push pushes a command (wrapped by
    // the controller so that the view repaints and the project is marked);
    // changed runs after every redo and undo of the shape commands.
    GeoDataShapeEditor(mvc::core::ModelItemController* controller, const GeoDataShapeKind& kind,
                       std::function<tin::core::PlaneShape*()> shape, std::function<void(QUndoCommand*)> push,
                       std::function<void()> changed);

    const GeoDataShapeKind& kind() const { return m_kind; }
    tin::core::PlaneShape* shape() const { return m_shape(); }
    mvc::core::ModelItemController* controller() const { return m_controller; }
    void notifyChanged() const;

    EditMode mode() const { return m_mode; }
    void setMode(EditMode mode) { m_mode = mode; }
    int selectedEdgeIndex() const { return m_selectedEdge; }
    int selectedVertexIndex() const { return m_selectedVertex; }

    // The actions whose state follows the mode; value may be null.
    void setActions(QAction* value, QAction* addVertex, QAction* removeVertex, QAction* editCoordinates);
    void refreshActions();
    void applyCursor(mvc::core::View* view) const;

    void addPointMode(bool on);
    void removePointMode(bool on);
    void informSelection(mvc::core::View* view);
    void informDeselection(mvc::core::View* view);

    // The view's events. A left double click or an Enter key while defining
    // returns true: the controller then finishes the definition.
    bool keyPressEvent(QKeyEvent* event);
    bool mouseDoubleClickEvent(QMouseEvent* event);
    void mouseMoveEvent(QMouseEvent* event, mvc::core::View* view);
    void mousePressEvent(QMouseEvent* event, mvc::core::View* view);
    void mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view);

    // Takes back the last definition command when it is this shape's own
    // (the loose end), then pushes the end command, wrapped for the cursor.
    void finishDefinition(QUndoCommand* endCommand, mvc::core::View* view, QUndoStack* stack);

    // The hit tests at a widget position; they set the selected indexes.
    bool findVertexNear(const QPointF& world, double tolerance);
    bool findEdgeNear(const QPointF& world, double tolerance);
    void trackHover(const QPoint& pos, mvc::core::View* view);

    // The command types of the shape; each reaches the shape through the editor.
    class Command : public QUndoCommand {
    public:
        Command(const QString& text, GeoDataShapeEditor* editor);
        void redo() final;
        void undo() final;
        GeoDataShapeEditor* editor() const { return m_editor; }

    protected:
        virtual void doRedo() = 0;
        virtual void doUndo() = 0;
        tin::core::PlaneShape* shape() const { return m_editor->shape(); }
        bool sameShape(const QUndoCommand* other) const;

        GeoDataShapeEditor* m_editor;
        QPointer<QObject> m_controller;
    };

    class DefineStartCommand : public Command {
    public:
        DefineStartCommand(bool press, const tin::core::Point2D& p, GeoDataShapeEditor* editor);
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;

    private:
        void doRedo() override;
        void doUndo() override;
        bool m_press;
        Points m_points;
    };

    class DefineAddPointCommand : public Command {
    public:
        DefineAddPointCommand(bool press, const tin::core::Point2D& p, GeoDataShapeEditor* editor);
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;

    private:
        void doRedo() override;
        void doUndo() override;
        bool m_press;
        tin::core::Point2D m_point;
    };

    // Ends the definition: the mode becomes Idle and end runs (it gives the
    // polygon its value); undo runs unend (the value as it was) and returns
    // to Defining.
    class DefineEndCommand : public Command {
    public:
        DefineEndCommand(const QString& text, GeoDataShapeEditor* editor, std::function<void()> end,
                         std::function<void()> unend);

    private:
        void doRedo() override;
        void doUndo() override;
        std::function<void()> m_end;
        std::function<void()> m_unend;
    };

    class InsertPointCommand : public Command {
    public:
        InsertPointCommand(bool press, const tin::core::Point2D& p, int index, GeoDataShapeEditor* editor);
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;

    private:
        void doRedo() override;
        void doUndo() override;
        bool m_press;
        tin::core::Point2D m_point;
        int m_index;
    };

    class MovePointCommand : public Command {
    public:
        MovePointCommand(bool press, const tin::core::Point2D& p, int index, GeoDataShapeEditor* editor);
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;

    private:
        void doRedo() override;
        void doUndo() override;
        bool m_press;
        tin::core::Point2D m_newPoint;
        tin::core::Point2D m_oldPoint;
        int m_index;
    };

    class DeletePointCommand : public Command {
    public:
        DeletePointCommand(int index, GeoDataShapeEditor* editor);

    private:
        void doRedo() override;
        void doUndo() override;
        int m_index;
        tin::core::Point2D m_point;
    };

    // Runs the inner command and then sets the cursor of the mode.
    class UpdateMouseCursorCommand : public QUndoCommand {
    public:
        UpdateMouseCursorCommand(QUndoCommand* command, mvc::core::View* view, GeoDataShapeEditor* editor);
        ~UpdateMouseCursorCommand() override;
        void redo() override;
        void undo() override;
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;
        QUndoCommand* command() const { return m_command; }

    private:
        QUndoCommand* m_command;
        QPointer<mvc::core::View> m_view;
        GeoDataShapeEditor* m_editor;
        QPointer<QObject> m_controller;
    };

    // The shape command inside a command as the controllers push it, or null.
    static const Command* innerCommand(const QUndoCommand* command);

private:
    void pushWrapped(QUndoCommand* command, mvc::core::View* view);
    static tin::core::Point2D worldPoint(const QPoint& pos, mvc::core::View* view);
    static double tolerance(mvc::core::View* view);
    bool selectedVertexValid() const;
    bool selectedEdgeValid() const;

    mvc::core::ModelItemController* m_controller;
    GeoDataShapeKind m_kind;
    std::function<tin::core::PlaneShape*()> m_shape;
    std::function<void(QUndoCommand*)> m_push;
    std::function<void()> m_changed;
    EditMode m_mode = WaitingForFirstPoint;
    int m_selectedEdge = 0;
    int m_selectedVertex = 0;
    QAction* m_valueAction = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_coordinatesAction = nullptr;
    QCursor m_addCursor;
    QCursor m_removeCursor;
    QCursor m_moveCursor;
};

} // namespace landforge
