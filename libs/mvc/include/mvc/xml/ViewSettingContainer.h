#pragma once

#include "guimisc/xml/XmlAttributeContainer.h"

namespace mvc {
namespace core {
class View;
}
namespace xml {

// Keeps a main view's centre, scale and angle as element attributes.
class ViewSettingContainer : public guimisc::xml::XmlAttributeContainer {
public:
    explicit ViewSettingContainer(core::View* view);
    ViewSettingContainer(const ViewSettingContainer& other);
    ViewSettingContainer& operator=(const ViewSettingContainer& other);
    ~ViewSettingContainer() override;

    void load(const QDomElement& element) override;
    void save(QXmlStreamWriter* writer) const override;

private:
    core::View* m_view;
};

} // namespace xml
} // namespace mvc
