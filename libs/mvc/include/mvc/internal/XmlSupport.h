#pragma once

// XML helpers of the framework: DOM loading with errors reported, and
// integer, boolean and real attributes that read back what they write.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class QXmlStreamWriter;

namespace mvc {
namespace internal {

class XmlSupport {
public:
    // Parses file into doc. Throws common::exception::FileOpenException when
    // the file cannot be read and InvalidFileFormatException when it is no
    // well-formed XML.
    static void loadDom(const QString& file, QDomDocument* doc);

    static QDomElement getChildNode(const QDomElement& element, const QString& tag);

    static int getIntAttribute(const QDomElement& element, const QString& name, int defaultValue);
    static bool getBooleanAttribute(const QDomElement& element, const QString& name, bool defaultValue);
    static double getDoubleAttribute(const QDomElement& element, const QString& name, double defaultValue);

    static void setIntAttribute(QXmlStreamWriter* writer, const QString& name, int value);
    static void setBooleanAttribute(QXmlStreamWriter* writer, const QString& name, bool value);
    static void setDoubleAttribute(QXmlStreamWriter* writer, const QString& name, double value);
};

} // namespace internal
} // namespace mvc
