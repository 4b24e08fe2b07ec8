#pragma once

#include <QDockWidget>

namespace mvc {
namespace core {

class ObjectBrowserView;

// Dock widget that shows the object browser view.
class ObjectBrowser : public QDockWidget {
    Q_OBJECT

public:
    explicit ObjectBrowser(QWidget* parent);
    ~ObjectBrowser() override;

    ObjectBrowserView* view() const;

protected:
    void setView(ObjectBrowserView* view);

private:
    ObjectBrowserView* m_view = nullptr;
};

} // namespace core
} // namespace mvc
