/*
 * Makes a group of attribute containers behave as one by passing load, save, copy and prefix
 * changes on to them in list order. It holds plain pointers and deletes none of them, so the
 * containers must outlive their use through the group.
 */
#include "guimisc/xml/CompositeContainer.h"

namespace guimisc {
namespace xml {

CompositeContainer::CompositeContainer() {}

CompositeContainer::CompositeContainer(std::initializer_list<XmlAttributeContainer*> list) : m_containers(list) {}

// Copies the prefix but not the list: the new object starts empty and needs containers of its own.
CompositeContainer::CompositeContainer(const CompositeContainer& c) : XmlAttributeContainer(c) {}

CompositeContainer::~CompositeContainer() {}

CompositeContainer& CompositeContainer::operator=(const CompositeContainer& c)
{
    copyValue(c);
    return *this;
}

XmlAttributeContainer& CompositeContainer::operator=(const XmlAttributeContainer& c)
{
    copyValue(c);
    return *this;
}

void CompositeContainer::load(const QDomElement& node)
{
    for (auto c : m_containers) {
        c->load(node);
    }
}

void CompositeContainer::save(QXmlStreamWriter* writer) const
{
    for (auto c : m_containers) {
        c->save(writer);
    }
}

// Copies values pairwise by position, so both groups should list matching containers in the same
// order. With 3 and 2 entries, the first 2 are copied. A c of another type makes the cast throw
// std::bad_cast.
void CompositeContainer::copyValue(const XmlAttributeContainer& c)
{
    const auto& other = dynamic_cast<const CompositeContainer&>(c);
    if (&other == this) {
        return;
    }

    size_t n = std::min(m_containers.size(), other.m_containers.size());
    for (size_t i = 0; i < n; ++i) {
        m_containers[i]->copyValue(*other.m_containers[i]);
    }
}

void CompositeContainer::setPrefix(const QString& prefix)
{
    XmlAttributeContainer::setPrefix(prefix);
    for (auto c : m_containers) {
        c->setPrefix(prefix);
    }
}

const std::vector<XmlAttributeContainer*>& CompositeContainer::containers() const { return m_containers; }

void CompositeContainer::addContainer(XmlAttributeContainer* c)
{
    // A container takes on the group's prefix when it joins, replacing its own.
    c->setPrefix(prefix());
    m_containers.push_back(c);
}

void CompositeContainer::setContainers(std::initializer_list<XmlAttributeContainer*> list)
{
    m_containers.clear();
    for (auto c : list) {
        addContainer(c);
    }
}

} // namespace xml
} // namespace guimisc
