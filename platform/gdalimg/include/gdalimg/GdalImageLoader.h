#pragma once

#include "GdalimgExport.h"

#include <string>

namespace gdalimg {

class GdalImage;

class GDALIMG_EXPORT GdalImageLoader {
public:
    // Registers the GDAL drivers; safe to call more than once.
    static void init();

    // Reads the image file through GDAL. When the file carries a
    // georeference (GeoTIFF tags or a world file), the image's setting holds
    // it and isSettingLoaded() is true. The caller owns the result.
    // Throws GdalImageLoadError.
    static GdalImage* load(const std::string& path);

    // Largest image accepted, in pixels.
    static const long long MAX_PIXELS;

private:
    GdalImageLoader() = delete;
};

} // namespace gdalimg
