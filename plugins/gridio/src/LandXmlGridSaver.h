#pragma once

#include <QObject>

#include "GridExporterI.h"

// Writes a structured or unstructured 2-D grid as a LandXML TIN surface.
class LandXmlGridSaver : public QObject, public GridExporterI {
    Q_OBJECT
    Q_INTERFACES(GridExporterI)
    Q_PLUGIN_METADATA(IID "org.umbo.GUI.Plugin.GridExporterInterface")

public:
    ~LandXmlGridSaver() override;
    QString caption() const override;
    bool isGridTypeSupported(int gridType) const override;
    QStringList fileFilters() const override;
    bool exportGrid(v4InputGrid* grid, const QString& fileName, const QString& selectedFilter, CoordinateSystem* cs,
                    QWidget* parent) override;
};
