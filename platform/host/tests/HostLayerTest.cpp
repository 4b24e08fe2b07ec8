/*
 * Tests host helpers that need no main window: integer attributes written to XML and read back,
 * undo command ids, and the item dialog. Only the dialog test creates the application object, as
 * the others use no widgets.
 */
#include "HostTestSupport.h"
#include "ItemSelectingDialog.h"
#include "Umbo.h"

#include <QComboBox>
#include <QDomDocument>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {

TEST(UmboAttributes, IntAttributeReadsBackAndFallsBack)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement("Item");
    Umbo::setIntAttribute(writer, "index", -12);
    // Starts with a digit, so a reader that stops at the first bad character would return 7
    // instead of the default.
    writer.writeAttribute("text", "7a");
    // Gives the element a text child, which the cases below use as a node that is not an element.
    writer.writeCharacters("body");
    writer.writeEndElement();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    const QDomElement elem = doc.documentElement();
    struct Case {
        QDomNode node;
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {elem, "index", -12},
        {elem, "missing", 99},
        {elem, "text", 99},               // not an integer
        {elem.firstChild(), "index", 99}, // a text node
        {QDomNode(), "index", 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Umbo::getIntAttribute(c.node, c.name, 99)) << c.name;
    }
    EXPECT_EQ(0, Umbo::getIntAttribute(elem, "missing"));
}

TEST(UmboCommandIds, SameNameSameId)
{
    const int a = Umbo::generateCommandId("LogoSetting");
    EXPECT_EQ(a, Umbo::generateCommandId("LogoSetting"));
    EXPECT_NE(a, Umbo::generateCommandId("OtherSetting"));
    // Qt takes -1 as the id of a command that never merges.
    EXPECT_NE(-1, a);
}

TEST(ItemSelectingDialog, ItemsReplaceAndFirstIsCurrent)
{
    ensureHostTestApp();
    ItemSelectingDialog dialog;
    EXPECT_EQ(-1, dialog.selectedIndex());
    dialog.setItems({"a", "b"});
    // The second list replaces the first; appending would give five items.
    dialog.setItems({"x", "y", "z"});
    ASSERT_EQ(3, dialog.comboBox()->count());
    EXPECT_EQ("z", dialog.comboBox()->itemText(2));
    EXPECT_EQ(0, dialog.selectedIndex());
    dialog.setSelectedIndex(2);
    EXPECT_EQ(2, dialog.selectedIndex());
    // Emptying the list must also drop the selection, which was 2.
    dialog.setItems({});
    EXPECT_EQ(-1, dialog.selectedIndex());
}

} // namespace
