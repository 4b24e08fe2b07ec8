#pragma once

#include "../GuimiscExport.h"

#include <QString>

class QDomElement;
class QXmlStreamWriter;

namespace guimisc {
namespace xml {

// Base of values that are stored as attributes of an XML element.
// load() reads them from an element; save() writes them on the element that
// is open on the stream. The attribute names carry an optional prefix.
class GUIMISC_EXPORT XmlAttributeContainer {
public:
    XmlAttributeContainer();
    XmlAttributeContainer(const XmlAttributeContainer& c);
    virtual ~XmlAttributeContainer();

    virtual void load(const QDomElement& node) = 0;
    virtual void save(QXmlStreamWriter* writer) const = 0;

    // Copies the values (not the attribute names) of c.
    virtual XmlAttributeContainer& operator=(const XmlAttributeContainer& c);
    // Copies the values of c; c must be of the same class (std::bad_cast otherwise).
    virtual void copyValue(const XmlAttributeContainer& c);

    const QString& prefix() const;
    virtual void setPrefix(const QString& prefix);

    // name with the prefix: "prefix" + "Name" (first letter raised), or name alone.
    QString attName(const QString& name) const;

private:
    QString m_prefix;
};

} // namespace xml
} // namespace guimisc
