/*
 * Docks the object tree in a panel that can be closed and moved but not floated.
 */
#include "mvc/core/ObjectBrowser.h"

#include "mvc/core/ObjectBrowserView.h"

namespace mvc {
namespace core {

ObjectBrowser::ObjectBrowser(QWidget* parent) : QDockWidget(tr("Object Browser"), parent)
{
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
}

ObjectBrowser::~ObjectBrowser() = default;

ObjectBrowserView* ObjectBrowser::view() const { return m_view; }

void ObjectBrowser::setView(ObjectBrowserView* view)
{
    // The dock owns its view, so the replaced one is deleted here.
    delete m_view;
    m_view = view;
    setWidget(view);
}

} // namespace core
} // namespace mvc
