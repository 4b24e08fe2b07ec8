#pragma once

#include "tin/io/PointSetImporter.h"

#if defined(_WIN32)
#if defined(TAFOTINGDAL_BUILD)
#define TINGDAL_EXPORT __declspec(dllexport)
#else
#define TINGDAL_EXPORT __declspec(dllimport)
#endif
#else
#define TINGDAL_EXPORT __attribute__((visibility("default")))
#endif

namespace tingdal {

// Any raster that GDAL opens (GeoTIFF, ASCII grid, ...) as one point per cell
// with data, at the cell centre: x = gt[0] + (c + 0.5) gt[1],
// y = gt[3] + (r + 0.5) gt[5] (the rotation terms are not used). A cell whose
// value equals its band's no-data value gives nothing for that band; where
// several bands have data, the last band's value is taken. Each position is
// added once.
//
// Errors: FileOpenException when GDAL opens no dataset;
// InvalidFileFormatException with "GeoTransform information not available."
// for a raster without georeference, and when a band cannot be read.
class TINGDAL_EXPORT GdalPointSetImporter : public tin::io::PointSetImporter {
public:
    GdalPointSetImporter();
    GdalPointSetImporter(const GdalPointSetImporter&);
    GdalPointSetImporter& operator=(const GdalPointSetImporter&);
    ~GdalPointSetImporter() override;

    tin::core::PointSet importPointSet(const char* path) const override;
};

} // namespace tingdal
