/*
 * Writes the opening parts of a LandXML document straight to the caller's stream, one element per
 * method. The root element stays open after its method returns, so the other elements become its
 * children when written afterwards.
 */
#include "LandXmlUtil.h"

#include <QDateTime>
#include <QXmlStreamWriter>

#include "CoordinateSystem.h"

void LandXmlUtil::writeStartLandXml(QXmlStreamWriter* stream)
{
    // The clock is read once so that date and time agree even when midnight passes between the two
    // attributes.
    const QDateTime now = QDateTime::currentDateTime();
    stream->writeStartElement("LandXML");
    stream->writeDefaultNamespace("http://www.landxml.org/schema/LandXML-1.2");
    stream->writeAttribute("version", "1.2");
    stream->writeAttribute("date", now.toString("yyyy-MM-dd"));
    stream->writeAttribute("time", now.toString("HH:mm:ss"));
}

void LandXmlUtil::writeProjectForMlit(QXmlStreamWriter* stream, const QString& name)
{
    // An empty element needs no closing call; attributes attach to it until something else is
    // written.
    stream->writeEmptyElement("Project");
    stream->writeAttribute("name", name);
}

void LandXmlUtil::writeApplication(QXmlStreamWriter* stream)
{
    stream->writeEmptyElement("Application");
    stream->writeAttribute("name", "Kelpa");
    stream->writeAttribute("manufacturer", "Kelpa");
    stream->writeAttribute("version", "1.0");
}

void LandXmlUtil::writeCoordinateSystem(QXmlStreamWriter* stream, const CoordinateSystem* cs)
{
    if (!cs) return;
    stream->writeEmptyElement("CoordinateSystem");
    stream->writeAttribute("name", cs->name());
    // A code of 0 leaves the attribute out, while 4326 gives epsgCode="4326".
    if (cs->epsgCode() > 0) stream->writeAttribute("epsgCode", QString::number(cs->epsgCode()));
}

void LandXmlUtil::writeUnits(QXmlStreamWriter* stream)
{
    stream->writeStartElement("Units");
    stream->writeEmptyElement("Metric");
    stream->writeAttribute("linearUnit", "meter");
    stream->writeAttribute("areaUnit", "squareMeter");
    stream->writeAttribute("volumeUnit", "cubicMeter");
    stream->writeAttribute("angularUnit", "decimal degrees");
    stream->writeAttribute("directionUnit", "decimal degrees");
    stream->writeEndElement();
}
