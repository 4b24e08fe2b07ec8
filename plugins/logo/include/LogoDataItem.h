#pragma once

#include "GraphicsWindowDataItem.h"

class LogoSetting;
class vtkActor2D;

// Lays the logo over the graphics window's view as a 2-D actor; the user
// chooses its size and place in the "Logo Setting" dialog or moves it with
// the mouse.
class LogoDataItem : public GraphicsWindowDataItem {
    Q_OBJECT

public:
    explicit LogoDataItem(GraphicsWindowDataItem* parent);
    ~LogoDataItem() override;

    LogoSetting* setting() const;
    vtkActor2D* actor() const;

    void mouseMoveEvent(QMouseEvent* event, VTKGraphicsView* view) override;
    void mousePressEvent(QMouseEvent* event, VTKGraphicsView* view) override;
    void mouseReleaseEvent(QMouseEvent* event, VTKGraphicsView* view) override;
    QDialog* propertyDialog(QWidget* parent) override;

public slots:
    void showPropertyDialog() override;

protected:
    void doLoadFromProjectMainFile(const QDomNode& node) override;
    void doSaveToProjectMainFile(QXmlStreamWriter& writer) override;
    void doUpdateActorSetting() override;
    void doHandleResize(QResizeEvent* event, VTKGraphicsView* view) override;

private:
    LogoSetting* m_setting;
    vtkActor2D* m_actor;
};
