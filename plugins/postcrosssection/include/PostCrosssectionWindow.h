#pragma once

#include "EdgeVisualizeWindowI.h"
#include "PostProcessorWindow.h"

class PostCrosssectionInternalWindow;

// The post-processing cross-section window: tool bars, the drawing and a
// "Controller" dock to choose the line.
class PostCrosssectionWindow : public PostProcessorWindow, public EdgeVisualizeWindowI {
    Q_OBJECT

public:
    PostCrosssectionWindow(QWidget* parent, int index, PostProcessorWindowProjectDataItem* item);
    ~PostCrosssectionWindow() override;

    QPixmap snapshot() const override;
    QWidget* snapshotArea() const override;
    void setupDefaultGeometry(int index) override;
    void updateEdgeFocus() override;

    PostCrosssectionInternalWindow* internalWindow() const;

public slots:
    void cameraFit() override;

private:
    PostCrosssectionInternalWindow* m_internalWindow;
};
