/*
 * Describes the VTK format for unstructured 2-D grids and leaves the whole import to
 * importVtkGrid, including the error boxes.
 */
#include "UnstructuredGridVtkReader.h"

#include "VtkGridImport.h"
#include "v4Grid.h"

UnstructuredGridVtkReader::~UnstructuredGridVtkReader() = default;

QString UnstructuredGridVtkReader::caption() const { return tr("VTK file"); }

int UnstructuredGridVtkReader::gridType() const { return GRIDTYPE_UNSTRUCTURED2D; }

QStringList UnstructuredGridVtkReader::fileFilters() const { return QStringList() << tr("VTK files (*.vtk)"); }

bool UnstructuredGridVtkReader::importGrid(v4InputGrid* grid, const QString& fileName,
                                           const QString& /*selectedFilter*/, QWidget* parent)
{
    // importVtkGrid takes its unstructured branch for every type but GRIDTYPE_STRUCTURED2D; the
    // class name is the translation context.
    return importVtkGrid(grid, fileName, parent, GRIDTYPE_UNSTRUCTURED2D, "UnstructuredGridVtkReader");
}
