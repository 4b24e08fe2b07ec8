#pragma once

#include "ProjectDataItem.h"

#include <QPointer>
#include <QString>

class PostProcessorWindow;
class QWidget;

// The project item of a post-processing window; it owns the window.
class PostProcessorWindowProjectDataItem : public ProjectDataItem {
    Q_OBJECT

public:
    // parentWindow: the widget the window is placed in (the MDI sub-window).
    PostProcessorWindowProjectDataItem(ProjectDataItem* parent, QWidget* parentWindow);
    ~PostProcessorWindowProjectDataItem() override;

    PostProcessorWindow* window() const;
    QWidget* parentWindow() const;
    // The window's name in the host's window list.
    virtual QString windowId() const = 0;

protected:
    QPointer<PostProcessorWindow> m_window;

private:
    QPointer<QWidget> m_parentWindow;
};
