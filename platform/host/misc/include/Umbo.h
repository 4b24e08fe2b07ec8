#pragma once

#include <QPointF>
#include <QString>
#include <string>

class QDomNode;
class QXmlStreamWriter;

// File, string, geometry, project-file and undo helpers of the host.
namespace Umbo {

// Plan distance between two points.
double distance(const QPointF& a, const QPointF& b);
// A name in folder that does not exist yet (the file is not created).
QString getTempFileName(const QString& folder);
// The text as an 8-bit string for file names handed to C and C++ libraries.
std::string toStr(const QString& text);

// The integer attribute of the node's element; the default when the node is
// not an element or the attribute is absent or not an integer.
int getIntAttribute(const QDomNode& node, const QString& name, int defaultValue = 0);
// Writes the attribute on the element open on the writer.
void setIntAttribute(QXmlStreamWriter& writer, const QString& name, int value);

// The id of undo commands of one kind (QUndoCommand::id()): equal names give
// equal ids, different names different ones, never -1.
int generateCommandId(const QString& name);

} // namespace Umbo
