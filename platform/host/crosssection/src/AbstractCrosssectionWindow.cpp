/*
 * Turns the chosen line of nodes into points of distance and value and paints them as a curve. A
 * change of target or of value name ends in cameraFit(), which stores the range to show in
 * m_viewRect and asks for a repaint. The paint handler then calls currentValues() again, so the
 * curve itself is not stored anywhere. setupDisplaySettings() has to run when the grids or their
 * values change, because it fills the list of names and gives the controller its index limits.
 */
#include "AbstractCrosssectionWindow.h"
#include "Umbo.h"
#include "v4Grid.h"

#include <QAction>
#include <QComboBox>
#include <QDomElement>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QXmlStreamWriter>
#include <algorithm>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkStructuredGrid.h>

namespace {

// The node values of the named single-component array; null when absent.
vtkDataArray* valueArray(v4Grid* grid, const QString& name)
{
    // A null grid is accepted, so callers can pass the result of additionalGrid() without a check
    // of their own.
    if (grid == nullptr) {
        return nullptr;
    }
    vtkDataArray* array = grid->vtkData()->data()->GetPointData()->GetArray(name.toUtf8().constData());
    if (array == nullptr || array->GetNumberOfComponents() != 1) {
        return nullptr;
    }
    return array;
}

// Lists just the arrays that valueArray() would accept: those with a name and one component.
// Vectors are left out, since a curve needs one number per node.
QStringList arrayNames(v4Grid* grid, const QString& prefix)
{
    QStringList names;
    if (grid == nullptr) {
        return names;
    }
    vtkPointData* data = grid->vtkData()->data()->GetPointData();
    for (int i = 0; i < data->GetNumberOfArrays(); ++i) {
        vtkDataArray* array = data->GetArray(i);
        if (array != nullptr && array->GetName() != nullptr && array->GetNumberOfComponents() == 1) {
            names.append(prefix + QString::fromUtf8(array->GetName()));
        }
    }
    return names;
}

} // namespace

// The drawing: the values of the shown line over the distance along it.
class AbstractCrosssectionWindow::GraphicsView : public QWidget {
public:
    explicit GraphicsView(AbstractCrosssectionWindow* window) : QWidget(window), m_window(window)
    {
        // not an opaque widget: an update of the window redraws the view too
        setMinimumSize(200, 150);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The wider bottom margin leaves room for the value name, which is drawn from 5 pixels
        // below the frame.
        const QRect area = rect().adjusted(40, 20, -20, -30);
        painter.setPen(Qt::gray);
        painter.drawRect(area);
        const std::vector<QPointF> values = m_window->currentValues();
        if (values.empty()) {
            painter.drawText(area, Qt::AlignCenter, AbstractCrosssectionWindow::tr("No data"));
            return;
        }
        QRectF view = m_window->viewRect();
        // A single node gives a width of 0 and equal values a height of 0. Both are widened to 1
        // in this local copy, because toScreen divides by them.
        if (view.width() <= 0) {
            view.setWidth(1);
        }
        if (view.height() <= 0) {
            view.setHeight(1);
        }
        // view.top() holds the smallest value and screen y grows downwards, so y is measured up
        // from the bottom edge. With a view from 0 to 10 and an area 400 pixels wide, a distance
        // of 2.5 lands 100 pixels right of the left edge.
        auto toScreen = [&](const QPointF& v) {
            return QPointF(area.left() + (v.x() - view.left()) / view.width() * area.width(),
                           area.bottom() - (v.y() - view.top()) / view.height() * area.height());
        };
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::blue, 2));
        // Begins at the second point; a line with one node draws no segment, only its dot below.
        for (size_t i = 1; i < values.size(); ++i) {
            painter.drawLine(toScreen(values[i - 1]), toScreen(values[i]));
        }
        for (const QPointF& v : values) {
            painter.drawEllipse(toScreen(v), 2, 2);
        }
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, area.bottom() + 5, width(), 20), Qt::AlignCenter, m_window->currentValueName());
    }

private:
    AbstractCrosssectionWindow* m_window;
};

// controller

AbstractCrosssectionWindow::Controller::Controller(AbstractCrosssectionWindow* window)
    : QWidget(window), m_directionComboBox(new QComboBox(this)), m_indexSpinBox(new QSpinBox(this))
{
    auto layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(AbstractCrosssectionWindow::tr("Direction"), this));
    m_directionComboBox->addItem(AbstractCrosssectionWindow::tr("I"));
    m_directionComboBox->addItem(AbstractCrosssectionWindow::tr("J"));
    layout->addWidget(m_directionComboBox);
    layout->addWidget(new QLabel(AbstractCrosssectionWindow::tr("Index"), this));
    m_indexSpinBox->setRange(0, 0);
    layout->addWidget(m_indexSpinBox);
    layout->addStretch(1);

    auto changed = [this, window]() {
        if (m_updating) {
            return;
        }
        setIndexCounts(m_counts[0], m_counts[1]);
        window->handleTargetChange();
    };
    // Connected only after the items and the range are set. Adding the first item changes the
    // current index, and at that time the window has not yet created its drawing area.
    connect(m_directionComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(m_indexSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
}

AbstractCrosssectionWindow::Direction AbstractCrosssectionWindow::Controller::targetDirection() const
{
    return m_directionComboBox->currentIndex() == 1 ? dirJ : dirI;
}

int AbstractCrosssectionWindow::Controller::targetIndex() const { return m_indexSpinBox->value(); }

// Changes both inputs without telling the window; the caller does that. With no counts known yet,
// index 12 widens the range to 0..12 so that it is kept. The next setIndexCounts() applies the
// real limit.
void AbstractCrosssectionWindow::Controller::setTarget(Direction direction, int index)
{
    m_updating = true;
    m_directionComboBox->setCurrentIndex(direction == dirJ ? 1 : 0);
    // the index is kept as given until the grid's size is known
    m_indexSpinBox->setRange(0, std::max(index, std::max(0, m_counts[direction == dirJ ? 1 : 0] - 1)));
    m_indexSpinBox->setValue(index);
    m_updating = false;
}

void AbstractCrosssectionWindow::Controller::setIndexCounts(int countI, int countJ)
{
    m_counts[0] = countI;
    m_counts[1] = countJ;
    // Cutting the range can change the index and so emit a signal. The flag keeps that from
    // reaching the window, which means callers have to refresh the drawing themselves.
    m_updating = true;
    const int count = m_counts[targetDirection() == dirJ ? 1 : 0];
    m_indexSpinBox->setRange(0, std::max(0, count - 1));
    m_updating = false;
}

// window

AbstractCrosssectionWindow::AbstractCrosssectionWindow(QWidget* parent)
    : QWidget(parent), m_controller(new Controller(this)), m_viewToolBar(new QToolBar(tr("View"), this)),
      m_displayToolBar(new QToolBar(tr("Display"), this)), m_valueComboBox(new QComboBox(this)),
      m_graphicsView(new GraphicsView(this))
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graphicsView);
    // The controller and the tool bars are children outside the layout. Left visible, they would
    // lie on top of the drawing.
    m_controller->hide();
    m_viewToolBar->hide();
    m_displayToolBar->hide();

    QAction* fit = m_viewToolBar->addAction(tr("Fit"));
    connect(fit, &QAction::triggered, this, &AbstractCrosssectionWindow::cameraFit);
    m_displayToolBar->addWidget(new QLabel(tr("Value:"), m_displayToolBar));
    m_displayToolBar->addWidget(m_valueComboBox);
    // Also fires when code changes the index, and setCurrentValueName() relies on that to refresh
    // the view.
    connect(m_valueComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this]() { cameraFit(); });
}

AbstractCrosssectionWindow::~AbstractCrosssectionWindow() {}

AbstractCrosssectionWindow::Controller* AbstractCrosssectionWindow::controller() const { return m_controller; }

QToolBar* AbstractCrosssectionWindow::viewToolBar() const { return m_viewToolBar; }

QToolBar* AbstractCrosssectionWindow::displayToolBar() const { return m_displayToolBar; }

QWidget* AbstractCrosssectionWindow::graphicsView() const { return m_graphicsView; }

QPixmap AbstractCrosssectionWindow::snapshot() const { return m_graphicsView->grab(); }

AbstractCrosssectionWindow::Mode AbstractCrosssectionWindow::mode() const { return m_mode; }

std::vector<std::int64_t> AbstractCrosssectionWindow::targetLine()
{
    if (m_mode == PolyLineMode) {
        // Returned as it was given, even if it names nodes the grid does not have; currentValues()
        // skips those.
        return m_polyLine;
    }
    std::vector<std::int64_t> nodes;
    v4Grid* g = grid();
    if (g == nullptr) {
        return nodes;
    }
    // Only a structured grid has grid lines, so other grids give an empty line in this mode.
    auto structured = vtkStructuredGrid::SafeDownCast(g->vtkData()->data());
    if (structured == nullptr) {
        return nodes;
    }
    int dims[3];
    structured->GetDimensions(dims);
    const int index = m_controller->targetIndex();
    if (m_controller->targetDirection() == dirI) {
        if (index < 0 || index >= dims[0]) {
            return nodes;
        }
        for (int j = 0; j < dims[1]; ++j) {
            nodes.push_back(index + static_cast<std::int64_t>(dims[0]) * j);
        }
    } else {
        if (index < 0 || index >= dims[1]) {
            return nodes;
        }
        for (int i = 0; i < dims[0]; ++i) {
            nodes.push_back(i + static_cast<std::int64_t>(dims[0]) * index);
        }
    }
    return nodes;
}

void AbstractCrosssectionWindow::setTarget(Direction direction, int index)
{
    // The mode is switched before the refresh, since targetLine() decides by it which line to
    // return. A polyline set earlier stays stored but is not used.
    m_mode = GridLineMode;
    m_controller->setTarget(direction, index);
    handleTargetChange();
}

void AbstractCrosssectionWindow::setTargetLine(const std::vector<std::int64_t>& nodes)
{
    m_mode = PolyLineMode;
    m_polyLine = nodes;
    handleTargetChange();
}

void AbstractCrosssectionWindow::handleTargetChange() { cameraFit(); }

// Without a structured grid both counts are 0, which limits the index to 0. An index that was set
// before the grid exists is therefore lost if this runs too early.
void AbstractCrosssectionWindow::updateControllerRange()
{
    int dims[3] = {0, 0, 0};
    v4Grid* g = grid();
    if (g != nullptr) {
        if (auto structured = vtkStructuredGrid::SafeDownCast(g->vtkData()->data())) {
            structured->GetDimensions(dims);
        }
    }
    m_controller->setIndexCounts(dims[0], dims[1]);
}

void AbstractCrosssectionWindow::setupDisplaySettings()
{
    // The selection is carried over by name, because its position may differ in the new list. If
    // the name is gone, the first entry is taken, or none when the list is empty.
    const QString current = m_valueComboBox->currentText();
    const QStringList names = valueNames();
    // Clearing and filling the box would otherwise trigger a fit for each change of index, with
    // the list half built.
    m_valueComboBox->blockSignals(true);
    m_valueComboBox->clear();
    m_valueComboBox->addItems(names);
    const int index = names.indexOf(current);
    m_valueComboBox->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
    m_valueComboBox->blockSignals(false);
    // Comes before the fit, which reads the index that this may cut.
    updateControllerRange();
    cameraFit();
}

QStringList AbstractCrosssectionWindow::valueNames()
{
    return arrayNames(grid(), QString()) + arrayNames(additionalGrid(), additionalGridPrefix());
}

QString AbstractCrosssectionWindow::currentValueName() const { return m_valueComboBox->currentText(); }

void AbstractCrosssectionWindow::setCurrentValueName(const QString& name)
{
    const int index = m_valueComboBox->findText(name);
    // A name not in the list is ignored, so the list must have been filled by
    // setupDisplaySettings() first.
    if (index >= 0) {
        m_valueComboBox->setCurrentIndex(index);
    }
}

std::vector<QPointF> AbstractCrosssectionWindow::currentValues()
{
    std::vector<QPointF> values;
    v4Grid* g = grid();
    if (g == nullptr) {
        return values;
    }
    QString name = currentValueName();
    v4Grid* source = g;
    const QString prefix = additionalGridPrefix();
    vtkDataArray* array = valueArray(g, name);
    // The first grid is asked first, so its own array wins even if its name happens to begin with
    // the prefix. Otherwise the prefix is cut off: with the prefix "x_", "x_depth" is looked up as
    // "depth" in the additional grid.
    if (array == nullptr && !prefix.isEmpty() && name.startsWith(prefix)) {
        source = additionalGrid();
        array = valueArray(source, name.mid(prefix.size()));
    }
    if (array == nullptr) {
        return values;
    }
    // Positions come from the first grid even when the values do not, which relies on both grids
    // having the same nodes in the same order.
    vtkPoints* points = g->vtkData()->data()->GetPoints();
    double distance = 0;
    QPointF previous;
    bool first = true;
    for (std::int64_t node : targetLine()) {
        // A node without a position or a value is left out, and the distance then runs straight
        // from the last node kept to the next one.
        if (points == nullptr || node < 0 || node >= points->GetNumberOfPoints() ||
            node >= array->GetNumberOfTuples()) {
            continue;
        }
        double p[3];
        points->GetPoint(node, p);
        const QPointF point(p[0], p[1]);
        if (!first) {
            // Adds up the steps between neighbouring nodes in x and y; steps of 5 and 6 give the
            // distances 0, 5 and 11.
            distance += Umbo::distance(previous, point);
        }
        first = false;
        previous = point;
        values.emplace_back(distance, array->GetComponent(node, 0));
    }
    return values;
}

QRectF AbstractCrosssectionWindow::viewRect() const { return m_viewRect; }

void AbstractCrosssectionWindow::cameraFit()
{
    const std::vector<QPointF> values = currentValues();
    if (values.empty()) {
        // A fixed unit range, so the view is defined even without values.
        m_viewRect = QRectF(0, 0, 1, 1);
    } else {
        double xmin = values.front().x(), xmax = xmin, ymin = values.front().y(), ymax = ymin;
        for (const QPointF& v : values) {
            xmin = std::min(xmin, v.x());
            xmax = std::max(xmax, v.x());
            ymin = std::min(ymin, v.y());
            ymax = std::max(ymax, v.y());
        }
        // Leaves 5 percent free above and below the curve. Values from 10 to 30 give a margin of 1
        // and a range starting at 9 with a height of 22. The distance gets no margin.
        const double margin = (ymax - ymin) * 0.05;
        m_viewRect = QRectF(xmin, ymin - margin, xmax - xmin, ymax - ymin + 2 * margin);
    }
    m_graphicsView->update();
}

void AbstractCrosssectionWindow::loadFromProjectMainFile(const QDomNode& node)
{
    const QDomElement elem = node.toElement();
    const QString value = elem.attribute("value");
    // Takes effect only if the names are already listed, so the grids should be set up before this
    // is called.
    if (!value.isEmpty()) {
        setCurrentValueName(value);
    }
    if (Umbo::getIntAttribute(node, "mode", GridLineMode) == PolyLineMode) {
        std::vector<std::int64_t> nodes;
        for (const QString& text : elem.attribute("targetLine").split(' ', Qt::SkipEmptyParts)) {
            bool ok;
            const qlonglong n = text.toLongLong(&ok);
            // Parts that are no whole number are dropped and the rest kept: "3 x 7" gives the
            // nodes 3 and 7.
            if (ok) {
                nodes.push_back(n);
            }
        }
        setTargetLine(nodes);
    } else {
        const int direction = Umbo::getIntAttribute(node, "targetDirection", dirI);
        // A direction other than J's number counts as I, and a negative index becomes 0.
        setTarget(direction == dirJ ? dirJ : dirI, std::max(0, Umbo::getIntAttribute(node, "targetIndex", 0)));
    }
}

void AbstractCrosssectionWindow::saveToProjectMainFile(QXmlStreamWriter& writer)
{
    // Everything is written as attributes of the element the caller has open, so this must come
    // before any child element is started.
    writer.writeAttribute("value", currentValueName());
    // The mode and the direction are stored as their enum numbers; renumbering the enums would
    // change the meaning of saved projects.
    Umbo::setIntAttribute(writer, "mode", m_mode);
    Umbo::setIntAttribute(writer, "targetDirection", m_controller->targetDirection());
    Umbo::setIntAttribute(writer, "targetIndex", m_controller->targetIndex());
    if (m_mode == PolyLineMode) {
        QStringList nodes;
        for (std::int64_t n : m_polyLine) {
            nodes.append(QString::number(n));
        }
        // Separated by spaces, as loadFromProjectMainFile() splits them.
        writer.writeAttribute("targetLine", nodes.join(' '));
    }
}
