/*
 * Reads a whole raster into memory, band by band, and merges the bands into one value and one
 * has-data flag per cell. The dataset is then closed, and the flagged cells become points row by
 * row.
 */
#include "tingdal/GdalPointSetImporter.h"

#include "common/exception/FileOpenException.h"
#include "common/exception/InvalidFileFormatException.h"

#include <gdal.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tingdal {

using common::exception::InvalidFileFormatException;

namespace {

// Lets unique_ptr close the dataset on the throwing paths too.
struct DatasetCloser {
    void operator()(void* dataset) const { GDALClose(dataset); }
};

// Whether a cell value is the band's no-data value.
struct NoData {
    // Without a no-data value in the band, set stays false and every cell counts as data. NaN
    // never equals itself, so a NaN marker needs its own test.
    explicit NoData(GDALRasterBandH band)
    {
        int has = 0;
        value = GDALGetRasterNoDataValue(band, &has);
        set = has != 0;
        isNan = set && std::isnan(value);
    }
    bool operator()(double v) const { return set && (isNan ? std::isnan(v) : v == value); }

    bool set;
    bool isNan;
    double value;
};

} // namespace

// GDALOpen finds no driver until they are registered; repeating the call is harmless.
GdalPointSetImporter::GdalPointSetImporter() { GDALAllRegister(); }

GdalPointSetImporter::GdalPointSetImporter(const GdalPointSetImporter&) : tin::io::PointSetImporter() {}

GdalPointSetImporter& GdalPointSetImporter::operator=(const GdalPointSetImporter&) { return *this; }

GdalPointSetImporter::~GdalPointSetImporter() = default;

tin::core::PointSet GdalPointSetImporter::importPointSet(const char* path) const
{
    std::unique_ptr<void, DatasetCloser> dataset(GDALOpen(path, GA_ReadOnly));
    if (!dataset) throw common::exception::FileOpenException(path);
    double gt[6];
    if (GDALGetGeoTransform(dataset.get(), gt) != CE_None) {
        throw InvalidFileFormatException("GeoTransform information not available.", path);
    }

    // The value of each cell: the last band's that has data there.
    const int nx = GDALGetRasterXSize(dataset.get());
    const int ny = GDALGetRasterYSize(dataset.get());
    // Widened before multiplying, since 50000 by 50000 cells would overflow an int.
    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    std::vector<double> values;
    std::vector<char> hasValue;
    const int bands = GDALGetRasterCount(dataset.get());
    for (int b = 1; b <= bands; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(dataset.get(), b);
        const NoData noData(band);
        std::vector<double> read;
        // Band 1 is read straight into values; later bands go to a scratch buffer and overwrite
        // only cells where they have data.
        std::vector<double>& buffer = b == 1 ? values : read;
        buffer.assign(cells, 0.0);
        if (GDALRasterIO(band, GF_Read, 0, 0, nx, ny, buffer.data(), nx, ny, GDT_Float64, 0, 0) != CE_None) {
            throw InvalidFileFormatException("Band " + std::to_string(b) + " cannot be read.", path);
        }
        if (&buffer == &values) {
            hasValue.resize(cells);
            for (size_t i = 0; i < cells; ++i) hasValue[i] = !noData(values[i]);
            continue;
        }
        for (size_t i = 0; i < cells; ++i) {
            if (noData(read[i])) continue;
            values[i] = read[i];
            hasValue[i] = 1;
        }
    }
    dataset.reset();
    hasValue.resize(cells); // no band: no point

    tin::core::PointSet points;
    for (int r = 0; r < ny; ++r) {
        // With a top edge at 2007.5 and gt[5] = -2.5, row 0 lies at 2006.25.
        const double y = gt[3] + (r + 0.5) * gt[5];
        for (int c = 0; c < nx; ++c) {
            const size_t i = static_cast<size_t>(r) * nx + c;
            if (hasValue[i]) points.addPoint(tin::core::Point(gt[0] + (c + 0.5) * gt[1], y, values[i]));
        }
    }
    return points;
}

} // namespace tingdal
