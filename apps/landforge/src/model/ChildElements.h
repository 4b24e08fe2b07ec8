#pragma once

// The fixed children of a root item, each saved inside an element of its own
// tag in "project.xml".

class QDomElement;
class QString;
class QXmlStreamWriter;

namespace mvc {
namespace core {
class ModelItem;
}
} // namespace mvc

namespace landforge {

// Writes the child inside an element of the tag.
void saveChildElement(QXmlStreamWriter* writer, const QString& tag, mvc::core::ModelItem* child);
// Loads the child from the element's first child element of the tag;
// returns false when there is none.
bool loadChildElement(const QDomElement& parent, const QString& tag, mvc::core::ModelItem* child);

} // namespace landforge
