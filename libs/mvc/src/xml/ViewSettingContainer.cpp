/*
 * Stores a view's center, scale and angle as XML attributes and sets them again from there. Both
 * directions have to use the same four attribute names. Copies of a container work on the same
 * view.
 */
#include "mvc/xml/ViewSettingContainer.h"

#include "mvc/core/View.h"
#include "guimisc/xml/XmlSupport.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <cmath>

namespace mvc {
namespace xml {

using guimisc::xml::XmlSupport;

ViewSettingContainer::ViewSettingContainer(core::View* view) : m_view(view) {}
ViewSettingContainer::ViewSettingContainer(const ViewSettingContainer& other) = default;
ViewSettingContainer& ViewSettingContainer::operator=(const ViewSettingContainer& other) = default;
ViewSettingContainer::~ViewSettingContainer() = default;

void ViewSettingContainer::load(const QDomElement& element)
{
    // Values that would make the view's transform singular fall back to
    // the defaults.
    double x = XmlSupport::getDoubleAttribute(element, QStringLiteral("centerX"), 0);
    double y = XmlSupport::getDoubleAttribute(element, QStringLiteral("centerY"), 0);
    double scale = XmlSupport::getDoubleAttribute(element, QStringLiteral("scale"), 1);
    double angle = XmlSupport::getDoubleAttribute(element, QStringLiteral("angle"), 0);
    // One unusable coordinate resets both, so the center is not mixed from a loaded and a default
    // value.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = 0;
        y = 0;
    }
    // Catches infinities and NaN with the first test, and 0 and negative numbers with the second:
    // a scale of -2 becomes 1.
    if (!std::isfinite(scale) || !(scale > 0)) {
        scale = 1;
    }
    // Finite angles are taken as they are, without bringing them into one turn.
    if (!std::isfinite(angle)) {
        angle = 0;
    }
    m_view->setCenterPoint(QPointF(x, y));
    m_view->setScale(scale);
    m_view->setAngleDegree(angle);
}

// The writer must have just started an element, as attributes cannot follow its text or children.
void ViewSettingContainer::save(QXmlStreamWriter* writer) const
{
    XmlSupport::setDoubleAttribute(writer, QStringLiteral("centerX"), m_view->centerPoint().x());
    XmlSupport::setDoubleAttribute(writer, QStringLiteral("centerY"), m_view->centerPoint().y());
    XmlSupport::setDoubleAttribute(writer, QStringLiteral("scale"), m_view->scale());
    XmlSupport::setDoubleAttribute(writer, QStringLiteral("angle"), m_view->angleDegree());
}

} // namespace xml
} // namespace mvc
