/*
 * Exception with which the loader reports a file it cannot turn into an image.
 */
#pragma once

#include "GdalimgExport.h"

#include <stdexcept>
#include <string>

namespace gdalimg {

class GDALIMG_EXPORT GdalImageLoadError : public std::runtime_error {
public:
    explicit GdalImageLoadError(const std::string& message);
    ~GdalImageLoadError() override;
};

} // namespace gdalimg
