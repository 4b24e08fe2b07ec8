/*
 * Declares a Qt plugin class that Qt can load through its metadata and that qobject_cast can turn
 * into GridImporterI; gridType names the one kind of grid it fills.
 */
#pragma once

#include <QObject>

#include "GridImporterI.h"

// Imports a structured 2-D grid from a legacy VTK structured-grid file.
class StructuredGridVtkReader : public QObject, public GridImporterI {
    Q_OBJECT
    Q_INTERFACES(GridImporterI)
    Q_PLUGIN_METADATA(IID "org.umbo.GUI.Plugin.GridImporterInterface")

public:
    ~StructuredGridVtkReader() override;
    QString caption() const override;
    int gridType() const override;
    QStringList fileFilters() const override;
    bool importGrid(v4InputGrid* grid, const QString& fileName, const QString& selectedFilter,
                    QWidget* parent) override;
};
