/*
 * Turns a raster file into a GdalImage through GDAL. load() registers the drivers, opens the file,
 * checks its size, reads the bands as bytes and packs them into 32-bit pixels, then derives a
 * placement from the geotransform if there is one. Failures become GdalImageLoadError, with GDAL's
 * own message where it has one. Small guard objects close the dataset and restore the error
 * handler on every way out, exceptions included.
 */
#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageLoadError.h"
#include "gdalimg/GdalImageLoader.h"

#include <gdal.h>
#include <cpl_error.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace gdalimg {

// 268435456 pixels, for example 16384 x 16384; an image of exactly this size is still accepted.
const long long GdalImageLoader::MAX_PIXELS = 256LL * 1024 * 1024;

namespace {

// Keeps GDAL from printing its errors while it lives. The reset drops messages of earlier calls,
// so lastError() cannot report an old one.
class QuietErrors {
public:
    QuietErrors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

// Owns the handle and closes it when load() returns or throws; a null handle from a failed open is
// allowed.
class Dataset {
public:
    explicit Dataset(GDALDatasetH h) : m_h{h} {}
    ~Dataset()
    {
        if (m_h != nullptr) {
            GDALClose(m_h);
        }
    }
    GDALDatasetH get() const { return m_h; }

private:
    GDALDatasetH m_h;
};

// Must be called before another GDAL call can replace the message. The fallback stands alone when
// GDAL gave no text.
std::string lastError(const std::string& fallback)
{
    const char* msg = CPLGetLastErrorMsg();
    if (msg == nullptr || *msg == '\0') {
        return fallback;
    }
    return fallback + ": " + msg;
}

// One band as bytes; other data types are stretched from their range to 0..255.
std::vector<unsigned char> readBand(GDALRasterBandH band, int w, int h, const std::string& path)
{
    std::vector<unsigned char> ret(static_cast<size_t>(w) * h);
    GDALDataType type = GDALGetRasterDataType(band);
    if (type == GDT_Byte) {
        if (GDALRasterIO(band, GF_Read, 0, 0, w, h, ret.data(), w, h, GDT_Byte, 0, 0) != CE_None) {
            throw GdalImageLoadError(lastError("Reading " + path + " failed"));
        }
        return ret;
    }
    std::vector<double> values(static_cast<size_t>(w) * h);
    if (GDALRasterIO(band, GF_Read, 0, 0, w, h, values.data(), w, h, GDT_Float64, 0, 0) != CE_None) {
        throw GdalImageLoadError(lastError("Reading " + path + " failed"));
    }
    // The range comes from finite values only, as a single NaN or infinity would spoil the stretch
    // for the whole band.
    double vmin = 0, vmax = 0;
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v)) {
            continue;
        }
        if (!any) {
            vmin = vmax = v;
            any = true;
            continue;
        }
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    double span = vmax - vmin;
    for (size_t k = 0; k < values.size(); ++k) {
        double v = values[k];
        // Values that are not finite become 0, and so does a band with one constant value, which
        // would otherwise divide by zero.
        if (!std::isfinite(v) || span <= 0) {
            ret[k] = 0;
            continue;
        }
        // With a range of 100 to 300, the value 200 gives 0.5 * 255 = 127.5, rounded to 128; the
        // ends give 0 and 255.
        ret[k] = static_cast<unsigned char>(std::lround((v - vmin) / span * 255));
    }
    return ret;
}

} // namespace

void GdalImageLoader::init()
{
    // call_once makes threads that load at the same time wait until the registration is complete.
    static std::once_flag flag;
    std::call_once(flag, []() { GDALAllRegister(); });
}

GdalImage* GdalImageLoader::load(const std::string& path)
{
    init();
    // Declared before the dataset, so it is destroyed after it and messages from closing the file
    // are silenced too.
    QuietErrors quiet;

    Dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (ds.get() == nullptr) {
        throw GdalImageLoadError(lastError(path + " could not be opened as an image"));
    }
    int w = GDALGetRasterXSize(ds.get());
    int h = GDALGetRasterYSize(ds.get());
    int bands = GDALGetRasterCount(ds.get());
    if (w <= 0 || h <= 0 || bands <= 0) {
        throw GdalImageLoadError(path + " holds no image");
    }
    // Widened before multiplying: 50000 x 50000 would overflow an int. The check comes before any
    // pixel buffer is allocated.
    if (static_cast<long long>(w) * h > MAX_PIXELS) {
        throw GdalImageLoadError(path + " is too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)");
    }

    QImage img(w, h, QImage::Format_ARGB32);
    if (img.isNull()) {
        throw GdalImageLoadError("Not enough memory for " + path);
    }

    GDALRasterBandH b1 = GDALGetRasterBand(ds.get(), 1);
    GDALColorTableH table = GDALGetRasterColorTable(b1);
    // One band is grey or an index into a colour table; a second one is taken as alpha.
    if (bands == 1 || bands == 2) {
        std::vector<unsigned char> v = readBand(b1, w, h, path);
        std::vector<unsigned char> a;
        if (bands == 2) {
            a = readBand(GDALGetRasterBand(ds.get(), 2), w, h, path);
        }
        std::vector<QRgb> palette;
        // Indices are usable only from byte bands, since readBand() stretches other types and so
        // changes their values.
        if (table != nullptr && GDALGetRasterDataType(b1) == GDT_Byte) {
            int n = GDALGetColorEntryCount(table);
            // Filled up to 256 entries, so that any byte is a valid index; entries the table lacks
            // become opaque black.
            for (int i = 0; i < 256; ++i) {
                GDALColorEntry e;
                if (i < n && GDALGetColorEntryAsRGB(table, i, &e)) {
                    palette.push_back(qRgba(e.c1, e.c2, e.c3, e.c4));
                } else {
                    palette.push_back(qRgba(0, 0, 0, 255));
                }
            }
        }
        for (int y = 0; y < h; ++y) {
            auto line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                size_t k = static_cast<size_t>(y) * w + x;
                QRgb c = palette.empty() ? qRgba(v[k], v[k], v[k], 255) : palette[v[k]];
                if (!a.empty()) {
                    // The alpha band replaces the alpha of the colour table and does not combine
                    // with it.
                    c = qRgba(qRed(c), qGreen(c), qBlue(c), a[k]);
                }
                line[x] = c;
            }
        }
    } else {
        // Bands 1 to 3 are taken as red, green and blue in that order and a fourth as alpha;
        // further bands are not read. Each band that is not bytes is stretched by its own range.
        std::vector<unsigned char> r = readBand(b1, w, h, path);
        std::vector<unsigned char> g = readBand(GDALGetRasterBand(ds.get(), 2), w, h, path);
        std::vector<unsigned char> b = readBand(GDALGetRasterBand(ds.get(), 3), w, h, path);
        std::vector<unsigned char> a;
        if (bands >= 4) {
            a = readBand(GDALGetRasterBand(ds.get(), 4), w, h, path);
        }
        for (int y = 0; y < h; ++y) {
            auto line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                size_t k = static_cast<size_t>(y) * w + x;
                line[x] = qRgba(r[k], g[k], b[k], a.empty() ? 255 : a[k]);
            }
        }
    }

    double gt[6];
    bool georef = (GDALGetGeoTransform(ds.get(), gt) == CE_None);
    // A setting has one scale and one angle, and both come from the step between columns, (gt[1],
    // gt[4]). A step of (2, 0) gives scale 2 and angle 0; one of about (0.433, 0.25) gives scale
    // 0.5 and angle 30.
    double sc = std::sqrt(gt[1] * gt[1] + gt[4] * gt[4]);
    if (georef && std::isfinite(sc) && sc > 0 && std::isfinite(gt[0]) && std::isfinite(gt[3])) {
        GdalImageSetting setting;
        // gt[0] and gt[3] are the outer corner of the top-left pixel, which is what position
        // means, so no half-pixel shift is needed.
        setting.position = QPointF(gt[0], gt[3]);
        setting.scale = std::max(sc, GdalImageSetting::scaleMin);
        setting.angle = std::atan2(gt[4], gt[1]) / M_PI * 180;
        return new GdalImage(img, setting);
    }
    return new GdalImage(img);
}

} // namespace gdalimg
