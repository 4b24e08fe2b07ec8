#pragma once

#include "tingml/io/PointSetImporter.h"

#include <memory>
#include <string>

namespace proj {
class ProjectionPair;
}

namespace tingml {
namespace io {

// JPGIS GML digital elevation models, one XML file per map tile, also as ZIP
// archives of such files (".xml" or ".zip", in any letter case; any other path
// gives nothing). Every grid cell with data becomes one point at the cell
// centre, mapped from longitude and latitude to the plane by the projection
// pair. A position that several tiles give is added once, with the value of
// the last tile.
//
// Each call unpacks or copies its input into a fresh private folder inside the
// temp folder (the system's when none is set) and removes only that folder.
// Errors are common::exception::RuntimeException and its subclasses:
// InvalidFileFormatException ("Invalid file format", the reason in words and
// the path) for an unreadable archive or document, a broken header, a
// malformed tuple or surplus tuples; FileOpenException for an input that
// cannot be opened.
class TINGML_EXPORT GmlPointSetImporter : public PointSetImporter {
public:
    GmlPointSetImporter();
    GmlPointSetImporter(const GmlPointSetImporter& other);
    GmlPointSetImporter& operator=(const GmlPointSetImporter& other);
    ~GmlPointSetImporter() override;

    void setTempFolder(const char* folder);
    // Only cells whose column and row numbers are multiples of step are read.
    void setStep(int step);
    // Not owned; must be set before any import or bounding-box query.
    void setProjectionPair(proj::ProjectionPair* pair);

    // The plane rectangle of the tiles' extent; false for a path of another
    // kind or an archive without XML files (the outputs are then not written).
    bool boundingBox(const char* path, double* xMin, double* yMin, double* xMax, double* yMax) const;
    // The same, and *noPoints gets why the input can give no point whatever
    // the step and the rectangle, in words ("no tag gml:tupleList was found"),
    // or an empty text when a tuple list holds values.
    bool boundingBox(const char* path, double* xMin, double* yMin, double* xMax, double* yMax,
                     std::string* noPoints) const;
    tin::core::PointSet importPointSet(const char* path) const override;
    // Only the cells whose centres lie in the plane rectangle.
    tin::core::PointSet importPointSet(const char* path, double xMin, double yMin, double xMax, double yMax) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace io
} // namespace tingml
