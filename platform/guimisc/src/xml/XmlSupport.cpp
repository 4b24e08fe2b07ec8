/*
 * Reads XML files into DOM trees and converts attribute values between text and C++ types. The
 * getters fall back to a default when an attribute is missing or, for the converted types,
 * unreadable, while loadDom() throws an ErrorMessage. Getters, setters and the attribute
 * containers share the same text conversions, so what is written can be read back. The setters
 * taking a pointer forward to those taking a reference.
 */
#include "guimisc/xml/XmlSupport.h"

#include "guimisc/ErrorMessage.h"
#include "guimisc/Termination.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamWriter>

namespace guimisc {
namespace xml {

// Throws both when the file cannot be opened and when it is not well-formed XML; the second
// message names line and column.
void XmlSupport::loadDom(const QString& filename, QDomDocument* doc)
{
    // A parse that reads through it stops when the program is asked to end.
    TerminableFile f(filename);
    if (!f.open(QIODevice::ReadOnly)) {
        throw ErrorMessage(
            QCoreApplication::translate("guimisc::xml::XmlSupport", "%1 could not be opened.").arg(filename));
    }
    QString errorMsg;
    int errorLine = 0;
    int errorColumn = 0;
    if (!doc->setContent(&f, &errorMsg, &errorLine, &errorColumn)) {
        throw ErrorMessage(
            QCoreApplication::translate("guimisc::xml::XmlSupport", "Parse error in %1 at line %2, column %3: %4")
                .arg(filename)
                .arg(errorLine)
                .arg(errorColumn)
                .arg(errorMsg));
    }
}

// Looks at direct children only. A missing child gives a null element, which can be passed in
// again as parent, so calls can be chained without a check after each step.
QDomElement XmlSupport::getChildNode(const QDomElement& parent, const QString& tag)
{
    if (parent.isNull()) {
        return QDomElement();
    }
    return parent.firstChildElement(tag);
}

QDomElement XmlSupport::getChildNodeWithAttribute(const QDomElement& parent, const QString& tag,
                                                  const QString& attribute, const QString& value)
{
    if (parent.isNull()) {
        return QDomElement();
    }
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        // attribute() returns an empty string for a missing attribute, so without hasAttribute() a
        // search for an empty value would match elements that lack it.
        if (e.hasAttribute(attribute) && e.attribute(attribute) == value) {
            return e;
        }
    }
    return QDomElement();
}

// " 12 " gives 12; "12px" and an empty attribute give the default.
int XmlSupport::getIntAttribute(const QDomElement& elem, const QString& name, int defaultValue)
{
    if (!elem.hasAttribute(name)) {
        return defaultValue;
    }
    bool ok;
    int v = elem.attribute(name).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

bool XmlSupport::getBooleanAttribute(const QDomElement& elem, const QString& name, bool defaultValue)
{
    if (!elem.hasAttribute(name)) {
        return defaultValue;
    }
    bool ok;
    bool v = textToBool(elem.attribute(name), &ok);
    return ok ? v : defaultValue;
}

double XmlSupport::getDoubleAttribute(const QDomElement& elem, const QString& name, double defaultValue)
{
    if (!elem.hasAttribute(name)) {
        return defaultValue;
    }
    bool ok;
    double v = textToDouble(elem.attribute(name), &ok);
    return ok ? v : defaultValue;
}

// An attribute that is present but empty gives an empty string, not the default.
QString XmlSupport::getStringAttribute(const QDomElement& elem, const QString& name, const QString& defaultValue)
{
    if (!elem.hasAttribute(name)) {
        return defaultValue;
    }
    return elem.attribute(name);
}

// An empty attribute stands for an invalid colour and is returned as such; the default is for a
// missing or unreadable one.
QColor XmlSupport::getColorAttribute(const QDomElement& elem, const QString& name, const QColor& defaultValue)
{
    if (!elem.hasAttribute(name)) {
        return defaultValue;
    }
    bool ok;
    QColor c = textToColor(elem.attribute(name), &ok);
    return ok ? c : defaultValue;
}

// As with the other setters, the writer must have just started an element: QXmlStreamWriter takes
// attributes only before any content is written.
void XmlSupport::setIntAttribute(QXmlStreamWriter& writer, const QString& name, int value)
{
    writer.writeAttribute(name, QString::number(value));
}

void XmlSupport::setBooleanAttribute(QXmlStreamWriter& writer, const QString& name, bool value)
{
    writer.writeAttribute(name, boolToText(value));
}

void XmlSupport::setDoubleAttribute(QXmlStreamWriter& writer, const QString& name, double value)
{
    writer.writeAttribute(name, doubleToText(value));
}

void XmlSupport::setStringAttribute(QXmlStreamWriter& writer, const QString& name, const QString& value)
{
    writer.writeAttribute(name, value);
}

void XmlSupport::setColorAttribute(QXmlStreamWriter& writer, const QString& name, const QColor& value)
{
    writer.writeAttribute(name, colorToText(value));
}

void XmlSupport::setIntAttribute(QXmlStreamWriter* writer, const QString& name, int value)
{
    setIntAttribute(*writer, name, value);
}

void XmlSupport::setBooleanAttribute(QXmlStreamWriter* writer, const QString& name, bool value)
{
    setBooleanAttribute(*writer, name, value);
}

void XmlSupport::setDoubleAttribute(QXmlStreamWriter* writer, const QString& name, double value)
{
    setDoubleAttribute(*writer, name, value);
}

void XmlSupport::setStringAttribute(QXmlStreamWriter* writer, const QString& name, const QString& value)
{
    setStringAttribute(*writer, name, value);
}

void XmlSupport::setColorAttribute(QXmlStreamWriter* writer, const QString& name, const QColor& value)
{
    setColorAttribute(*writer, name, value);
}

QString XmlSupport::boolToText(bool v) { return v ? "true" : "false"; }

// Ignores case and surrounding blanks, so " TRUE " and "1" are true. Other words, such as "yes",
// set *ok to false. ok must not be null, as it is written without a check.
bool XmlSupport::textToBool(const QString& text, bool* ok)
{
    QString t = text.trimmed().toLower();
    *ok = true;
    if (t == "true" || t == "1") {
        return true;
    }
    if (t == "false" || t == "0") {
        return false;
    }
    *ok = false;
    return false;
}

QString XmlSupport::doubleToText(double v)
{
    // 17 significant digits read back to the same double
    return QString::number(v, 'g', 17);
}

double XmlSupport::textToDouble(const QString& text, bool* ok) { return text.trimmed().toDouble(ok); }

// Writes alpha only if the colour is not opaque: red gives "#ff0000", and red with alpha 128 gives
// "#80ff0000", alpha first. An invalid colour becomes empty text, which textToColor() turns back
// into an invalid colour.
QString XmlSupport::colorToText(const QColor& c)
{
    if (!c.isValid()) {
        return QString();
    }
    if (c.alpha() == 255) {
        return c.name(QColor::HexRgb);
    }
    return c.name(QColor::HexArgb);
}

QColor XmlSupport::textToColor(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty()) {
        return QColor();
    }
    // QColor also understands colour names such as "red", so these can be used in a file written
    // by hand.
    QColor c(t);
    if (!c.isValid()) {
        *ok = false;
    }
    return c;
}

} // namespace xml
} // namespace guimisc
