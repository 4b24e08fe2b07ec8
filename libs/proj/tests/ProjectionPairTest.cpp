/*
 * Checks pairs against real PROJ conversions: titles, both directions, datum terms, degrees versus
 * radians, failures, and the life of the handles across free, copy and assignment. Most tests use
 * a Japanese plane system on GRS80 whose origin lies at 129.5 degrees east, 33 north, so expected
 * values there are easy to derive. Exact comparisons appear where two routes should run the same
 * computation, tolerances where a result is compared with a known number.
 */
#include "proj/ProjectionPair.h"
#include "proj/ProjectionPairLonLatDegreeToPlane.h"
#include "proj/ProjectionPairPlaneToLonLatDegree.h"
#include "vec/Vector2D.h"

#include <gtest/gtest.h>

#include <memory>

using proj::Projection;
using proj::ProjectionPair;
using proj::ProjectionPairLonLatDegreeToPlane;
using proj::ProjectionPairPlaneToLonLatDegree;

namespace {

const std::string LONLAT_GRS80 = "+proj=latlong +ellps=GRS80";
// JGD2000 / Japan Plane Rectangular CS I, as the built-in list gives it.
const std::string JGD2000_I = "+proj=tmerc +lat_0=33 +lon_0=129.5 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 "
                              "+towgs84=0,0,0,0,0,0,0 +units=m +no_defs";

ProjectionPairLonLatDegreeToPlane jgd2000Pair()
{
    return ProjectionPairLonLatDegreeToPlane("EPSG:2443", "JGD2000 / Japan Plane Rectangular CS I", LONLAT_GRS80,
                                             JGD2000_I);
}

} // namespace

TEST(ProjectionPair, CaptionIsComposedFromNameAndTitle)
{
    ProjectionPair pair(LONLAT_GRS80, JGD2000_I);
    EXPECT_EQ("NoName", pair.name());
    EXPECT_EQ("NoName: NoTitle", pair.caption());
    EXPECT_EQ("NoName", pair.projectionFrom().name());
    EXPECT_EQ(JGD2000_I, pair.projectionTo().definition());

    const auto jgd = jgd2000Pair();
    EXPECT_EQ("EPSG:2443: JGD2000 / Japan Plane Rectangular CS I", jgd.caption());
    EXPECT_EQ("epsg:2443: jgd2000 / japan plane rectangular cs i", jgd.searchTarget());

    pair.setName("EPSG:4326");
    // The caption was composed in the constructor and is rebuilt by setCaption alone.
    EXPECT_EQ("NoName: NoTitle", pair.caption()) << "the name alone changes";
    pair.setCaption("WGS 84");
    EXPECT_EQ("EPSG:4326: WGS 84", pair.caption());
    EXPECT_EQ("epsg:4326: wgs 84", pair.searchTarget());
    // With an empty name the title stands alone, without a leading ": ".
    pair.setName("");
    pair.setCaption("WGS 84");
    EXPECT_EQ("WGS 84", pair.caption());
}

TEST(ProjectionPair, LonLatDegreesMapToThePlaneAndBack)
{
    const auto pair = jgd2000Pair();
    // Starting at 99 shows that map really writes the outputs, since the expected result is 0.
    double x = 99, y = 99;
    ASSERT_TRUE(pair.map(129.5, 33, &x, &y));
    // The point is the projection's own origin (lon_0, lat_0), and x_0 and y_0 are 0.
    EXPECT_NEAR(0, x, 1e-3);
    EXPECT_NEAR(0, y, 1e-3);
    double lon = 0, lat = 0;
    ASSERT_TRUE(pair.reverseMap(0, 0, &lon, &lat));
    EXPECT_NEAR(129.5, lon, 1e-12);
    EXPECT_NEAR(33, lat, 1e-12);

    // One kilometre north of the origin along the central meridian.
    vec::Vector2D plane;
    ASSERT_TRUE(pair.map(vec::Vector2D(129.5, 33.009), &plane));
    EXPECT_NEAR(0, plane.x(), 1e-6);
    // 0.009 degrees of latitude at about 110.9 km per degree is some 998 m, and the scale factor
    // 0.9999 takes off only 0.1 m.
    EXPECT_NEAR(998.0, plane.y(), 1.0);
    vec::Vector2D back;
    ASSERT_TRUE(pair.reverseMap(plane, &back));
    EXPECT_NEAR(129.5, back.x(), 1e-11);
    EXPECT_NEAR(33.009, back.y(), 1e-11);
}

TEST(ProjectionPair, DatumTermsNeverShiftThePoint)
{
    // OSGB36 with its datum: the plane result is the projection on the Airy
    // ellipsoid alone, as the old interface gave it.
    ProjectionPairLonLatDegreeToPlane withDatum(
        "+proj=latlong +datum=OSGB36",
        "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +datum=OSGB36 +units=m +no_defs");
    ProjectionPairLonLatDegreeToPlane withEllipsoid(
        "+proj=latlong +ellps=airy",
        "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy +units=m");
    double x1, y1, x2, y2;
    ASSERT_TRUE(withDatum.map(-2.5, 52, &x1, &y1));
    ASSERT_TRUE(withEllipsoid.map(-2.5, 52, &x2, &y2));
    // Exact equality holds because +datum=OSGB36 is rewritten to +ellps=airy, which gives both
    // pairs the same projection parameters.
    EXPECT_EQ(x2, x1);
    EXPECT_EQ(y2, y1);
    // The point lies half a degree west of the central meridian at -2, so x falls below the false
    // easting of 400000.
    EXPECT_NEAR(365678.130947, x1, 1e-6);
    EXPECT_NEAR(233671.743101, y1, 1e-6);
}

TEST(ProjectionPair, GeographicTargetSpeaksDegrees)
{
    // A degree pair whose target is itself latitude-longitude (another prime meridian).
    ProjectionPairLonLatDegreeToPlane pair(LONLAT_GRS80, "+proj=longlat +ellps=GRS80 +pm=10 +no_defs");
    double lon = 0, lat = 0;
    ASSERT_TRUE(pair.map(12.5, 40, &lon, &lat));
    // Longitude is counted from the target's prime meridian at 10 degrees: 12.5 - 10 = 2.5.
    EXPECT_NEAR(2.5, lon, 1e-12);
    EXPECT_NEAR(40, lat, 1e-12);
    ASSERT_TRUE(pair.reverseMap(2.5, 40, &lon, &lat));
    EXPECT_NEAR(12.5, lon, 1e-12);
    EXPECT_NEAR(40, lat, 1e-12);

    std::unique_ptr<ProjectionPair> reverse(pair.buildReverseProjection());
    // The reverse pair has a geographic source, so this input goes through the conditional scaling
    // from degrees to radians.
    ASSERT_TRUE(reverse->map(2.5, 40, &lon, &lat));
    EXPECT_NEAR(12.5, lon, 1e-12);

    // The base class speaks PROJ's own units: radians.
    ProjectionPair radians(LONLAT_GRS80, "+proj=longlat +ellps=GRS80 +pm=10");
    ASSERT_TRUE(radians.map(0.2, 0.5, &lon, &lat));
    // The meridian offset is 10 degrees in radians, about 0.1745, which leaves about 0.0255.
    EXPECT_NEAR(0.2 - 10 * 0.017453292519943295, lon, 1e-15);
    EXPECT_NEAR(0.5, lat, 1e-15);
}

TEST(ProjectionPair, FailedConversionReportsAndKeepsOutputs)
{
    // pairBroken marks definitions PROJ cannot open, where both directions must fail. In the pole
    // case only the point is bad: read as plane coordinates, 130 and 95 lie close to the origin
    // and would convert.
    struct Case {
        const char* what;
        std::string to;
        double x, y;
        bool pairBroken;
    };
    const Case cases[] = {
        {"unknown projection", "+proj=nosuchthing +ellps=GRS80", 130, 33, true},
        {"empty definition", "", 130, 33, true},
        {"latitude beyond the pole", JGD2000_I, 130, 95, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectionPairLonLatDegreeToPlane pair(LONLAT_GRS80, c.to);
        // 7 and 8 are markers that must survive each failed call.
        double x = 7, y = 8;
        EXPECT_FALSE(pair.map(c.x, c.y, &x, &y));
        if (c.pairBroken) {
            EXPECT_FALSE(pair.reverseMap(c.x, c.y, &x, &y));
        }
        EXPECT_EQ(7, x);
        EXPECT_EQ(8, y);
        vec::Vector2D v(7, 8);
        EXPECT_FALSE(pair.map(vec::Vector2D(c.x, c.y), &v));
        EXPECT_EQ(7, v.x());
        EXPECT_EQ(8, v.y());
    }
}

TEST(ProjectionPair, BrokenPairFailsUntilFreed)
{
    ProjectionPairLonLatDegreeToPlane pair(LONLAT_GRS80, "+proj=nosuchthing");
    double x = 0, y = 0;
    EXPECT_FALSE(pair.map(129.5, 33, &x, &y));
    // Replaces the definition inside the pair but leaves its opened flag set, so the next map
    // still finds no transform.
    pair.projectionTo() = Projection(JGD2000_I);
    EXPECT_FALSE(pair.map(129.5, 33, &x, &y)) << "the handles stay as opened";
    // Clears the flag, and the following map builds a pipeline from the new definition.
    pair.free();
    EXPECT_TRUE(pair.map(129.5, 33, &x, &y));
    EXPECT_NEAR(0, x, 1e-3);
}

TEST(ProjectionPair, ReversePairs)
{
    const auto pair = jgd2000Pair();
    std::unique_ptr<ProjectionPair> reverse(pair.buildReverseProjection());
    // The concrete type matters, because its hooks decide which end is in degrees.
    ASSERT_NE(nullptr, dynamic_cast<ProjectionPairPlaneToLonLatDegree*>(reverse.get()));
    EXPECT_EQ(pair.name(), reverse->name());
    EXPECT_EQ(pair.caption(), reverse->caption());
    EXPECT_EQ(pair.searchTarget(), reverse->searchTarget());
    EXPECT_EQ(JGD2000_I, reverse->projectionFrom().definition());

    double x1, y1, x2, y2;
    ASSERT_TRUE(reverse->map(-12345.6, 23456.7, &x1, &y1));
    ASSERT_TRUE(pair.reverseMap(-12345.6, 23456.7, &x2, &y2));
    // Mapping with the reversed pair and reverse mapping with the original run the same steps, so
    // the results match exactly.
    EXPECT_EQ(x2, x1);
    EXPECT_EQ(y2, y1);
    ASSERT_TRUE(reverse->reverseMap(x1, y1, &x2, &y2));
    EXPECT_NEAR(-12345.6, x2, 1e-6);
    EXPECT_NEAR(23456.7, y2, 1e-6);

    std::unique_ptr<ProjectionPair> again(reverse->buildReverseProjection());
    EXPECT_NE(nullptr, dynamic_cast<ProjectionPairLonLatDegreeToPlane*>(again.get()));
    EXPECT_EQ(pair.caption(), again->caption());

    // Copying into a plain ProjectionPair slices off the subclass, so the base version of
    // buildReverseProjection runs and gives default titles.
    std::unique_ptr<ProjectionPair> plain(ProjectionPair(pair).buildReverseProjection());
    EXPECT_EQ("NoName", plain->name());
    EXPECT_EQ("NoName: NoTitle", plain->caption());
    EXPECT_EQ(JGD2000_I, plain->projectionFrom().definition());
}

TEST(ProjectionPair, FreeCopyAndAssignKeepResults)
{
    auto pair = jgd2000Pair();
    double x1, y1, x2, y2;
    ASSERT_TRUE(pair.map(130, 33.5, &x1, &y1));
    pair.free();
    // The second call finds null handles and does nothing.
    pair.free();
    ASSERT_TRUE(pair.map(130, 33.5, &x2, &y2));
    // The pipeline is rebuilt from unchanged definitions, so the results are identical.
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);

    {
        ProjectionPairLonLatDegreeToPlane copy(pair);
        EXPECT_EQ(pair.caption(), copy.caption());
        ASSERT_TRUE(copy.map(130, 33.5, &x2, &y2));
        EXPECT_EQ(x1, x2);
        copy.free();
    } // the copy frees only its own handles
    ASSERT_TRUE(pair.map(130, 33.5, &x2, &y2));
    EXPECT_EQ(x1, x2);

    ProjectionPairLonLatDegreeToPlane other(LONLAT_GRS80, "+proj=utm +zone=54 +ellps=GRS80");
    // Opens handles for UTM zone 54 first, so the assignment below has to discard them; a stale
    // pipeline would give different coordinates.
    ASSERT_TRUE(other.map(141, 35, &x2, &y2));
    other = pair;
    EXPECT_EQ(pair.caption(), other.caption());
    ASSERT_TRUE(other.map(130, 33.5, &x2, &y2));
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);

    ProjectionPairLonLatDegreeToPlane moved(std::move(other));
    ASSERT_TRUE(moved.map(130, 33.5, &x2, &y2));
    EXPECT_EQ(x1, x2);
}
