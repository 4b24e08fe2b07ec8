/*
 * Describes the VTK format for structured 2-D grids and leaves the whole import to importVtkGrid,
 * including the error boxes.
 */
#include "StructuredGridVtkReader.h"

#include "VtkGridImport.h"
#include "v4Grid.h"

StructuredGridVtkReader::~StructuredGridVtkReader() = default;

QString StructuredGridVtkReader::caption() const { return tr("VTK file"); }

int StructuredGridVtkReader::gridType() const { return GRIDTYPE_STRUCTURED2D; }

QStringList StructuredGridVtkReader::fileFilters() const { return QStringList() << tr("VTK files (*.vtk)"); }

bool StructuredGridVtkReader::importGrid(v4InputGrid* grid, const QString& fileName, const QString& /*selectedFilter*/,
                                         QWidget* parent)
{
    // The grid type selects the VTK reader, and the class name is the context for translating the
    // messages.
    return importVtkGrid(grid, fileName, parent, GRIDTYPE_STRUCTURED2D, "StructuredGridVtkReader");
}
