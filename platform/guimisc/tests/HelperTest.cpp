#include "guimisc/helper/ViewHelperT.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct FakeView {
    int updates = 0;
    void updateView() { ++updates; }
};

class Overlay : public guimisc::helper::ViewHelperT<FakeView> {
public:
    Overlay(FakeView* v, int* deleted) : ViewHelperT<FakeView>(v, QPen(Qt::red)), m_deleted{deleted} {}
    ~Overlay() override { ++*m_deleted; }
    void paint(QPainter*, const QTransform&, const QRectF&) override {}
    FakeView* theView() const { return view(); }

private:
    int* m_deleted;
};

} // namespace

TEST(ViewHelperT, PenBrushAndView)
{
    FakeView view;
    int deleted = 0;
    Overlay o(&view, &deleted);
    const Overlay& c = o;
    EXPECT_EQ(QColor(Qt::red), c.pen().color());
    EXPECT_EQ(Qt::NoBrush, c.brush().style());
    EXPECT_EQ(&view, o.theView());
    EXPECT_TRUE(o.preparePaintView(QTransform(), QRectF()));
    o.setBrush(QBrush(Qt::green));
    EXPECT_EQ(QColor(Qt::green), c.brush().color());

    Overlay copy(o);
    EXPECT_EQ(QColor(Qt::green), static_cast<const Overlay&>(copy).brush().color());
    EXPECT_EQ(&view, copy.theView());
}
