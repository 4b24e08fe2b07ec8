/*
 * Base for objects stored as XML attributes, holding the prefix that keeps their attribute names
 * apart.
 */
#include "guimisc/xml/XmlAttributeContainer.h"

namespace guimisc {
namespace xml {

XmlAttributeContainer::XmlAttributeContainer() {}

XmlAttributeContainer::XmlAttributeContainer(const XmlAttributeContainer& c) : m_prefix(c.m_prefix) {}

XmlAttributeContainer::~XmlAttributeContainer() {}

XmlAttributeContainer& XmlAttributeContainer::operator=(const XmlAttributeContainer& c)
{
    copyValue(c);
    return *this;
}

// Has no value to copy; assignment therefore leaves the prefix alone, unlike the copy constructor.
void XmlAttributeContainer::copyValue(const XmlAttributeContainer&) {}

const QString& XmlAttributeContainer::prefix() const { return m_prefix; }

void XmlAttributeContainer::setPrefix(const QString& prefix) { m_prefix = prefix; }

// Joins prefix and name in camel case: "main" and "width" give "mainWidth".
QString XmlAttributeContainer::attName(const QString& name) const
{
    if (m_prefix.isEmpty() || name.isEmpty()) {
        return m_prefix + name;
    }

    QString ret = m_prefix;
    ret.append(name.at(0).toUpper());
    ret.append(name.mid(1));
    return ret;
}

} // namespace xml
} // namespace guimisc
