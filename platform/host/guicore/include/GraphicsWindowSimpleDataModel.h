#pragma once

#include <QObject>

class GraphicsWindowDataItem;
class QUndoStack;
class VTKGraphicsView;

// The data of one host graphics window: its view, the undo stack that edits
// of its items go to and the tree of its data items. Mouse events of the
// view go to the active item; resize events to every item.
class GraphicsWindowSimpleDataModel : public QObject {
    Q_OBJECT

public:
    GraphicsWindowSimpleDataModel(VTKGraphicsView* view, QUndoStack* undoStack, QObject* parent = nullptr);
    ~GraphicsWindowSimpleDataModel() override;

    VTKGraphicsView* graphicsView() const;
    QUndoStack* undoStack() const;
    GraphicsWindowDataItem* rootDataItem() const;

    GraphicsWindowDataItem* activeDataItem() const;
    void setActiveDataItem(GraphicsWindowDataItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VTKGraphicsView* m_view;
    QUndoStack* m_undoStack;
    GraphicsWindowDataItem* m_rootDataItem;
    GraphicsWindowDataItem* m_activeDataItem = nullptr;
};
