#pragma once

class QString;
class QWidget;
class v4InputGrid;

// Fills a structured (kind 4) or unstructured (kind 5) 2-D grid from a legacy
// VTK file read through a fresh temporary copy. On any failure it shows an
// error box (texts translated in the given context), leaves the grid as it
// was and returns false. The copy is removed on every path.
bool importVtkGrid(v4InputGrid* grid, const QString& fileName, QWidget* parent, int gridType,
                   const char* translationContext);
