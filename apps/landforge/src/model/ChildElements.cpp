/*
 * Gives a child item an XML element of its own, with the tag chosen by the caller and the contents
 * left to the child's own save and load.
 */
#include "model/ChildElements.h"

#include "guimisc/xml/XmlSupport.h"
#include "mvc/core/ModelItem.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace landforge {

void saveChildElement(QXmlStreamWriter* writer, const QString& tag, mvc::core::ModelItem* child)
{
    writer->writeStartElement(tag);
    child->saveToProjectMainFile(writer);
    writer->writeEndElement();
}

bool loadChildElement(const QDomElement& parent, const QString& tag, mvc::core::ModelItem* child)
{
    const QDomElement e = guimisc::xml::XmlSupport::getChildNode(parent, tag);
    // The child is left untouched here, so the caller can try another tag.
    if (e.isNull()) {
        return false;
    }
    child->loadFromProjectMainFile(e);
    return true;
}

} // namespace landforge
