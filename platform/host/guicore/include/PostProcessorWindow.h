#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPixmap>

class PostProcessorWindowProjectDataItem;
class PostSolutionInfo;

// A post-processing window of the host: an MDI child main window with its
// index among the windows and its project item.
class PostProcessorWindow : public QMainWindow {
    Q_OBJECT

public:
    PostProcessorWindow(QWidget* parent, int index, PostProcessorWindowProjectDataItem* item);
    ~PostProcessorWindow() override;

    int index() const;
    PostProcessorWindowProjectDataItem* projectDataItem() const;
    // The results the window shows; null without a project.
    PostSolutionInfo* postSolutionInfo() const;
    const QIcon& icon() const;

    virtual QPixmap snapshot() const = 0;
    virtual QWidget* snapshotArea() const = 0;
    // Places and sizes a new window, the index-th opened.
    virtual void setupDefaultGeometry(int index) = 0;

public slots:
    // Fits the view to the data.
    virtual void cameraFit() = 0;

protected:
    QIcon m_icon;

private:
    int m_index;
    PostProcessorWindowProjectDataItem* m_projectDataItem;
};
