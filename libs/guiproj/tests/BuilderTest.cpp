/*
 * Checks the list of projection pairs that the builder supplies, first by its contents and then by
 * its numbers. Lookups by name must return the expected captions and definitions, or null for
 * names without a pair. A geographic pair must hand degrees back unchanged. For the plane zones, a
 * grid of points goes through both the pair and the external cs2cs program, and the two results
 * are compared before the pair maps its own result back. That last test needs a POSIX shell with
 * cs2cs on the path and a writable /tmp.
 */
#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "proj/ProjectionPairLonLatDegreeToPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using guiproj::EllipseToPlaneProjectionPairBuilder;

namespace {

// The static local is constructed on the first call and then shared, so the list is built once for
// all tests here. It is handed out as const because a change made by one test would be seen by the
// next.
const EllipseToPlaneProjectionPairBuilder& builder()
{
    static EllipseToPlaneProjectionPairBuilder b(nullptr);
    return b;
}

double parameter(const std::string& definition, const std::string& key, double fallback)
{
    // The escaped plus sign ties the match to the start of a key. For key "lon_0", the text
    // "+lon_0=129.5" gives 129.5; a definition without the key gives the fallback. The key goes
    // into the pattern unescaped, so it must hold no regex metacharacters.
    std::smatch m;
    if (std::regex_search(definition, m, std::regex("\\+" + key + "=(-?[0-9.]+)"))) return std::stod(m[1]);
    return fallback;
}

// Runs cs2cs on "a b" lines and returns the first two numbers of every output line.
std::vector<std::pair<double, double>> cs2cs(const std::string& args, const std::vector<std::pair<double, double>>& in)
{
    // mkstemp overwrites the X characters in place, so this has to be a writable array and not a
    // string literal.
    char path[] = "/tmp/guiproj_cs2cs_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    {
        // The enclosing block closes the stream, and so flushes it, before the command below reads
        // the file.
        std::ofstream f(path);
        // Seventeen significant digits carry a double through text without loss.
        f.precision(17);
        for (const auto& p : in) f << p.first << ' ' << p.second << '\n';
    }
    const std::string command = "cs2cs -f %.10f " + args + " < " + path;
    std::vector<std::pair<double, double>> out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            double a, b;
            // Lines that do not start with two numbers are dropped, so the result can be shorter
            // than the input. Callers must compare the sizes before indexing.
            if (std::sscanf(line, "%lf %lf", &a, &b) == 2) out.emplace_back(a, b);
        }
        pclose(pipe);
    }
    std::remove(path);
    return out;
}

} // namespace

TEST(EllipseToPlaneProjectionPairBuilder, ReadsTheBuiltInList)
{
    const auto& b = builder();
    ASSERT_EQ(3854u, b.projectionPairs().size());
    EXPECT_EQ("EPSG:3819", b.projectionPairs().front()->name());
    EXPECT_EQ("EPSG:3819: HD1909", b.projectionPairs().front()->caption());

    const proj::ProjectionPair* jgd = b.projectionPair("EPSG:2443");
    ASSERT_NE(nullptr, jgd);
    EXPECT_NE(nullptr, dynamic_cast<const proj::ProjectionPairLonLatDegreeToPlane*>(jgd));
    EXPECT_EQ("EPSG:2443: JGD2000 / Japan Plane Rectangular CS I", jgd->caption());
    EXPECT_EQ("+proj=latlong +ellps=GRS80", jgd->projectionFrom().definition());
    EXPECT_EQ("+proj=tmerc +lat_0=33 +lon_0=129.5 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 +towgs84=0,0,0,0,0,0,0 "
              "+units=m +no_defs",
              jgd->projectionTo().definition());

    const proj::ProjectionPair* wgs = b.projectionPair("EPSG:4326");
    ASSERT_NE(nullptr, wgs);
    EXPECT_EQ("+proj=latlong +datum=WGS84", wgs->projectionFrom().definition());
    EXPECT_EQ("EPSG:4326: WGS 84", wgs->caption());

    EXPECT_EQ(nullptr, b.projectionPair("EPSG:4005")) << "ellipsoid given by its axes only";
    EXPECT_EQ(nullptr, b.projectionPair("EPSG:999999"));
    EXPECT_EQ(nullptr, b.projectionPair(""));
}

TEST(EllipseToPlaneProjectionPairBuilder, GeographicPairsGiveDegrees)
{
    const proj::ProjectionPair* wgs = builder().projectionPair("EPSG:4326");
    ASSERT_NE(nullptr, wgs);
    double lon, lat;
    // The tolerance also pins the unit: a longitude returned in radians would be about 2.44
    // instead of 139.75.
    ASSERT_TRUE(wgs->map(139.75, 35.5, &lon, &lat));
    EXPECT_NEAR(139.75, lon, 1e-12);
    EXPECT_NEAR(35.5, lat, 1e-12);
}

// Each zone's pair against cs2cs from the zone's own geographic system.
TEST(EllipseToPlaneProjectionPairBuilder, PlaneZonesAgreeWithCs2cs)
{
    struct Zone {
        int code;
        int geographic;
        bool northFirst; // cs2cs prints northing before easting
    };
    std::vector<Zone> zones;
    for (int code = 2443; code <= 2461; ++code) zones.push_back({code, 4612, true});
    for (int code = 30161; code <= 30179; ++code) zones.push_back({code, 4301, true});
    zones.push_back({3099, 4612, false});
    zones.push_back({3100, 4612, false});
    zones.push_back({32654, 4326, false});
    zones.push_back({27700, 4277, false});
    zones.push_back({2965, 4269, false});

    for (const Zone& zone : zones) {
        const std::string name = "EPSG:" + std::to_string(zone.code);
        SCOPED_TRACE(name);
        const proj::ProjectionPair* pair = builder().projectionPair(name);
        ASSERT_NE(nullptr, pair);
        const std::string& def = pair->projectionTo().definition();
        const double zoneNumber = parameter(def, "zone", 0);
        // A definition that gives a zone number and no lon_0 gets the central meridian of that
        // six-degree zone: zone 54 gives 54 * 6 - 183 = 141.
        const double lon0 = parameter(def, "lon_0", zoneNumber * 6 - 183);
        const double lat0 = parameter(def, "lat_0", 35);

        std::vector<std::pair<double, double>> latLon;
        // Twenty points in four rows of five around the origin. The integer division i / 5 runs
        // from 0 to 3, giving latitude offsets from -0.45 to 0.45 degrees; i % 5 gives longitude
        // offsets from -0.6 to 0.6. Latitude is stored first, the order in which cs2cs gets it.
        for (int i = 0; i < 20; ++i) latLon.emplace_back(lat0 + (i / 5 - 1.5) * 0.3, lon0 + (i % 5 - 2) * 0.3);
        const auto expected =
            cs2cs("EPSG:" + std::to_string(zone.geographic) + " EPSG:" + std::to_string(zone.code), latLon);
        ASSERT_EQ(latLon.size(), expected.size());
        for (size_t i = 0; i < latLon.size(); ++i) {
            double x = 0, y = 0;
            // The pair takes longitude before latitude, the reverse of the stored order.
            ASSERT_TRUE(pair->map(latLon[i].second, latLon[i].first, &x, &y));
            const double ex = zone.northFirst ? expected[i].second : expected[i].first;
            const double ey = zone.northFirst ? expected[i].first : expected[i].second;
            EXPECT_NEAR(ex, x, 1e-6);
            EXPECT_NEAR(ey, y, 1e-6);
            double lon = 0, lat = 0;
            // The reverse mapping starts from the pair's own x and y, so this measures the round
            // trip independently of cs2cs.
            ASSERT_TRUE(pair->reverseMap(x, y, &lon, &lat));
            EXPECT_NEAR(latLon[i].second, lon, 1e-9);
            EXPECT_NEAR(latLon[i].first, lat, 1e-9);
        }
    }
}
