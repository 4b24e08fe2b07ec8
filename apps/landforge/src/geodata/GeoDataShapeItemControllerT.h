#pragma once

// What the controllers of a geodata polygon and polyline share: the main
// view's events handed to the shape editor, whose key or double click that
// ends a definition finishes it, the editor's modes and its commands.

#include "geodata/GeoDataShapeEditor.h"

#include "mvc/core/ModelItemController.h"

class QKeyEvent;
class QMouseEvent;

namespace landforge {

template <class Item>
class GeoDataShapeItemControllerT : public mvc::core::ModelItemControllerT<Item> {
public:
    using EditMode = GeoDataShapeEditor::EditMode;
    using Command = GeoDataShapeEditor::Command;
    using DefineStartCommand = GeoDataShapeEditor::DefineStartCommand;
    using DefineAddPointCommand = GeoDataShapeEditor::DefineAddPointCommand;
    using DefineEndCommand = GeoDataShapeEditor::DefineEndCommand;
    using InsertPointCommand = GeoDataShapeEditor::InsertPointCommand;
    using MovePointCommand = GeoDataShapeEditor::MovePointCommand;
    using DeletePointCommand = GeoDataShapeEditor::DeletePointCommand;
    using UpdateMouseCursorCommand = GeoDataShapeEditor::UpdateMouseCursorCommand;

    explicit GeoDataShapeItemControllerT(const Item* item) : mvc::core::ModelItemControllerT<Item>(item) {}

    GeoDataShapeEditor::EditMode mode() const { return editor().mode(); }

    void keyPressEvent(QKeyEvent* event, mvc::core::View* view) override
    {
        if (editor().keyPressEvent(event)) {
            finishDefinition(view);
        }
    }
    void keyReleaseEvent(QKeyEvent*, mvc::core::View*) override {}
    void mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        if (editor().mouseDoubleClickEvent(event)) {
            finishDefinition(view);
        }
    }
    void mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override { editor().mouseMoveEvent(event, view); }
    void mousePressEvent(QMouseEvent* event, mvc::core::View* view) override { editor().mousePressEvent(event, view); }
    void mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override
    {
        editor().mouseReleaseEvent(event, view);
    }

protected:
    // The actions' handlers.
    void addPointMode(bool on) { editor().addPointMode(on); }
    void removePointMode(bool on) { editor().removePointMode(on); }
    void editCoordinates() {}

    virtual GeoDataShapeEditor& editor() = 0;
    virtual const GeoDataShapeEditor& editor() const = 0;
    // Ends the definition the editor reports finished (its last command).
    virtual void finishDefinition(mvc::core::View* view) = 0;

private:
    void doInformSelection(mvc::core::View* view) override { editor().informSelection(view); }
    void doInformDeselection(mvc::core::View* view) override { editor().informDeselection(view); }
};

} // namespace landforge
