/*
 * Tests how an image is placed in a view, from the margins to a rectangle and from a dragged
 * position back to the margins, and how its settings react to resizing, saving and assignment. The
 * containers are used without a window, and the view size is passed in by each call that needs it.
 */
#include "HostTestSupport.h"
#include "ImageSettingContainer.h"
#include "IntContainer.h"

#include <QDomDocument>
#include <QResizeEvent>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {

using Position = ImageSettingContainer::Position;

TEST(ImageSettingContainer, PlacementAndItsInverseAtEveryPosition)
{
    const QSize view(200, 100);
    struct Case {
        Position position;
        QPoint topLeft;
    };
    // a 20 x 10 image with margins of 10 % of the width and 20 % of the height
    const Case cases[] = {
        {Position::TopLeft, {20, 20}}, {Position::Top, {90, 20}},          {Position::TopRight, {160, 20}},
        {Position::Left, {20, 45}},    {Position::Right, {160, 45}},       {Position::BottomLeft, {20, 70}},
        {Position::Bottom, {90, 70}},  {Position::BottomRight, {160, 70}},
    };
    for (const Case& c : cases) {
        ImageSettingContainer s;
        s.position = static_cast<int>(c.position);
        s.horizontalMargin = 0.1;
        s.verticalMargin = 0.2;
        s.width = 20;
        s.height = 10;
        EXPECT_EQ(QRect(c.topLeft, QSize(20, 10)), s.imageRect(view)) << static_cast<int>(c.position);
        s.setImageTopLeft(c.topLeft + QPoint(4, 6), view);
        // Moving by (4, 6) must show up in the rectangle, except along a centred direction, which
        // has no margin to change: Top and Bottom ignore the 4, Left and Right the 6.
        EXPECT_EQ(QRect(c.topLeft, QSize(20, 10)).topLeft() +
                      QPoint(c.position == Position::Top || c.position == Position::Bottom ? 0 : 4,
                             c.position == Position::Left || c.position == Position::Right ? 0 : 6),
                  s.imageRect(view).topLeft())
            << static_cast<int>(c.position);
    }
}

TEST(ImageSettingContainer, NegativePositionForbiddenKeepsImageInside)
{
    ImageSettingContainer s;
    s.position = static_cast<int>(Position::BottomRight);
    s.width = 20;
    s.height = 10;
    s.setImageTopLeft(QPoint(300, 300), QSize(200, 100));
    // The image's right edge would be at 320, beyond the view's 200, which only a negative margin
    // can express.
    EXPECT_LT(s.horizontalMargin.value(), 0); // allowed by default
    s.setNegativePositionForbidden(true);
    s.setImageTopLeft(QPoint(300, 300), QSize(200, 100));
    EXPECT_EQ(0.0, s.horizontalMargin.value());
    EXPECT_EQ(0.0, s.verticalMargin.value());
    // With both margins held at 0 the image sits in the corner, at (200 - 20, 100 - 10).
    EXPECT_EQ(QRect(180, 90, 20, 10), s.imageRect(QSize(200, 100)));
}

TEST(ImageSettingContainer, ResizeScalesOnlyFreeSize)
{
    for (bool fix : {true, false}) {
        ImageSettingContainer s;
        s.fixSize = fix;
        s.width = 100;
        s.height = 50;
        // QResizeEvent takes the new size first, so the view doubles in both directions and a free
        // size doubles with it.
        QResizeEvent event(QSize(800, 600), QSize(400, 300));
        s.controller()->handleResize(&event, nullptr);
        EXPECT_EQ(fix ? 100 : 200, s.width.value());
        EXPECT_EQ(fix ? 50 : 100, s.height.value());
    }
}

TEST(ImageSettingContainer, SaveLoadAndForeignAssignment)
{
    ImageSettingContainer s;
    s.position = static_cast<int>(Position::Left);
    s.horizontalMargin = 0.125;
    s.fixSize = false;
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement("Image");
    s.save(&writer);
    writer.writeEndElement();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    // The position is saved as the enumerator's number, so renumbering Position would change the
    // meaning of saved projects.
    EXPECT_EQ("3", doc.documentElement().attribute("position"));

    ImageSettingContainer loaded;
    loaded.load(doc.documentElement());
    EXPECT_EQ(static_cast<int>(Position::Left), loaded.position.value());
    EXPECT_DOUBLE_EQ(0.125, loaded.horizontalMargin.value());
    EXPECT_FALSE(loaded.fixSize.value());

    IntContainer other("position", 1);
    // Assigning through the base reference lets a container of another type in. It must be ignored
    // without an exception, even though it has the name "position" and a different value.
    XmlAttributeContainer& base = loaded;
    EXPECT_NO_THROW(base = other);
    EXPECT_EQ(static_cast<int>(Position::Left), loaded.position.value());
}

} // namespace
