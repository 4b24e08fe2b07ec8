/*
 * Defines what a plug-in implements to write a grid to a file; one exporter can accept several
 * grid types.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

class CoordinateSystem;
class QWidget;
class v4InputGrid;

// A grid export format offered by a plug-in.
class GridExporterI {
public:
    virtual ~GridExporterI() {}
    virtual QString caption() const = 0;
    virtual bool isGridTypeSupported(int gridType) const = 0;
    virtual QStringList fileFilters() const = 0;
    virtual bool exportGrid(v4InputGrid* grid, const QString& fileName, const QString& selectedFilter,
                            CoordinateSystem* cs, QWidget* parent) = 0;
};

// qobject_cast matches plug-ins by this string, so host and plug-ins must be built with the same
// one.
Q_DECLARE_INTERFACE(GridExporterI, "org.umbo.GUI.Plugin.GridExporterInterface")
