#pragma once

#include "../GuimiscExport.h"

#include <QColor>
#include <QDomElement>
#include <QString>

class QDomDocument;
class QXmlStreamWriter;

namespace guimisc {
namespace xml {

class GUIMISC_EXPORT XmlSupport {
public:
    // Parses the file into doc; throws guimisc::ErrorMessage when the file
    // cannot be opened or is not well-formed XML, or when the program is asked
    // to end while it reads (see guimisc::Termination).
    static void loadDom(const QString& filename, QDomDocument* doc);

    // First child element with the tag, or a null element.
    static QDomElement getChildNode(const QDomElement& parent, const QString& tag);
    // First child element with the tag whose attribute equals value, or a null element.
    static QDomElement getChildNodeWithAttribute(const QDomElement& parent, const QString& tag,
                                                 const QString& attribute, const QString& value);

    // The attribute's value; the default when absent or unreadable.
    static int getIntAttribute(const QDomElement& elem, const QString& name, int defaultValue = 0);
    static bool getBooleanAttribute(const QDomElement& elem, const QString& name, bool defaultValue = false);
    static double getDoubleAttribute(const QDomElement& elem, const QString& name, double defaultValue = 0);
    static QString getStringAttribute(const QDomElement& elem, const QString& name,
                                      const QString& defaultValue = QString());
    static QColor getColorAttribute(const QDomElement& elem, const QString& name,
                                    const QColor& defaultValue = QColor());

    static void setIntAttribute(QXmlStreamWriter& writer, const QString& name, int value);
    static void setBooleanAttribute(QXmlStreamWriter& writer, const QString& name, bool value);
    static void setDoubleAttribute(QXmlStreamWriter& writer, const QString& name, double value);
    static void setStringAttribute(QXmlStreamWriter& writer, const QString& name, const QString& value);
    static void setColorAttribute(QXmlStreamWriter& writer, const QString& name, const QColor& value);
    // The same for the writer pointer the containers receive.
    static void setIntAttribute(QXmlStreamWriter* writer, const QString& name, int value);
    static void setBooleanAttribute(QXmlStreamWriter* writer, const QString& name, bool value);
    static void setDoubleAttribute(QXmlStreamWriter* writer, const QString& name, double value);
    static void setStringAttribute(QXmlStreamWriter* writer, const QString& name, const QString& value);
    static void setColorAttribute(QXmlStreamWriter* writer, const QString& name, const QColor& value);

    // Text forms shared by the setters and the containers.
    static QString boolToText(bool v);
    static bool textToBool(const QString& text, bool* ok);
    static QString doubleToText(double v);
    static double textToDouble(const QString& text, bool* ok);
    static QString colorToText(const QColor& c);
    static QColor textToColor(const QString& text, bool* ok);

private:
    XmlSupport() = delete;
};

} // namespace xml
} // namespace guimisc
