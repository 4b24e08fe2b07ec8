/*
 * Holds one point set in a model item, moves it to and from a point file and paints it as round
 * markers. Loading looks at the start of the file to choose the binary or the text reader; saving
 * first gives the points new ids, which are the ids breakline files refer to. The view keeps only
 * its display setting: on each paint it fetches the points from the item, the elevation colours
 * from the project and the selected points from the item's controller.
 */
#include "points/CoordinatePointsBaseItem.h"
#include "points/CoordinatePointsBaseItemController.h"

#include "draw/MainViewHelpers.h"
#include "project/Project.h"

#include "common/exception/InvalidFileFormatException.h"
#include "common/io/FileUtil.h"
#include "common/io/IoUtil.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/io/BinPointContainerExporter.h"
#include "tin/io/BinPointSetImporter.h"
#include "tin/io/TpoPointSetImporter.h"

#include <Poco/BinaryWriter.h>

#include <QPainter>

#include <cmath>
#include <cstring>
#include <fstream>

namespace landforge {

// Item

CoordinatePointsBaseItem::CoordinatePointsBaseItem(const QString& caption, tin::core::PointSet* pointSet,
                                                   mvc::core::ModelItem* parent, int options)
    : ModelItem(QIcon(QStringLiteral(":images/iconPoints.png")), caption, parent, options),
      m_pointSet(pointSet ? pointSet : new tin::core::PointSet())
{
    setFilename("coordinatePointsBase.tpobin");
}

CoordinatePointsBaseItem::~CoordinatePointsBaseItem() = default;

// Never null, as the constructor replaces a null set by an empty one. The item keeps ownership,
// and loadExternalData destroys the old set, so don't hold this pointer across a load.
tin::core::PointSet* CoordinatePointsBaseItem::pointSet() const { return m_pointSet.get(); }

CoordinatePointsBaseItemController* CoordinatePointsBaseItem::pointsController() const
{
    return dynamic_cast<CoordinatePointsBaseItemController*>(controller());
}

CoordinatePointsBaseItemView* CoordinatePointsBaseItem::pointsView() const
{
    return dynamic_cast<CoordinatePointsBaseItemView*>(view());
}

QString CoordinatePointsBaseItem::itemTypeName() const { return tr("coordinate point data"); }

tin::core::PointSet CoordinatePointsBaseItem::readPointFile(const std::string& path)
{
    bool binary = false;
    {
        // The inner block closes this stream before an importer opens the same path again.
        std::ifstream in = common::io::IoUtil::openInBinary(path.c_str());
        const char* title = tin::io::BinPointContainerExporter::TITLE;
        // The terminating zero is compared too, so a longer word that merely begins with the title
        // doesn't pass as binary. A file shorter than n bytes fails the gcount test and is read as
        // text.
        const std::size_t n = std::strlen(title) + 1;
        std::string head(n, '\1');
        in.read(&head[0], static_cast<std::streamsize>(n));
        binary = static_cast<std::size_t>(in.gcount()) == n && std::memcmp(head.data(), title, n) == 0;
    }
    if (binary) {
        return tin::io::BinPointSetImporter().importPointSet(path.c_str());
    }
    return tin::io::TpoPointSetImporter().importPointSet(path.c_str());
}

void CoordinatePointsBaseItem::writePointFile(const std::string& path, const tin::core::PointSet& set)
{
    const std::unordered_set<std::shared_ptr<tin::core::Point>> points = set.points();
    int id = 0;
    // The numbering goes into the shared points themselves, although the set is const, so whoever
    // else holds them sees the new ids. The hash of a shared_ptr depends on its address, so
    // setting ids doesn't disturb the container, and the export below runs in the same order.
    for (const auto& p : points) {
        p->setId(id++);
    }
    std::ofstream out = common::io::IoUtil::openOutBinary(path.c_str());
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    tin::io::BinPointContainerExporter().exportPoints(&writer, points.begin(), points.end(), -1);
    writer.flush();
    // Closing writes out what is still buffered, so a full disk may show only now; the state is
    // tested afterwards.
    out.close();
    if (out.fail()) {
        throw common::exception::RuntimeException("Writing the point file failed: " + path);
    }
}

void CoordinatePointsBaseItem::loadExternalData(const std::string& path)
{
    // Reads into a separate set first: if the reader throws, the item still has its former points.
    auto loaded = std::make_unique<tin::core::PointSet>(readPointFile(path));
    m_pointSet = std::move(loaded);
}

void CoordinatePointsBaseItem::saveExternalData(const std::string& path) { writePointFile(path, *m_pointSet); }

QRectF CoordinatePointsBaseItem::myBoundingBox() const
{
    if (m_pointSet->empty()) {
        return QRectF(0, 0, 0, 0);
    }
    const tin::core::Rect r = m_pointSet->boundingRect();
    return QRectF(r.xMin(), r.yMin(), r.xMax() - r.xMin(), r.yMax() - r.yMin());
}

mvc::core::ModelItemView* CoordinatePointsBaseItem::buildView() const { return new CoordinatePointsBaseItemView(this); }

mvc::core::ModelItemController* CoordinatePointsBaseItem::buildController() const
{
    return new CoordinatePointsBaseItemController(this);
}

// View setting

CoordinatePointsBaseItemViewSetting::CoordinatePointsBaseItemViewSetting()
    : color(QStringLiteral("color"), QColor()), radius(QStringLiteral("radius"), 0),
      useColorByValue(QStringLiteral("useColorByValue"), false)
{
    // Registers the addresses of this object's own members. A new field has to be added here and
    // in operator=.
    setContainers({&color, &radius, &useColorByValue});
}

CoordinatePointsBaseItemViewSetting::CoordinatePointsBaseItemViewSetting(const QColor& c, int r, bool byValue)
    : CoordinatePointsBaseItemViewSetting()
{
    color = c;
    radius = r;
    useColorByValue = byValue;
}

CoordinatePointsBaseItemViewSetting::CoordinatePointsBaseItemViewSetting(
    const CoordinatePointsBaseItemViewSetting& other)
    : CoordinatePointsBaseItemViewSetting()
{
    *this = other;
}

// Copies values only. The registered addresses must keep pointing at this object's members, which
// is also why the copy constructor starts from the default one.
CoordinatePointsBaseItemViewSetting&
CoordinatePointsBaseItemViewSetting::operator=(const CoordinatePointsBaseItemViewSetting& other)
{
    color = other.color.value();
    radius = other.radius.value();
    useColorByValue = other.useColorByValue.value();
    return *this;
}

CoordinatePointsBaseItemViewSetting::~CoordinatePointsBaseItemViewSetting() = default;

// View

CoordinatePointsBaseItemView::CoordinatePointsBaseItemView(const CoordinatePointsBaseItem* item)
    : ModelItemViewT(item), m_setting(Qt::cyan, 2, true)
{}

CoordinatePointsBaseItemView::~CoordinatePointsBaseItemView() = default;

const CoordinatePointsBaseItemViewSetting& CoordinatePointsBaseItemView::setting() const { return m_setting; }

// Only stores the setting; asking for a repaint is left to the caller.
void CoordinatePointsBaseItemView::setSetting(const CoordinatePointsBaseItemViewSetting& setting)
{
    m_setting = setting;
}

void CoordinatePointsBaseItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF& area) const
{
    mvc::core::View* v = view();
    if (!v || item()->pointSet()->empty()) {
        return;
    }
    // Used for items whose project isn't a Project; built once and shared by all views.
    static const guimisc::colormapper::ElevationColorMapper fallback;
    auto project = dynamic_cast<Project*>(item()->project());
    const guimisc::colormapper::ElevationColorMapper& mapper = project ? *project->elevationColorMapper() : fallback;
    const int radius = m_setting.radius;
    const bool byValue = m_setting.useColorByValue;
    const QColor own = m_setting.color;

    // Only the points whose marker can reach the drawn area are drawn.
    const double margin = (radius + 4) / (v->scale() > 0 ? v->scale() : 1.0);
    // The margin is in world units: radius 2 at scale 2 gives (2 + 4) / 2 = 3, so an area from x 0
    // to 100 is searched from -3 to 103. A scale of zero or less counts as 1.
    const tin::core::Rect box(area.left() - margin, area.top() - margin, area.right() + margin, area.bottom() + margin);
    const std::vector<std::shared_ptr<tin::core::Point>> points = item()->pointSet()->findPointsIntersectRect(box);
    painter->save();
    // Each colour's marker is drawn once into a small image that is then
    // copied to every point of that colour: the same circle (pen of width 1
    // and a solid brush of the colour), far cheaper than one ellipse each.
    const int size = 2 * radius + 3;
    // The middle pixel of the marker image: radius 2 gives size 7 and offset 3, leaving a free
    // pixel around the circle.
    const QPointF offset(radius + 1, radius + 1);
    std::unordered_map<QRgb, QImage> markers;
    auto markerOf = [&](const QColor& c) -> const QImage& {
        auto it = markers.find(c.rgba());
        if (it == markers.end()) {
            QImage marker(size, size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has uninitialised pixels, which would show around the circle.
            marker.fill(Qt::transparent);
            QPainter mp(&marker);
            mp.setPen(QPen(c));
            mp.setBrush(QBrush(c));
            mp.drawEllipse(offset, radius, radius);
            mp.end();
            it = markers.emplace(c.rgba(), marker).first;
        }
        return it->second;
    };
    // Starts with the set colour so that the brush below is defined even when no point lies in the
    // area.
    QColor last = own;
    for (const auto& p : points) {
        last = byValue ? mapper.color(p->elevation()) : own;
        const QPointF centre = v->conv(QPointF(p->x(), p->y()));
        // Rounding keeps the image on whole pixels. With radius 2 a centre of (40.6, 12.2) becomes
        // (41, 12) and the image's corner goes to (38, 9).
        painter->drawImage(QPointF(std::round(centre.x()), std::round(centre.y())) - offset, markerOf(last));
    }
    // The rings keep the brush of the last marker, as if each marker had
    // been drawn with its own pen and brush.
    painter->setBrush(QBrush(last));
    auto controller = item()->pointsController();
    if (controller && controller->isSelected() && !controller->selection().empty()) {
        // With radius 2 the pen is 4 wide on a circle of radius 3, so the ring covers 1 to 5
        // pixels from the centre. Rings come last to lie on top of the markers.
        painter->setPen(QPen(QBrush(Qt::black), radius + 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (const auto& p : controller->selection()) {
            const QPointF c = v->conv(QPointF(p->x(), p->y()));
            const QPointF d(radius + 1, radius + 1);
            painter->drawEllipse(QRectF(c - d, c + d));
        }
    }
    painter->restore();
}

} // namespace landforge
