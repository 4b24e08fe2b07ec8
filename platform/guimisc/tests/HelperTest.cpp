#include "guimisc/helper/SelectionHelperT.h"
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

using Base = guimisc::helper::SelectionHelperT<FakeView, Overlay>;

class Next : public Base {};

class First : public Base {
public:
    Base* mousePressEvent(QMouseEvent*, FakeView*) override { return new Next(); }
    void finish(FakeView* v) { finishSelection(v); }
    int finished = 0;

protected:
    void doFinishSelection(FakeView* v) override
    {
        ++finished;
        EXPECT_EQ(0, v->updates); // runs before the view update
    }
};

} // namespace

TEST(SelectionHelperT, DefaultsReturnSelfAndOwnOverlays)
{
    FakeView view;
    int deleted = 0;
    {
        First h;
        h.viewHelpers().push_back(std::unique_ptr<Overlay>(new Overlay(&view, &deleted)));
        h.viewHelpers().push_back(std::unique_ptr<Overlay>(new Overlay(&view, &deleted)));
        EXPECT_EQ(&h, h.keyPressEvent(nullptr, &view));
        EXPECT_EQ(&h, h.keyReleaseEvent(nullptr, &view));
        EXPECT_EQ(&h, h.mouseMoveEvent(nullptr, &view));
        EXPECT_EQ(&h, h.mouseReleaseEvent(nullptr, &view));
        EXPECT_EQ(&h, h.mouseDoubleClickEvent(nullptr, &view));
        EXPECT_EQ(&h, h.wheelEvent(nullptr, &view));

        std::unique_ptr<Base> next(h.mousePressEvent(nullptr, &view));
        EXPECT_NE(nullptr, dynamic_cast<Next*>(next.get()));
        EXPECT_EQ(2u, static_cast<const First&>(h).viewHelpers().size());

        h.finish(&view);
        EXPECT_EQ(1, h.finished);
        EXPECT_EQ(1, view.updates);
        EXPECT_EQ(0, deleted);
    }
    EXPECT_EQ(2, deleted);
}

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
