#pragma once

#include "XmlAttributeContainer.h"

#include <initializer_list>
#include <vector>

namespace guimisc {
namespace xml {

// A list of containers (not owned, usually members of the derived class)
// that are loaded, saved and copied in list order.
// A copy constructor of a derived class must register its own members again;
// the list of the source is never copied.
class GUIMISC_EXPORT CompositeContainer : public XmlAttributeContainer {
public:
    CompositeContainer();
    CompositeContainer(std::initializer_list<XmlAttributeContainer*> list);
    CompositeContainer(const CompositeContainer& c);
    ~CompositeContainer() override;

    CompositeContainer& operator=(const CompositeContainer& c);
    XmlAttributeContainer& operator=(const XmlAttributeContainer& c) override;

    void load(const QDomElement& node) override;
    void save(QXmlStreamWriter* writer) const override;
    void copyValue(const XmlAttributeContainer& c) override;
    void setPrefix(const QString& prefix) override;

    const std::vector<XmlAttributeContainer*>& containers() const;

protected:
    void addContainer(XmlAttributeContainer* c);
    void setContainers(std::initializer_list<XmlAttributeContainer*> list);

private:
    std::vector<XmlAttributeContainer*> m_containers;
};

} // namespace xml
} // namespace guimisc
