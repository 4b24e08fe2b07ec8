/*
 * Defines what a plug-in implements to fill a grid supplied by the caller from a file; each
 * importer names a single grid type.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

class QWidget;
class v4InputGrid;

// A grid import format offered by a plug-in.
class GridImporterI {
public:
    virtual ~GridImporterI() {}
    virtual QString caption() const = 0;
    virtual int gridType() const = 0;
    virtual QStringList fileFilters() const = 0;
    virtual bool importGrid(v4InputGrid* grid, const QString& fileName, const QString& selectedFilter,
                            QWidget* parent) = 0;
};

// Must differ from the exporter's string, since qobject_cast identifies the interface by it.
Q_DECLARE_INTERFACE(GridImporterI, "org.umbo.GUI.Plugin.GridImporterInterface")
