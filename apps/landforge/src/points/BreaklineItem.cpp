/*
 * Keeps a chain of points shared with the parent's point set, stores it as a text file of ids and
 * draws it as a black polyline. Saving writes the id each point carries at that moment; loading
 * parses the ids, looks them up among the parent's points and replaces the chain only when all are
 * found. The parent's points must therefore be in place before the chain is loaded. The caption
 * takes another path, through the project's main file.
 */
#include "points/BreaklineItem.h"

#include "points/CoordinatePointsBaseItem.h"

#include "common/exception/InvalidFileFormatException.h"
#include "common/io/IoUtil.h"
#include "mvc/core/View.h"

#include <QDomElement>
#include <QPainter>
#include <QStandardItem>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <unordered_map>

namespace landforge {

// A null points becomes an empty chain, which the loading constructor relies on, so m_points can
// be dereferenced without a test.
BreaklineItem::BreaklineItem(const QString& caption, Points* points, mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QString()), caption, parent, Deletable | Reorderable), m_caption(QStringLiteral("caption")),
      m_points(points ? points : new Points())
{
    m_caption = caption;
}

BreaklineItem::BreaklineItem(mvc::core::ModelItem* parent) : BreaklineItem(QString(), nullptr, parent) {}

BreaklineItem::~BreaklineItem() = default;

const BreaklineItem::Points& BreaklineItem::points() const { return *m_points; }

// Copies the list but shares the points. The copy is made before the old list is freed, so passing
// the item's own points() works.
void BreaklineItem::setPoints(const Points& points) { m_points.reset(new Points(points)); }

void BreaklineItem::setExternalFileIndex(int index)
{
    setFilename(QStringLiteral("breakline%1.bln").arg(index).toStdString());
}

QString BreaklineItem::itemTypeName() const { return tr("breakline"); }

void BreaklineItem::writeBreaklineFile(const std::string& path, const BreaklineItem* item)
{
    std::ofstream out = common::io::IoUtil::openOutAscii(path.c_str());
    // CoordinatePointsBaseItem::writePointFile renumbers the points, so ids written here before
    // that call would no longer match the point file.
    for (const auto& p : item->points()) {
        out << p->id() << '\n';
        out.flush();
    }
    out.close();
    if (out.fail()) {
        throw common::exception::RuntimeException("Writing the breakline file failed: " + path);
    }
}

void BreaklineItem::readBreaklineFile(const std::string& path, BreaklineItem* item)
{
    const char* const message = "Unexpected error in importing breakline.";
    std::ifstream in = common::io::IoUtil::openInAscii(path.c_str());
    std::vector<int> ids;
    std::string line;
    while (std::getline(in, line)) {
        // Only the first field counts: " 12,7.5" gives begin 1, end 3 and the token "12". The \r
        // among the separators lets CRLF files through, and blank lines are skipped.
        const std::size_t begin = line.find_first_not_of(",\t \r");
        if (begin == std::string::npos) {
            continue;
        }
        const std::size_t end = line.find_first_of(",\t \r", begin);
        const std::string token = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        char* stop = nullptr;
        // strtol sets errno only on failure, so an old value has to be cleared first.
        errno = 0;
        const long id = std::strtol(token.c_str(), &stop, 10);
        // Rejects a token without digits, one with a tail such as "12a", and a value that fits a
        // long but not an int.
        if (stop == token.c_str() || *stop != '\0' || errno == ERANGE || id < INT_MIN || id > INT_MAX) {
            throw common::exception::InvalidFileFormatException(message, path);
        }
        ids.push_back(static_cast<int>(id));
    }
    // Without a parent of this type byId stays empty, so any id ends in the exception, while a
    // file without ids still gives an empty chain.
    auto parent = dynamic_cast<CoordinatePointsBaseItem*>(item->parentItem());
    std::unordered_map<int, std::shared_ptr<tin::core::Point>> byId;
    if (parent) {
        std::unordered_map<int, bool> wanted;
        for (int id : ids) {
            wanted[id] = true;
        }
        for (const auto& p : parent->pointSet()->points()) {
            if (wanted.count(p->id()) && !byId.count(p->id())) {
                byId[p->id()] = p;
            }
        }
    }
    Points chain;
    chain.reserve(ids.size());
    // Keeps the file's order and repeats: ids 5, 3, 5 give three entries, the first and last being
    // the same point.
    for (int id : ids) {
        auto it = byId.find(id);
        if (it == byId.end()) {
            throw common::exception::InvalidFileFormatException(message, path);
        }
        chain.push_back(it->second);
    }
    // Reached only when every id was resolved, so a failed read leaves the former chain in place.
    item->setPoints(chain);
}

void BreaklineItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_caption.load(element);
    if (browserItem()) {
        browserItem()->setText(m_caption.value());
    }
}

void BreaklineItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { m_caption.save(writer); }

void BreaklineItem::loadExternalData(const std::string& path) { readBreaklineFile(path, this); }

void BreaklineItem::saveExternalData(const std::string& path) { writeBreaklineFile(path, this); }

QRectF BreaklineItem::myBoundingBox() const
{
    if (m_points->empty()) {
        return QRectF(0, 0, 0, 0);
    }
    // Starting from the first point keeps the origin out of the box: x values 500 and 620 give
    // left 500 and width 120.
    double x0 = m_points->front()->x(), x1 = x0, y0 = m_points->front()->y(), y1 = y0;
    for (const auto& p : *m_points) {
        x0 = std::min(x0, p->x());
        x1 = std::max(x1, p->x());
        y0 = std::min(y0, p->y());
        y1 = std::max(y1, p->y());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

mvc::core::ModelItemView* BreaklineItem::buildView() const { return new BreaklineItemView(this); }

mvc::core::ModelItemController* BreaklineItem::buildController() const { return new BreaklineItemController(this); }

BreaklineItemController::BreaklineItemController(const BreaklineItem* item) : ModelItemControllerT(item) {}

BreaklineItemController::~BreaklineItemController() = default;

void BreaklineItemController::addCustomMenuItems(QMenu*) {}

BreaklineItemView::BreaklineItemView(const BreaklineItem* item) : ModelItemViewT(item) {}

BreaklineItemView::~BreaklineItemView() = default;

void BreaklineItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF& area) const
{
    const QRectF box = item()->boundingBox();
    // The tests are strict, so a box that just touches the area, or has no width because the chain
    // is vertical, is still drawn.
    if (item()->points().size() < 2 || box.left() > area.right() || box.right() < area.left() ||
        box.top() > area.bottom() || box.bottom() < area.top()) {
        return;
    }
    QPolygonF line;
    for (const auto& p : item()->points()) {
        line << view()->conv(QPointF(p->x(), p->y()));
    }
    painter->save();
    painter->setPen(QPen(QBrush(Qt::black), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(line);
    painter->restore();
}

} // namespace landforge
