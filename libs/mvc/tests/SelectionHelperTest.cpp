/*
 * Runs the selection helper template and its dispatcher against a fake view, so no window is
 * needed. A handler answers with the helper that is to serve next: its own address to stay, a new
 * object to be replaced. The counters of deletions live outside the helpers, which lets the tests
 * read them after a helper is gone. The first test calls the handlers directly and so owns a new
 * helper itself; in the second the dispatcher does.
 */
#include "mvc/mousetools/SelectionHelperT.h"
#include "mvc/mousetools/SelectionHelperDispatcher.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FakeView {
    int updates = 0;
    void updateView() { ++updates; }
};

// What a helper shows; counts its deletions.
struct Overlay {
    explicit Overlay(int* deleted) : m_deleted(deleted) {}
    ~Overlay() { ++*m_deleted; }
    int* m_deleted;
};

using Base = mvc::mousetools::SelectionHelperT<FakeView, Overlay>;

class Next : public Base {};

class First : public Base {
public:
    // The caller owns the returned helper; the test below puts it into a unique_ptr, as no
    // dispatcher is there to take it.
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

// Counts the helpers alive; a release hands over to a fresh one.
class Counted : public Base {
public:
    Counted(int* alive, int* deleted) : m_alive(alive), m_deleted(deleted)
    {
        ++*m_alive;
        viewHelpers().push_back(std::make_unique<Overlay>(m_deleted));
    }
    ~Counted() override { --*m_alive; }
    // The new helper is built while the old one still runs this method, so the count of living
    // helpers goes from 1 to 2 and back to 1 once the old one is deleted.
    Base* mouseReleaseEvent(QMouseEvent*, FakeView*) override { return new Counted(m_alive, m_deleted); }

private:
    int* m_alive;
    int* m_deleted;
};

} // namespace

TEST(SelectionHelperT, DefaultsReturnSelfAndOwnOverlays)
{
    FakeView view;
    int deleted = 0;
    {
        First h;
        h.viewHelpers().push_back(std::make_unique<Overlay>(&deleted));
        h.viewHelpers().push_back(std::make_unique<Overlay>(&deleted));
        EXPECT_EQ(&h, h.keyPressEvent(nullptr, &view));
        EXPECT_EQ(&h, h.keyReleaseEvent(nullptr, &view));
        EXPECT_EQ(&h, h.mouseMoveEvent(nullptr, &view));
        EXPECT_EQ(&h, h.mouseReleaseEvent(nullptr, &view));
        EXPECT_EQ(&h, h.mouseDoubleClickEvent(nullptr, &view));
        EXPECT_EQ(&h, h.wheelEvent(nullptr, &view));

        std::unique_ptr<Base> next(h.mousePressEvent(nullptr, &view));
        EXPECT_NE(nullptr, dynamic_cast<Next*>(next.get()));
        EXPECT_EQ(2u, static_cast<const First&>(h).viewHelpers().size());

        // Finishing calls the hook and updates the view once; the overlays stay until the helper
        // itself dies.
        h.finish(&view);
        EXPECT_EQ(1, h.finished);
        EXPECT_EQ(1, view.updates);
        EXPECT_EQ(0, deleted);
    }
    EXPECT_EQ(2, deleted);
}

// A secondary view draws its helper's overlays itself: the dispatcher keeps
// no list, owns one helper at a time, tells each change and drops the events
// while it has no helper.
TEST(SelectionHelperDispatcher, OwnsOneHelperAndTellsEachChange)
{
    FakeView view;
    int alive = 0;
    int deleted = 0;
    int installed = 0;
    {
        mvc::mousetools::SelectionHelperDispatcher<Counted> helpers(new Counted(&alive, &deleted), {},
                                                                    [&installed] { ++installed; });
        Counted* first = helpers.helper();
        // Counted does not override the press, so the default answers with the same helper:
        // nothing is replaced and the callback stays silent.
        helpers.mousePressEvent(nullptr, &view);
        EXPECT_EQ(helpers.helper(), first);
        EXPECT_EQ(installed, 0);
        helpers.mouseReleaseEvent(nullptr, &view);
        EXPECT_NE(helpers.helper(), first);
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(installed, 1);
        helpers.install(nullptr);
        EXPECT_EQ(helpers.helper(), nullptr);
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(installed, 2);
        helpers.mouseReleaseEvent(nullptr, &view);
        EXPECT_EQ(helpers.helper(), nullptr);
        EXPECT_EQ(installed, 2);
        helpers.install(new Counted(&alive, &deleted));
        EXPECT_EQ(installed, 3);
    }
    EXPECT_EQ(alive, 0);
    // Three helpers held one overlay each: the first, its successor, and the one installed last,
    // which goes with the dispatcher.
    EXPECT_EQ(deleted, 3);
}
