#pragma once

#include <QString>

class CoordinateSystem;
class QXmlStreamWriter;

// The head of a LandXML 1.2 document.
class LandXmlUtil {
public:
    // Opens the root element "LandXML" with its namespace, version, date and
    // time; the end of the document closes it.
    static void writeStartLandXml(QXmlStreamWriter* stream);
    static void writeProjectForMlit(QXmlStreamWriter* stream, const QString& name);
    static void writeApplication(QXmlStreamWriter* stream);
    // Nothing for a null coordinate system.
    static void writeCoordinateSystem(QXmlStreamWriter* stream, const CoordinateSystem* cs);
    // Metric units: metres, square metres, cubic metres, degrees.
    static void writeUnits(QXmlStreamWriter* stream);

private:
    LandXmlUtil() = delete;
};
