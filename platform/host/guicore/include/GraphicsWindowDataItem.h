#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <vector>
#include <vtkSmartPointer.h>

class GraphicsWindowSimpleDataModel;
class QDialog;
class QDomNode;
class QMouseEvent;
class QResizeEvent;
class QUndoCommand;
class QWidget;
class QXmlStreamWriter;
class VTKGraphicsView;
class vtkActor2DCollection;
class vtkRenderer;

// An item of a host graphics window's data tree: it draws into the window's
// renderer, reacts to the view's events, has a property dialog and is saved
// with the project.
class GraphicsWindowDataItem : public QObject {
    Q_OBJECT

public:
    GraphicsWindowDataItem(const QString& caption, const QIcon& icon, GraphicsWindowDataItem* parent);
    // The root item of a data model.
    GraphicsWindowDataItem(const QString& caption, GraphicsWindowSimpleDataModel* model);
    ~GraphicsWindowDataItem() override;

    const QString& caption() const;
    const QIcon& icon() const;
    GraphicsWindowDataItem* parentItem() const;
    const std::vector<GraphicsWindowDataItem*>& childItems() const;
    GraphicsWindowSimpleDataModel* dataModel() const;
    vtkRenderer* renderer() const;
    vtkActor2DCollection* actor2DCollection() const;
    // Whether the user may delete the item from the tree.
    bool isDeletable() const;

    bool isVisible() const;
    // Shows or hides the item (its 2-D actors) and draws the view again.
    void setVisible(bool visible);
    // Shows the item's 2-D actors when visible is true and the item is
    // visible, hides them otherwise.
    void updateVisibilityOfActor2DCollection(bool visible);

    void loadFromProjectMainFile(const QDomNode& node);
    // Writes the item on its element, opened on the writer by the caller.
    void saveToProjectMainFile(QXmlStreamWriter& writer);
    // Sets the actors from the item's settings and draws the view again.
    void updateActorSetting();
    // The view changed size: this item and its children adapt.
    void handleResize(QResizeEvent* event, VTKGraphicsView* view);
    // Executes the command on the model's undo stack; undo and redo of it
    // update the item's actors.
    void pushCommand(QUndoCommand* command);
    void renderGraphicsView();

protected:
    virtual void doLoadFromProjectMainFile(const QDomNode& node);
    virtual void doSaveToProjectMainFile(QXmlStreamWriter& writer);

public:
    virtual void mouseMoveEvent(QMouseEvent* event, VTKGraphicsView* view);
    virtual void mousePressEvent(QMouseEvent* event, VTKGraphicsView* view);
    virtual void mouseReleaseEvent(QMouseEvent* event, VTKGraphicsView* view);
    // A new property dialog of the item, or null when it has none.
    virtual QDialog* propertyDialog(QWidget* parent);

public slots:
    virtual void showPropertyDialog();

protected:
    virtual void doUpdateActorSetting();
    virtual void doHandleResize(QResizeEvent* event, VTKGraphicsView* view);
    // Shows the property dialog without blocking; it deletes itself on close.
    void showPropertyDialogModeless();

    bool m_isDeletable = true;

private:
    QString m_caption;
    QIcon m_icon;
    GraphicsWindowDataItem* m_parentItem = nullptr;
    GraphicsWindowSimpleDataModel* m_dataModel = nullptr;
    std::vector<GraphicsWindowDataItem*> m_childItems;
    vtkSmartPointer<vtkActor2DCollection> m_actor2DCollection;
    bool m_visible = true;
};
