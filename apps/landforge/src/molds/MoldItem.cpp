/*
 * Holds a mold profile as a project item, gives checked and unchecked access to its vertices, and
 * sweeps it along a path. Access to the mold goes through m(), which throws while none is loaded,
 * except for a few queries that answer for the empty case themselves. The controller and the
 * painter are made on first use. The second half tests a sweep's outline: the two sides become
 * chains or one ring of edges, and a box sweep picks the edge pairs that GEOS has to examine.
 */
#include "molds/MoldItem.h"

#include "molds/MoldItemController.h"
#include "molds/MoldItemView.h"

#include "common/exception/RuntimeException.h"
#include "mold/io/MoldExporter.h"
#include "mold/io/MoldImporter.h"
#include "tin/core/Edge.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tincreator/util/TinFromMoldPathCreator.h"

#include <geos/geom/Geometry.h>

#include <QMenu>

#include <algorithm>
#include <stdexcept>

namespace landforge {

namespace {

const char* const SUBSCRIPT_ERROR = "invalid vector<T> subscript";

void checkIndex(std::size_t i, std::size_t size)
{
    if (i >= size) {
        throw std::out_of_range(SUBSCRIPT_ERROR);
    }
}

} // namespace

MoldItem::MoldItem(const QString& name, const mold::core::Mold& mold, mvc::proj::ProjectItem* parent)
    : ProjectItem(parent), m_name(QStringLiteral("name")), m_mold(std::make_unique<mold::core::Mold>(mold))
{
    // The text given to the container above is the attribute's key; this assignment sets its
    // value.
    m_name = name;
}

MoldItem::MoldItem(const QString& name, mold::core::Mold::EditType editType, const std::vector<double>& l,
                   const std::vector<double>& h, double baseL, double baseH, mvc::proj::ProjectItem* parent)
    : MoldItem(name, mold::core::Mold(editType, l, h, baseL, baseH), parent)
{}

MoldItem::MoldItem(mvc::proj::ProjectItem* parent) : ProjectItem(parent), m_name(QStringLiteral("name")) {}

MoldItem::MoldItem(mold::core::Mold::EditType editType, mvc::proj::ProjectItem* parent)
    : MoldItem(QString(), mold::core::Mold(editType, {}, {}, 0, 0), parent)
{}

MoldItem::~MoldItem()
{
    // The painter goes first, so the controller's destructor finds existingView() null and leaves
    // the overlay list alone. The mold goes last, after both objects that work on this item.
    m_view.reset();
    m_controller.reset();
    m_mold.reset();
}

QString MoldItem::name() const { return m_name.value(); }
void MoldItem::setName(const QString& name) { m_name = name; }

void MoldItem::setFileIndex(int index) { setFilename(QStringLiteral("mold%1.mld").arg(index).toStdString()); }

mold::core::Mold& MoldItem::m()
{
    // The one place that checks for a missing mold; the accessors and edits that call m() rely on
    // it.
    if (!m_mold) {
        throw common::exception::RuntimeException("Empty MoldItem.");
    }
    return *m_mold;
}

// The cast lets both versions share one check; callers still get a const reference.
const mold::core::Mold& MoldItem::m() const { return const_cast<MoldItem*>(this)->m(); }

std::size_t MoldItem::pointCount() const { return m_mold ? m_mold->l().size() : 0; }
bool MoldItem::empty() const { return pointCount() == 0; }
mold::core::Mold::EditType MoldItem::editType() const { return m().editType(); }
double MoldItem::baseL() const { return m().baseL(); }
double MoldItem::baseH() const { return m().baseH(); }
const std::vector<double>& MoldItem::l() const { return m().l(); }
const std::vector<double>& MoldItem::h() const { return m().h(); }

double MoldItem::lValue(std::size_t i) const
{
    checkIndex(i, pointCount());
    return m().l()[i];
}

double MoldItem::hValue(std::size_t i) const
{
    checkIndex(i, m_mold ? m_mold->h().size() : 0);
    return m().h()[i];
}

QPointF MoldItem::pointAt(std::size_t i) const { return QPointF(lValue(i), hValue(i)); }
QPointF MoldItem::firstPoint() const { return pointAt(0); }

QPointF MoldItem::lastPoint() const
{
    // With no vertices, pointCount() - 1 would wrap round to the largest size_t.
    if (empty()) {
        throw std::out_of_range(SUBSCRIPT_ERROR);
    }
    return pointAt(pointCount() - 1);
}

// The base point widens the box even when it lies outside the profile. Vertices (0, 0) and (4, 2)
// with the base at (2, -1) give x = 0, y = -1, width 4 and height 3.
QRectF MoldItem::boundingRect() const
{
    if (empty()) {
        return QRectF(0, 0, 0, 0);
    }
    const auto [l0, l1] = std::minmax_element(l().begin(), l().end());
    const auto [h0, h1] = std::minmax_element(h().begin(), h().end());
    const double x0 = std::min(baseL(), *l0);
    const double x1 = std::max(baseL(), *l1);
    const double y0 = std::min(baseH(), *h0);
    const double y1 = std::max(baseH(), *h1);
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

// A vertex is inside when it lies on the same side of each edge, told by the sign of a cross
// product; either turning direction of the polygon works. For the square (0, 0), (2, 0), (2, 2),
// (0, 2), the vertex (1, 1) gives 2 for each edge and is taken. The vertex (3, 1) gives 2 for the
// first edge and -2 for the second and is dropped.
std::vector<std::size_t> MoldItem::pointsInPolygon(const tin::core::Polygon& polygon) const
{
    std::vector<std::size_t> inside;
    const std::vector<tin::core::Point2D>& p = polygon.points();
    const std::size_t m = p.size();
    if (m < 2) {
        return inside;
    }
    // Counts the edges that have a length. A rectangle squeezed to a line has two of them,
    // encloses nothing and gives an empty result.
    int edges = 0;
    for (std::size_t j = 0; j < m; ++j) {
        const auto& a = p[j];
        const auto& b = p[(j + 1) % m];
        if (a.x() != b.x() || a.y() != b.y()) {
            ++edges;
        }
    }
    if (edges <= 2) {
        return inside;
    }
    for (std::size_t v = 0; v < pointCount(); ++v) {
        const double vx = l()[v];
        const double vy = h()[v];
        int sign = 0;
        bool in = true;
        for (std::size_t j = 0; j < m && in; ++j) {
            const auto& a = p[j];
            const auto& b = p[(j + 1) % m];
            const double c = (vy - a.y()) * (b.x() - a.x()) - (vx - a.x()) * (b.y() - a.y());
            const int s = c > 0 ? 1 : (c < 0 ? -1 : 0);
            // Zero means the vertex lies on the line of this edge, which does not count as inside.
            if (s == 0 || (sign != 0 && s != sign)) {
                in = false;
            }
            sign = s;
        }
        if (in) {
            inside.push_back(v);
        }
    }
    return inside;
}

void MoldItem::insertLH(std::size_t i, const QPointF& p) { insertLH(i, p.x(), p.y()); }
void MoldItem::insertLH(std::size_t i, double l, double h) { m().insertLH(i, l, h); }
void MoldItem::eraseLH(std::size_t i) { m().eraseLH(i); }
void MoldItem::setLH(std::size_t i, const QPointF& p) { setLH(i, p.x(), p.y()); }
void MoldItem::setLH(std::size_t i, double l, double h) { m().setLH(i, l, h); }
void MoldItem::setLH(const std::vector<double>& l, const std::vector<double>& h) { m().setLH(l, h); }
void MoldItem::pushbackLH(const QPointF& p) { m().pushbackLH(p.x(), p.y()); }
void MoldItem::popbackLH() { m().popbackLH(); }
void MoldItem::clear() { m().clear(); }

void MoldItem::setBasePoint(double l, double h)
{
    m().setBaseL(l);
    m().setBaseH(h);
}

void MoldItem::setEditType(mold::core::Mold::EditType editType) { m().setEditType(editType); }

QString MoldItem::editTypeText(mold::core::Mold::EditType type)
{
    // The known names are spelled out as literals because the translation tools collect the text
    // from the tr() calls.
    const std::string text = mold::core::Mold::editTypeString(type);
    if (text == "Add") {
        return tr("Add");
    }
    if (text == "Sub") {
        return tr("Sub");
    }
    return QString::fromStdString(text);
}

QString MoldItem::editTypeText() const { return m_mold ? editTypeText(m_mold->editType()) : QString(); }

MoldItemController* MoldItem::controller()
{
    // Must stay lazy: the controller's constructor makes a working MoldItem of its own, so making
    // a controller in each item's constructor would recurse without end.
    if (!m_controller) {
        m_controller = std::make_unique<MoldItemController>(this);
        m_controller->setupRightClickMenu();
    }
    return m_controller.get();
}

MoldItemView* MoldItem::view()
{
    if (!m_view) {
        m_view = std::make_unique<MoldItemView>(this);
    }
    return m_view.get();
}

void MoldItem::showRightClickMenu(const QPoint& globalPos)
{
    QWidget* menu = controller()->rightClickMenu();
    menu->move(globalPos);
    menu->show();
}

tin::core::Tin* MoldItem::createTin(const std::vector<tin::core::Point>& path, bool closed,
                                    const std::unordered_set<std::size_t>& indices) const
{
    using Creator = tincreator::util::TinFromMoldPathCreator;
    const mold::core::Mold& mold = m();
    Creator::FlattenTo flattenTo = Creator::None;
    // An open path has two ends, and the edit type decides how they are flattened. A closed path
    // keeps None and accepts a type other than Add and Sub.
    if (!closed) {
        switch (mold.editType()) {
        case mold::core::Mold::Add: flattenTo = Creator::Lowest; break;
        case mold::core::Mold::Sub: flattenTo = Creator::Highest; break;
        default:
            throw common::exception::RuntimeException(mold::core::Mold::editTypeString(mold.editType()) +
                                                      " not handled.");
        }
    }
    Creator creator(mold, path);
    tin::core::Tin tin = creator.createTin(closed, indices, flattenTo);
    // Validity is asked after createTin() has run, as it tells whether that sweep gave a result.
    if (!creator.isValid()) {
        return nullptr;
    }
    return new tin::core::Tin(std::move(tin));
}

void MoldItem::markModified() { setModified(true); }

void MoldItem::doLoadFromProjectMainFile(const QDomElement& element) { m_name.load(element); }
void MoldItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { m_name.save(writer); }

void MoldItem::loadExternalData(const std::string& filename)
{
    mold::io::MoldImporter importer;
    // The file is read into a new mold first, so an import that throws leaves the present one in
    // place.
    auto loaded = std::make_unique<mold::core::Mold>(importer.importMold(filename.c_str()));
    m_mold = std::move(loaded);
}

void MoldItem::saveExternalData(const std::string& filename)
{
    mold::io::MoldExporter exporter;
    // m() throws for an item without a mold before the exporter is called.
    exporter.exportMold(filename.c_str(), m());
}

// ---- validity of a sweep ----

namespace {

using PointPtr = std::shared_ptr<tin::core::Point>;

std::vector<PointPtr> sharedCopies(const std::vector<tin::core::Point>& side)
{
    // Shared points let neighbouring edges of a chain refer to the same end point object.
    std::vector<PointPtr> points;
    points.reserve(side.size());
    for (const tin::core::Point& p : side) {
        points.push_back(std::make_shared<tin::core::Point>(p));
    }
    return points;
}

// The open chain through the points.
void appendChain(const std::vector<PointPtr>& points, std::vector<std::unique_ptr<tin::core::Edge>>* edges)
{
    // n points give n - 1 edges; an empty list or a single point gives none.
    for (std::size_t i = 1; i < points.size(); ++i) {
        edges->push_back(std::make_unique<tin::core::Edge>(points[i - 1], points[i]));
    }
}

// The ring A0..A(n-1), B(m-1)..B0, back to A0.
std::vector<std::unique_ptr<tin::core::Edge>> ringEdges(const std::vector<PointPtr>& a, const std::vector<PointPtr>& b)
{
    // Sides of n and m points give n + m edges. With three points each, edges 0 and 1 are side A,
    // 2 joins A2 to B2, 3 and 4 run back along B, and 5 joins B0 to A0. Neither side may be empty,
    // or back() and b.size() - 1 would fail; sidesValid() sees to that.
    std::vector<std::unique_ptr<tin::core::Edge>> edges;
    appendChain(a, &edges);
    edges.push_back(std::make_unique<tin::core::Edge>(a.back(), b.back()));
    for (std::size_t i = b.size() - 1; i > 0; --i) {
        edges.push_back(std::make_unique<tin::core::Edge>(b[i], b[i - 1]));
    }
    edges.push_back(std::make_unique<tin::core::Edge>(b.front(), a.front()));
    return edges;
}

// Neighbouring edges share an end point and would count as touching, so they are left out, and so
// are the first and last edge, which meet where a ring closes. With k = 6, the pairs (0, 2) and
// (1, 5) are tested, (0, 1) and (0, 5) are not. The same rule on a single chain lets a side end
// where it begins.
bool testedPair(std::size_t i, std::size_t j, std::size_t k)
{
    // The box sweep delivers pairs in the order of their boxes, so the indices may come either way
    // round.
    if (i > j) {
        std::swap(i, j);
    }
    return j >= i + 2 && !(i == 0 && j == k - 1);
}

bool edgesIntersect(const tin::core::Edge& a, const tin::core::Edge& b)
{
    // The GEOS predicate is also true for edges that merely touch.
    return a.geosGeometry()->intersects(b.geosGeometry());
}

// Every tested pair, in order, by GEOS alone.
bool anyIntersectionPairwise(const std::vector<std::unique_ptr<tin::core::Edge>>& edges)
{
    const std::size_t k = edges.size();
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = i + 2; j < k; ++j) {
            if (testedPair(i, j, k) && edgesIntersect(*edges[i], *edges[j])) {
                return true;
            }
        }
    }
    return false;
}

// The same answer: only pairs whose boxes meet (closed boxes, so touching
// counts) reach GEOS; the boxes are swept in the order of their left side.
bool anyIntersection(const std::vector<std::unique_ptr<tin::core::Edge>>& edges)
{
    struct Box {
        double x0, x1, y0, y1;
        std::size_t index;
    };
    const std::size_t k = edges.size();
    std::vector<Box> boxes;
    boxes.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
        const tin::core::Point& p = *edges[i]->point1();
        const tin::core::Point& q = *edges[i]->point2();
        boxes.push_back(
            {std::min(p.x(), q.x()), std::max(p.x(), q.x()), std::min(p.y(), q.y()), std::max(p.y(), q.y()), i});
    }
    // Sorting breaks the link between a box and its edge, which is why each box carries the edge's
    // index.
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
    for (std::size_t s = 0; s < k; ++s) {
        const Box& a = boxes[s];
        // The sort allows an early end: once a box starts to the right of this one, the rest do
        // too. For the x ranges 0 to 2, 1 to 3 and 5 to 6, the first box meets the second and
        // stops at the third, as 5 > 2.
        for (std::size_t t = s + 1; t < k && boxes[t].x0 <= a.x1; ++t) {
            const Box& b = boxes[t];
            // This skips a single pair instead of ending the loop, because the boxes are not
            // ordered by y.
            if (b.y0 > a.y1 || b.y1 < a.y0 || !testedPair(a.index, b.index, k)) {
                continue;
            }
            if (edgesIntersect(*edges[a.index], *edges[b.index])) {
                return true;
            }
        }
    }
    return false;
}

// The edge test is a parameter, so the swept and the pairwise version build their chains and rings
// in the same way and can differ just in how they search for pairs.
template <class Test>
bool sidesValid(const std::vector<tin::core::Point>& sideA, const std::vector<tin::core::Point>& sideB, bool closed,
                Test anyIntersects)
{
    if (sideA.empty() || sideB.empty()) {
        return false;
    }
    const std::vector<PointPtr> a = sharedCopies(sideA);
    const std::vector<PointPtr> b = sharedCopies(sideB);
    if (!closed) {
        return !anyIntersects(ringEdges(a, b));
    }
    std::vector<std::unique_ptr<tin::core::Edge>> chainA;
    appendChain(a, &chainA);
    if (anyIntersects(chainA)) {
        return false;
    }
    std::vector<std::unique_ptr<tin::core::Edge>> chainB;
    appendChain(b, &chainB);
    return !anyIntersects(chainB);
}

} // namespace

bool createMoldOutlineSides(const MoldItem& item, const std::vector<tin::core::Point>& path, bool closed)
{
    if (!item.mold()) {
        throw common::exception::RuntimeException("Empty MoldItem.");
    }
    // Both sides come from one creator, so they belong to the same mold and path; the flag picks
    // the side.
    tincreator::util::TinFromMoldPathCreator creator(*item.mold(), path);
    const std::vector<tin::core::Point> sideA = creator.createOutlineSide(true, closed);
    const std::vector<tin::core::Point> sideB = creator.createOutlineSide(false, closed);
    return outlineSidesValid(sideA, sideB, closed);
}

bool outlineSidesValid(const std::vector<tin::core::Point>& sideA, const std::vector<tin::core::Point>& sideB,
                       bool closed)
{
    return sidesValid(sideA, sideB, closed, anyIntersection);
}

bool outlineSidesSimplePairwise(const std::vector<tin::core::Point>& sideA, const std::vector<tin::core::Point>& sideB,
                                bool closed)
{
    return sidesValid(sideA, sideB, closed, anyIntersectionPairwise);
}

} // namespace landforge
