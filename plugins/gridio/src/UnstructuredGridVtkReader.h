/*
 * Declares the unstructured counterpart among the Qt import plugins: the metadata makes it
 * loadable, Q_INTERFACES exposes GridImporterI to qobject_cast, and importGrid reports success as
 * a bool.
 */
#pragma once

#include <QObject>

#include "GridImporterI.h"

// Imports an unstructured 2-D grid from a legacy VTK unstructured-grid file.
class UnstructuredGridVtkReader : public QObject, public GridImporterI {
    Q_OBJECT
    Q_INTERFACES(GridImporterI)
    Q_PLUGIN_METADATA(IID "org.umbo.GUI.Plugin.GridImporterInterface")

public:
    ~UnstructuredGridVtkReader() override;
    QString caption() const override;
    int gridType() const override;
    QStringList fileFilters() const override;
    bool importGrid(v4InputGrid* grid, const QString& fileName, const QString& selectedFilter,
                    QWidget* parent) override;
};
