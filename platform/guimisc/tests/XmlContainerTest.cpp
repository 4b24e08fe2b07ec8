/*
 * Checks that values survive the way into XML text and back, and what loading gives when an
 * attribute is absent or unreadable. The container tests write through saveToElement(), which
 * parses the text again, and load the resulting element into a second object. The composite tests
 * use two small local classes whose members are containers themselves. The XmlSupport tests
 * exercise the attribute, child element and file helpers directly, and only the window geometry
 * test needs an application object.
 */
#include "guimisc/ErrorMessage.h"
#include "guimisc/xml/BoolContainer.h"
#include "guimisc/xml/ColorContainer.h"
#include "guimisc/xml/CompositeContainer.h"
#include "guimisc/xml/DoubleContainer.h"
#include "guimisc/xml/EnumContainerT.h"
#include "guimisc/xml/IntContainer.h"
#include "guimisc/xml/OpacityContainer.h"
#include "guimisc/xml/QPointFContainer.h"
#include "guimisc/xml/StringContainer.h"
#include "guimisc/xml/WindowGeometryContainer.h"
#include "guimisc/xml/XmlSupport.h"

#include "TestApp.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QWidget>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>

using namespace guimisc::xml;

namespace {

// Writes one element "E" with the container's attributes and parses it back.
QDomElement saveToElement(const XmlAttributeContainer& c, QString* text = nullptr)
{
    QString buffer;
    QXmlStreamWriter w(&buffer);
    w.writeStartDocument();
    w.writeStartElement("E");
    c.save(&w);
    w.writeEndElement();
    w.writeEndDocument();
    if (text != nullptr) {
        *text = buffer;
    }

    // Static, so the document outlives the call and the returned element still belongs to it.
    // Every call replaces it; the tests therefore finish with one element before asking for the
    // next.
    static QDomDocument doc;
    doc = QDomDocument();
    EXPECT_TRUE(doc.setContent(buffer)) << buffer.toStdString();
    return doc.documentElement();
}

// The value and the default must differ. dst starts at the default, so with equal ones a load()
// that did nothing would pass.
template <typename C, typename V>
void expectRoundTrip(const V& value, const V& defaultValue)
{
    C src("att", defaultValue);
    src = value;
    QDomElement e = saveToElement(src);
    C dst("att", defaultValue);
    dst.load(e);
    EXPECT_TRUE(dst.value() == value);
    // One container writes one attribute, even when its value has several parts, as a point has.
    EXPECT_EQ(1, e.attributes().count());
}

} // namespace

TEST(XmlContainers, BoolRoundTrip)
{
    expectRoundTrip<BoolContainer>(true, false);
    expectRoundTrip<BoolContainer>(false, true);
}

TEST(XmlContainers, IntRoundTrip)
{
    // Includes both ends of the int range; the default 7 is not among the values.
    for (int v : {0, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        expectRoundTrip<IntContainer>(v, 7);
    }
}

TEST(XmlContainers, DoubleRoundTripIsExact)
{
    // 0.1 and 1/3 have no exact binary form and need up to 17 significant digits to come back
    // unchanged. 1e308 and 4.9e-324 lie near the largest and at the smallest positive double.
    for (double v : {0.0, -0.0, 0.1, 1.0 / 3, -123456.789e-12, 1e308, 4.9e-324, 3.141592653589793}) {
        expectRoundTrip<DoubleContainer>(v, 2.5);
    }
    DoubleContainer inf("att", 0);
    inf = std::numeric_limits<double>::infinity();
    DoubleContainer back("att", 0);
    back.load(saveToElement(inf));
    EXPECT_TRUE(std::isinf(back.value()));
}

TEST(XmlContainers, StringRoundTrip)
{
    // Quotes, angle brackets and ampersands need escaping. Line breaks and tabs do too, since an
    // XML parser turns plain ones in an attribute into spaces. The empty string must stay empty
    // and not become "def".
    for (const char* s :
         {"", "plain", "a \"quoted\" <tag> & 'x'", "line1\nline2\ttab", "\xe6\xb2\xb3\xe5\xb7\x9d \xe5\x90\x8d"}) {
        expectRoundTrip<StringContainer>(QString::fromUtf8(s), QString("def"));
    }
}

TEST(XmlContainers, ColorRoundTrip)
{
    expectRoundTrip<ColorContainer>(QColor(Qt::red), QColor(Qt::black));
    // The alpha value of 40 has to survive along with the three colour parts.
    expectRoundTrip<ColorContainer>(QColor(10, 20, 30, 40), QColor(Qt::black));
    expectRoundTrip<ColorContainer>(QColor(), QColor(Qt::black)); // invalid stays invalid
}

TEST(XmlContainers, PointRoundTrip)
{
    expectRoundTrip<QPointFContainer>(QPointF(0.1, -1e-9), QPointF(1, 1));
    expectRoundTrip<QPointFContainer>(QPointF(-12345678.125, 1.0 / 7), QPointF());
}

TEST(XmlContainers, MissingOrBadAttributeGivesDefault)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString("<E att=\"abc\" other=\"1\"/>")));
    QDomElement e = doc.documentElement();

    IntContainer i("att", 5);
    // Set away from the default first: load() must put 5 back when "abc" is no number, not leave
    // the 9 in place.
    i = 9;
    i.load(e);
    EXPECT_EQ(5, i.value());

    DoubleContainer d("missing", 1.5);
    d = 3;
    d.load(e);
    EXPECT_EQ(1.5, d.value());

    BoolContainer b("att", true);
    b.load(e);
    EXPECT_TRUE(b.value());

    // The same "abc" that the number and bool containers refuse is a valid string.
    StringContainer s("att");
    s.load(e);
    EXPECT_EQ(QString("abc"), s.value());
}

namespace {

enum class Mode { A = 0, B = 1, C = 2 };

// Holds one container of each kind and hands their addresses to the base class, which saves and
// loads them in the order of that list.
class Setting : public CompositeContainer {
public:
    // The base class is constructed before the members, so its constructor may keep these
    // addresses but must not use the objects behind them yet.
    Setting()
        : CompositeContainer({&name, &count, &ratio, &visible, &color, &mode, &opacity, &origin}), name{"name", "none"},
          count{"count", 3}, ratio{"ratio", 0.5}, visible{"visible", true}, color{"color", QColor(Qt::blue)},
          mode{"mode", Mode::A}, opacity{}, origin{"origin", QPointF(1, 2)}
    {}
    // Starts from the default constructor so that the list points at this object's own members,
    // and then copies only the values. A copied list would refer to the members of the other
    // object.
    Setting(const Setting& other) : Setting() { copyValue(other); }
    Setting& operator=(const Setting& other)
    {
        copyValue(other);
        return *this;
    }

    StringContainer name;
    IntContainer count;
    DoubleContainer ratio;
    BoolContainer visible;
    ColorContainer color;
    EnumContainerT<Mode> mode;
    OpacityContainer opacity;
    QPointFContainer origin;
};

// A composite with a different set of members, used to provoke a mismatched assignment.
class Other : public CompositeContainer {
public:
    Other() : CompositeContainer({&v}), v{"v"} {}
    IntContainer v;
};

} // namespace

TEST(CompositeContainer, RoundTripCopyAndOrder)
{
    Setting s;
    s.name = QString("river");
    s.count = -4;
    s.ratio = 0.1;
    s.visible = false;
    s.color = QColor(1, 2, 3);
    s.mode = Mode::C;
    s.opacity = 37;
    s.origin = QPointF(-5.5, 7.25);

    QString text;
    QDomElement e = saveToElement(s, &text);
    EXPECT_EQ(8, e.attributes().count());
    // Attributes appear in the order of the constructor's list, not sorted by name.
    EXPECT_LT(text.indexOf("name="), text.indexOf("count="));
    EXPECT_LT(text.indexOf("count="), text.indexOf("origin="));

    Setting loaded;
    loaded.load(e);
    EXPECT_EQ(QString("river"), loaded.name.value());
    EXPECT_EQ(-4, loaded.count.value());
    EXPECT_EQ(0.1, loaded.ratio.value());
    EXPECT_FALSE(loaded.visible.value());
    EXPECT_EQ(QColor(1, 2, 3), loaded.color.value());
    EXPECT_EQ(Mode::C, loaded.mode.enumValue());
    EXPECT_EQ(37, loaded.opacity.value());
    EXPECT_DOUBLE_EQ(0.37, loaded.opacity.toReal());
    EXPECT_EQ(QPointF(-5.5, 7.25), loaded.origin.value());

    Setting copy(s);
    EXPECT_EQ(QString("river"), copy.name.value());
    copy.count = 100;
    EXPECT_EQ(-4, s.count.value());
    // a copy keeps its own list: loading it does not touch the source
    copy.load(saveToElement(Setting()));
    EXPECT_EQ(3, copy.count.value());
    EXPECT_EQ(-4, s.count.value());

    Setting assigned;
    // Assigning through the base reference must still reach the members of the derived object.
    XmlAttributeContainer& base = assigned;
    base = s;
    EXPECT_EQ(QString("river"), assigned.name.value());
    EXPECT_EQ(QString("name"), assigned.name.name());

    Other other;
    // The members do not correspond, so the assignment has to throw instead of copying part of the
    // values.
    EXPECT_THROW(base = other, std::bad_cast);
}

TEST(CompositeContainer, PrefixRenamesAttributes)
{
    Setting s;
    // The prefix goes in front and the old first letter becomes a capital: "left" and "count" give
    // "leftCount".
    s.setPrefix("left");
    s.count = 11;
    QDomElement e = saveToElement(s);
    EXPECT_TRUE(e.hasAttribute("leftCount"));
    EXPECT_FALSE(e.hasAttribute("count"));

    Setting t;
    t.load(e);
    // Without the prefix, t looks for "count", finds nothing and falls back to its default 3. The
    // prefix must be set before load() to read the 11.
    EXPECT_EQ(3, t.count.value());
    t.setPrefix("left");
    t.load(e);
    EXPECT_EQ(11, t.count.value());
}

TEST(OpacityContainer, DefaultAndClamp)
{
    OpacityContainer o;
    EXPECT_EQ(OpacityContainer::DEFAULT_VALUE, o.value());
    EXPECT_EQ(QString("opacity"), o.name());
    // toReal() divides by 100 and stays between 0 and 1, so 150 gives 1.0 and -3 gives 0.0.
    o = 150;
    EXPECT_EQ(1.0, o.toReal());
    o = -3;
    EXPECT_EQ(0.0, o.toReal());
    OpacityContainer half(50);
    EXPECT_EQ(0.5, half.toReal());
}

TEST(XmlSupport, AttributesRoundTripAndDefaults)
{
    QString buffer;
    QXmlStreamWriter w(&buffer);
    w.writeStartElement("E");
    XmlSupport::setIntAttribute(w, "i", -17);
    XmlSupport::setBooleanAttribute(w, "b", true);
    XmlSupport::setDoubleAttribute(&w, "d", 0.30000000000000004);
    // The attributes of "E" are written before this, because a stream writer can add none once a
    // child element has begun. Two children share a name so that the lookups below have to choose.
    w.writeStartElement("Child");
    w.writeAttribute("name", "a");
    w.writeEndElement();
    w.writeStartElement("Child");
    w.writeAttribute("name", "b");
    w.writeTextElement("Inner", "x");
    w.writeEndElement();
    w.writeEndElement();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(buffer));
    QDomElement e = doc.documentElement();
    EXPECT_EQ(-17, XmlSupport::getIntAttribute(e, "i", 0));
    EXPECT_TRUE(XmlSupport::getBooleanAttribute(e, "b", false));
    EXPECT_EQ(0.30000000000000004, XmlSupport::getDoubleAttribute(e, "d", 0));
    EXPECT_EQ(8, XmlSupport::getIntAttribute(e, "none", 8));
    EXPECT_EQ(2.5, XmlSupport::getDoubleAttribute(e, "none", 2.5));
    EXPECT_TRUE(XmlSupport::getBooleanAttribute(e, "none", true));
    // Pins that a boolean is not stored as a digit: had true been written as 1, this would return
    // 1 and not the default 4.
    EXPECT_EQ(4, XmlSupport::getIntAttribute(e, "b", 4)); // unreadable

    QDomElement first = XmlSupport::getChildNode(e, "Child");
    EXPECT_EQ(QString("a"), first.attribute("name"));
    QDomElement missing = XmlSupport::getChildNode(e, "Nothing");
    EXPECT_TRUE(missing.isNull());
    EXPECT_FALSE(missing.hasChildNodes());
    EXPECT_TRUE(XmlSupport::getChildNode(QDomElement(), "Child").isNull());

    QDomElement second = XmlSupport::getChildNodeWithAttribute(e, "Child", "name", "b");
    EXPECT_FALSE(second.isNull());
    // Only the second "Child" has content, so this proves that the search went past the first one.
    EXPECT_TRUE(second.hasChildNodes());
    EXPECT_TRUE(XmlSupport::getChildNodeWithAttribute(e, "Child", "name", "c").isNull());
}

TEST(XmlSupport, LoadDomReportsErrors)
{
    QTemporaryDir dir;
    QString good = dir.filePath("good.xml");
    QString bad = dir.filePath("bad.xml");
    {
        // The inner block closes both files, which flushes them before loadDom() reads them.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root a=\"1\"/>\n");
        QFile g(bad);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("<Root><unclosed></Root>");
    }
    QDomDocument doc;
    XmlSupport::loadDom(good, &doc);
    EXPECT_EQ(QString("Root"), doc.documentElement().tagName());

    QDomDocument d2;
    EXPECT_THROW(XmlSupport::loadDom(bad, &d2), guimisc::ErrorMessage);
    EXPECT_THROW(XmlSupport::loadDom(dir.filePath("missing.xml"), &d2), guimisc::ErrorMessage);
}

TEST(WindowGeometryContainer, RoundTrip)
{
    ensureApp();
    QWidget w;
    // Four different numbers, so a swapped position or size would show up.
    w.setGeometry(30, 40, 321, 123);
    WindowGeometryContainer c(&w, false);
    QDomElement e = saveToElement(c);
    EXPECT_EQ(123, e.attribute("height").toInt());

    QWidget v;
    v.setGeometry(0, 0, 50, 50);
    WindowGeometryContainer d(&v, false);
    d.load(e);
    EXPECT_EQ(QSize(321, 123), v.size());
    EXPECT_EQ(QPoint(30, 40), v.pos());

    // an element without geometry leaves the window alone
    QDomDocument doc;
    doc.setContent(QString("<E/>"));
    d.load(doc.documentElement());
    EXPECT_EQ(QSize(321, 123), v.size());
}

TEST(ErrorMessage, HoldsText)
{
    try {
        // The literal is split because "d" is a hexadecimal digit and would otherwise be read as
        // part of the escape before it.
        throw guimisc::ErrorMessage(QString::fromUtf8("b\xc3\xa4"
                                                      "d"));
    } catch (const std::exception& e) {
        EXPECT_STREQ("b\xc3\xa4"
                     "d",
                     e.what());
    }
}
