#pragma once

#include "XmlAttributeContainer.h"

class QWidget;

namespace guimisc {
namespace xml {

// Geometry of a window as the attributes "left", "top", "width", "height"
// and "maximized". With useWidgetItself false, a widget shown inside a
// QMdiSubWindow is placed through that sub window.
class GUIMISC_EXPORT WindowGeometryContainer : public XmlAttributeContainer {
public:
    WindowGeometryContainer(QWidget* widget, bool useWidgetItself);
    WindowGeometryContainer(const WindowGeometryContainer& c);
    ~WindowGeometryContainer() override;

    WindowGeometryContainer& operator=(const WindowGeometryContainer& c);

    void load(const QDomElement& node) override;
    void save(QXmlStreamWriter* writer) const override;
    // Applies the geometry of another container's window to this one.
    void copyValue(const XmlAttributeContainer& c) override;

    QWidget* widget() const;

private:
    QWidget* target() const;

    QWidget* m_widget;
    bool m_useWidgetItself;
};

} // namespace xml
} // namespace guimisc
