/*
 * Tests the cross-section window on small grids whose node values follow from the node number, so
 * that expected lines and values can be worked out by hand. The fixture gives the window a
 * solution grid and an input grid of 4 x 3 nodes. Each change of grids is followed by
 * setupDisplaySettings() before the window is asked for lines or values.
 */
#include "AbstractCrosssectionWindow.h"
#include "HostTestSupport.h"
#include "v4Grid.h"

#include <QDomDocument>
#include <QXmlStreamWriter>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vtkDoubleArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

namespace {

// A structured grid of ni x nj nodes, 3 apart in x and 4 in y, with a node
// array of the given name whose value at node n is scale * n.
std::unique_ptr<v4Structured2dGrid> grid(int ni, int nj, const char* name, double scale)
{
    auto g = std::make_unique<v4Structured2dGrid>();
    g->setDimensions(ni, nj);
    vtkStructuredGrid* data = g->vtkConcreteData()->concreteData();
    auto values = vtkSmartPointer<vtkDoubleArray>::New();
    values->SetName(name);
    values->SetNumberOfTuples(static_cast<vtkIdType>(ni) * nj);
    for (int n = 0; n < ni * nj; ++n) {
        // i runs fastest: with ni = 4, node 5 has i = 1 and j = 1 and lies at (3, 4).
        data->GetPoints()->SetPoint(n, 3.0 * (n % ni), 4.0 * (n / ni), 0);
        values->SetValue(n, scale * n);
    }
    data->GetPointData()->AddArray(values);
    return g;
}

// Feeds the window from two public members, so that a test can swap or drop a grid. The window
// gets plain pointers, and null once a member is reset.
class TestWindow : public AbstractCrosssectionWindow {
public:
    TestWindow() : AbstractCrosssectionWindow(nullptr) {}
    std::unique_ptr<v4Grid> solution;
    std::unique_ptr<v4Grid> input;

protected:
    QMdiSubWindow* mdiSubWindow() const override { return nullptr; }
    v4Grid* grid() override { return solution.get(); }
    v4Grid* additionalGrid() override { return input.get(); }
    QString additionalGridPrefix() override { return "(Input) "; }
};

class CrosssectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.solution = grid(4, 3, "depth", 1.0);
        window.input = grid(4, 3, "elevation", 10.0);
        window.setupDisplaySettings();
    }
    // Must stay above window: members are built in this order, and Qt needs the application object
    // before any widget.
    QApplication* app = ensureHostTestApp();
    TestWindow window;
};

TEST_F(CrosssectionWindowTest, GridLinesInBothDirections)
{
    struct Case {
        AbstractCrosssectionWindow::Direction direction;
        int index;
        std::vector<std::int64_t> nodes;
    };
    // With 4 nodes a row, a line of constant i steps by 4 (i = 3 gives 3, 7, 11), and a line of
    // constant j takes 4 nodes in sequence (j = 1 gives 4 to 7). Indices j = 3 and i = 4 are one
    // past the end and give an empty line.
    const Case cases[] = {
        {AbstractCrosssectionWindow::dirI, 0, {0, 4, 8}},    {AbstractCrosssectionWindow::dirI, 3, {3, 7, 11}},
        {AbstractCrosssectionWindow::dirJ, 1, {4, 5, 6, 7}}, {AbstractCrosssectionWindow::dirJ, 3, {}}, // off the grid
        {AbstractCrosssectionWindow::dirI, 4, {}},
    };
    for (const Case& c : cases) {
        window.setTarget(c.direction, c.index);
        EXPECT_EQ(AbstractCrosssectionWindow::GridLineMode, window.mode());
        EXPECT_EQ(c.nodes, window.targetLine()) << c.direction << " " << c.index;
    }
}

TEST_F(CrosssectionWindowTest, ValuesOfBothGridsAlongTheLine)
{
    // The solution's names come first and without a prefix, and the first name is current until
    // another is set.
    EXPECT_EQ(QStringList({"depth", "(Input) elevation"}), window.valueNames());
    EXPECT_EQ("depth", window.currentValueName());
    window.setTarget(AbstractCrosssectionWindow::dirI, 1);
    std::vector<QPointF> values = window.currentValues();
    ASSERT_EQ(3u, values.size());
    // The line i = 1 holds nodes 1, 5 and 9. x is the distance along the line, 4 per row, and y is
    // the node's value, which equals its number in this grid.
    for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(4.0 * j, values[j].x());
        EXPECT_DOUBLE_EQ(1 + 4 * j, values[j].y());
    }
    // The values run from 1 to 9, a range of 8, so the margin is 0.4 and the top lies at 0.6.
    EXPECT_DOUBLE_EQ(1.0, window.viewRect().top() + 0.05 * 8); // fitted with 5 % above and below
    EXPECT_DOUBLE_EQ(8.0, window.viewRect().width());

    window.setCurrentValueName("(Input) elevation");
    values = window.currentValues();
    ASSERT_EQ(3u, values.size());
    // The last node of the line is 9, and the input grid holds 10 * 9 there.
    EXPECT_DOUBLE_EQ(90.0, values[2].y());

    // no grids: nothing to draw
    window.solution.reset();
    window.input.reset();
    window.setupDisplaySettings();
    EXPECT_TRUE(window.currentValues().empty());
    EXPECT_TRUE(window.valueNames().isEmpty());
}

TEST_F(CrosssectionWindowTest, PolyLineDistancesAndProjectRoundTrip)
{
    window.setTargetLine({0, 5, 10, 99}); // 99 is off the grid
    EXPECT_EQ(AbstractCrosssectionWindow::PolyLineMode, window.mode());
    const std::vector<QPointF> values = window.currentValues();
    // Four nodes are set but three values come back: the node off the grid is skipped without an
    // error.
    ASSERT_EQ(3u, values.size());
    EXPECT_DOUBLE_EQ(5.0, values[1].x()); // (0,0) to (3,4)
    // Distances add up from node to node: node 10 lies at (6, 8), another 5 beyond node 5.
    EXPECT_DOUBLE_EQ(10.0, values[2].x());
    EXPECT_DOUBLE_EQ(10.0, values[2].y());

    QString xml;
    QXmlStreamWriter writer(&xml);
    // The window writes into an element that the caller has opened, and reads back from that same
    // element.
    writer.writeStartElement("Window");
    window.saveToProjectMainFile(writer);
    writer.writeEndElement();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));

    TestWindow restored;
    restored.solution = grid(4, 3, "depth", 1.0);
    restored.setupDisplaySettings();
    restored.loadFromProjectMainFile(doc.documentElement());
    EXPECT_EQ(AbstractCrosssectionWindow::PolyLineMode, restored.mode());
    // The line is saved as it was set, so node 99 survives although it has no value on this grid.
    EXPECT_EQ(std::vector<std::int64_t>({0, 5, 10, 99}), restored.targetLine());
}

TEST_F(CrosssectionWindowTest, UnstructuredGridHasNoGridLines)
{
    // Only the solution is replaced; the input grid is still structured, yet no grid line may come
    // from it.
    window.solution = std::make_unique<v4Unstructured2dGrid>();
    window.setupDisplaySettings();
    window.setTarget(AbstractCrosssectionWindow::dirI, 0);
    EXPECT_TRUE(window.targetLine().empty());
    EXPECT_TRUE(window.currentValues().empty());
    // With nothing to draw, the snapshot still has to be an image.
    EXPECT_FALSE(window.snapshot().isNull());
}

} // namespace
