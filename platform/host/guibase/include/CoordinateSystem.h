#pragma once

#include <QString>

// A plane coordinate system of the host: its name and EPSG code (0 when it
// has none).
class CoordinateSystem {
public:
    CoordinateSystem(const QString& name, int epsgCode) : m_name(name), m_epsgCode(epsgCode) {}

    const QString& name() const { return m_name; }
    int epsgCode() const { return m_epsgCode; }

private:
    QString m_name;
    int m_epsgCode;
};
