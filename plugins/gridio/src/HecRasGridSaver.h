/*
 * Declares a Qt plugin class: Q_PLUGIN_METADATA lets Qt load it from a library, and Q_INTERFACES
 * lets qobject_cast reach its GridExporterI side, whose calls cover the description of the format
 * and the export.
 */
#pragma once

#include <QObject>

#include "GridExporterI.h"

// Writes a 1.5-D grid with cross sections as HEC-RAS geometry text.
class HecRasGridSaver : public QObject, public GridExporterI {
    Q_OBJECT
    Q_INTERFACES(GridExporterI)
    Q_PLUGIN_METADATA(IID "org.umbo.GUI.Plugin.GridExporterInterface")

public:
    ~HecRasGridSaver() override;
    QString caption() const override;
    bool isGridTypeSupported(int gridType) const override;
    QStringList fileFilters() const override;
    bool exportGrid(v4InputGrid* grid, const QString& fileName, const QString& selectedFilter, CoordinateSystem* cs,
                    QWidget* parent) override;
};
