/*
 * Loads XML documents and converts attributes between text and typed values. Readers fall back to
 * the caller's default both when an attribute is missing and when its text does not parse, so bad
 * input is not reported; only loadDom throws. Writers need a start element that is still open, as
 * QXmlStreamWriter accepts attributes only there.
 */
#include "mvc/internal/XmlSupport.h"

#include "common/exception/Exceptions.h"

#include <QFile>
#include <QXmlStreamWriter>

namespace mvc {
namespace internal {

void XmlSupport::loadDom(const QString& file, QDomDocument* doc)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        throw common::exception::FileOpenException(file.toStdString());
    }
    QString message;
    int line = 0;
    int column = 0;
    // The parser's line number travels with the exception, so the user can find the faulty spot.
    if (!doc->setContent(&f, &message, &line, &column)) {
        throw common::exception::InvalidFileFormatException(message.toStdString(), file.toStdString(), line);
    }
}

QDomElement XmlSupport::getChildNode(const QDomElement& element, const QString& tag)
{
    // Without a match this is a null element, on which the attribute readers return their
    // defaults.
    return element.firstChildElement(tag);
}

int XmlSupport::getIntAttribute(const QDomElement& element, const QString& name, int defaultValue)
{
    if (!element.hasAttribute(name)) {
        return defaultValue;
    }
    bool ok = false;
    // The whole trimmed text has to be a number: " 12 " gives 12, while "12px" gives the default.
    const int v = element.attribute(name).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

bool XmlSupport::getBooleanAttribute(const QDomElement& element, const QString& name, bool defaultValue)
{
    if (!element.hasAttribute(name)) {
        return defaultValue;
    }
    const QString v = element.attribute(name).trimmed().toLower();
    // Case and outer blanks do not matter, so " TRUE " counts as true; other words such as "yes"
    // give the default.
    if (v == QLatin1String("true") || v == QLatin1String("1")) {
        return true;
    }
    if (v == QLatin1String("false") || v == QLatin1String("0")) {
        return false;
    }
    return defaultValue;
}

double XmlSupport::getDoubleAttribute(const QDomElement& element, const QString& name, double defaultValue)
{
    if (!element.hasAttribute(name)) {
        return defaultValue;
    }
    bool ok = false;
    const double v = element.attribute(name).trimmed().toDouble(&ok);
    return ok ? v : defaultValue;
}

void XmlSupport::setIntAttribute(QXmlStreamWriter* writer, const QString& name, int value)
{
    writer->writeAttribute(name, QString::number(value));
}

void XmlSupport::setBooleanAttribute(QXmlStreamWriter* writer, const QString& name, bool value)
{
    writer->writeAttribute(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void XmlSupport::setDoubleAttribute(QXmlStreamWriter* writer, const QString& name, double value)
{
    // With 17 significant digits a double reads back as exactly the same value.
    writer->writeAttribute(name, QString::number(value, 'g', 17));
}

} // namespace internal
} // namespace mvc
