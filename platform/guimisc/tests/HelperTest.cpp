/*
 * Checks through a minimal subclass that the view helper template keeps the pen, brush and view
 * pointer it is given.
 */
#include "guimisc/helper/ViewHelperT.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct FakeView {};

class Overlay : public guimisc::helper::ViewHelperT<FakeView> {
public:
    explicit Overlay(FakeView* v) : ViewHelperT<FakeView>(v, QPen(Qt::red)) {}
    void paint(QPainter*, const QTransform&, const QRectF&) override {}
    FakeView* theView() const { return view(); }
};

} // namespace

TEST(ViewHelperT, PenBrushAndView)
{
    FakeView view;
    Overlay o(&view);
    // Reading through a const reference compiles only while pen() and brush() have const forms.
    const Overlay& c = o;
    EXPECT_EQ(QColor(Qt::red), c.pen().color());
    EXPECT_EQ(Qt::NoBrush, c.brush().style());
    EXPECT_EQ(&view, o.theView());
    EXPECT_TRUE(o.preparePaintView(QTransform(), QRectF()));
    o.setBrush(QBrush(Qt::green));
    EXPECT_EQ(QColor(Qt::green), c.brush().color());

    // The brush was changed first, so a copy that fell back to defaults would show.
    Overlay copy(o);
    EXPECT_EQ(QColor(Qt::green), static_cast<const Overlay&>(copy).brush().color());
    EXPECT_EQ(&view, copy.theView());
}
