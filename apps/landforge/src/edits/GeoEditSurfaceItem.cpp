/*
 * Implements an edit that sweeps a mold along a path and merges the result into a TIN. Path,
 * closed flag and mold are the inputs, from which updateTins derives a plain and an extended
 * sweep. mergeInto combines the sweeps with the current TIN and records the triangles added and
 * removed, which the undo command then applies. Saving is split: name, flags and mold name go to
 * the project's main file, while geometry goes to a binary archive. Loading restores the stored
 * sweeps without computing them again.
 */
#include "edits/GeoEditSurfaceItem.h"

#include "draw/MainViewHelpers.h"
#include "edits/EditArchive.h"
#include "molds/MoldItem.h"
#include "edits/GeoEditSurfaceItemController.h"
#include "project/Project.h"

#include "common/exception/RuntimeException.h"
#include "mold/io/MoldExporter.h"
#include "mold/io/MoldImporter.h"
#include "mvc/core/View.h"
#include "tin/io/BinPointContainerExporter.h"
#include "tin/io/BinPointVectorImporter.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"
#include "tin/util/TinModifier.h"

#include <Poco/BinaryReader.h>

#include <QDomElement>
#include <QPainter>
#include <QStandardItem>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

using common::exception::RuntimeException;
using mold::core::Mold;
using tin::core::Point;
using tin::core::Tin;

namespace landforge {

// The two TINs are derived from path, closed and mold, and stay null until updateTins or
// loadExternalData fills them.
struct GeoEditSurfaceItem::Impl {
    std::vector<Point> path;
    guimisc::xml::BoolContainer closed{QStringLiteral("closed"), false};
    guimisc::xml::StringContainer moldName{QStringLiteral("moldName")};
    Mold mold{Mold::Add, {}, {}, 0, 0};
    std::unique_ptr<Tin> tin;
    std::unique_ptr<Tin> extendedTin;
    guimisc::xml::BoolContainer valid{QStringLiteral("valid"), false};
};

GeoEditSurfaceItem::GeoEditSurfaceItem(const QString& name, const std::vector<Point>& path, bool closed,
                                       const QString& moldName, const Mold& mold, mvc::core::ModelItem* parent)
    : GeoEditSurfaceItemI(name, parent), impl_(std::make_unique<Impl>())
{
    impl_->path = path;
    impl_->closed = closed;
    impl_->moldName = moldName;
    impl_->mold = mold;
    forwardRootTinChanged();
    // With an empty path or mold there is nothing to sweep. The edit then exists without its TINs,
    // and both mergeInto and saveExternalData throw until they are there.
    if (!path.empty() && !mold.empty()) {
        updateTins();
    }
}

// The mold item is dereferenced and must not be null. An item without a mold is replaced by an
// empty one, which makes the other constructor skip the sweep.
GeoEditSurfaceItem::GeoEditSurfaceItem(const QString& name, const std::vector<Point>& path, bool closed,
                                       const MoldItem* moldItem, mvc::core::ModelItem* parent)
    : GeoEditSurfaceItem(name, path, closed, moldItem->name(),
                         moldItem->mold() ? *moldItem->mold() : Mold(Mold::Add, {}, {}, 0, 0), parent)
{}

GeoEditSurfaceItem::GeoEditSurfaceItem(mvc::core::ModelItem* parent)
    : GeoEditSurfaceItemI(QString(), parent), impl_(std::make_unique<Impl>())
{
    forwardRootTinChanged();
}

GeoEditSurfaceItem::~GeoEditSurfaceItem() = default;

const std::vector<Point>& GeoEditSurfaceItem::path() const { return impl_->path; }
bool GeoEditSurfaceItem::closed() const { return impl_->closed.value(); }
QString GeoEditSurfaceItem::moldName() const { return impl_->moldName.value(); }
const Mold& GeoEditSurfaceItem::mold() const { return impl_->mold; }
const Tin* GeoEditSurfaceItem::tin() const { return impl_->tin.get(); }
const Tin* GeoEditSurfaceItem::extendedTin() const { return impl_->extendedTin.get(); }
bool GeoEditSurfaceItem::valid() const { return impl_->valid.value(); }
// Like setClosed and setMold, this changes an input and leaves the sweeps as they were. Call
// updateTins after the last change, or a merge uses the old shape.
void GeoEditSurfaceItem::setPath(const std::vector<Point>& path) { impl_->path = path; }
void GeoEditSurfaceItem::setClosed(bool closed) { impl_->closed = closed; }

void GeoEditSurfaceItem::setMold(const QString& moldName, const Mold& mold)
{
    impl_->moldName = moldName;
    impl_->mold = mold;
}

void GeoEditSurfaceItem::updateTins()
{
    const bool closed = impl_->closed.value();
    MoldItem moldItem(impl_->moldName.value(), impl_->mold, nullptr);
    // The result is recorded as a flag and does not stop the sweep: both TINs are computed even
    // when it is false.
    impl_->valid = createMoldOutlineSides(moldItem, impl_->path, closed);
    impl_->tin.reset(moldItem.createTin(impl_->path, closed, {}));
    const std::vector<Point> extendedPath = createExtendedPath(impl_->path, impl_->mold, closed);
    MoldItem extendedMold(QString(), createExtendedMold(impl_->mold), nullptr);
    std::unordered_set<std::size_t> indices;
    if (!closed && extendedPath.size() >= 2) {
        // For an open Add or Sub path these are the positions of the original first and last
        // vertices, since one point was added at each end. A path of three vertices extends to
        // five, giving 1 and 3.
        indices = {1, extendedPath.size() - 2};
    }
    impl_->extendedTin.reset(extendedMold.createTin(extendedPath, closed, indices));
}

bool GeoEditSurfaceItem::mergeInto(const Tin& current, bool* ok)
{
    if (!impl_->tin || !impl_->extendedTin) {
        throw RuntimeException("The path edit has no swept surface.");
    }
    // These point at the lists held by the edit itself. The modifier fills them, and they are what
    // redo, undo and saving use later.
    Tin* added = addedTin();
    Tin* removed = removedTin();
    const auto polygons = impl_->tin->geosPolygons();
    // Nothing outside the extended sweep changes: the merge works on the
    // triangles under it, and the result is that part merged, the rest of
    // the current TIN kept.
    const Tin part(current.findTrianglesIntersectRect(impl_->extendedTin->boundingRect()));
    // The extended sweep is passed as the surface, with the polygons of the plain sweep beside it.
    // What the modifier returns is not used here; the outcome is taken from the added and removed
    // lists and the ok flag.
    switch (impl_->mold.editType()) {
    case Mold::Add:
        tin::util::TinModifier::add(part, *impl_->extendedTin, polygons, ok, nullptr, added, removed);
        break;
    case Mold::Sub:
        tin::util::TinModifier::sub(part, *impl_->extendedTin, polygons, ok, nullptr, added, removed);
        break;
    // The attaching command catches this exception and treats the edit as failed.
    default: throw RuntimeException(impl_->mold.editTypeString() + " not handled.");
    }
    // ok is read here, so the caller must pass a valid pointer.
    return *ok;
}

const QString& GeoEditSurfaceItem::filenamePattern() const
{
    static const QString pattern = QStringLiteral("geoedit%1.ges");
    return pattern;
}

void GeoEditSurfaceItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    // doLoadFromProjectMainFile reads these same four values, so a new one has to be added in both
    // methods.
    nameContainer().save(writer);
    impl_->closed.save(writer);
    impl_->moldName.save(writer);
    impl_->valid.save(writer);
}

void GeoEditSurfaceItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    nameContainer().load(element);
    impl_->closed.load(element);
    impl_->moldName.load(element);
    impl_->valid.load(element);
    markNotLinked();
}

void GeoEditSurfaceItem::saveExternalData(const std::string& filename)
{
    if (!impl_->tin || !impl_->extendedTin) {
        throw RuntimeException("The path edit has no swept surface: " + filename);
    }
    writeArchive(filename, impl_->path, impl_->mold, *impl_->tin, *impl_->extendedTin, *addedTin(), *removedTin());
}

void GeoEditSurfaceItem::loadExternalData(const std::string& filename)
{
    // The whole archive is read into a local value before any member changes, so a read that
    // throws leaves the edit as it was. The closed and valid flags are not in the archive and come
    // from the main file.
    ArchiveContent c = readArchive(filename);
    impl_->path = std::move(c.path);
    impl_->mold = std::move(c.mold);
    impl_->tin = std::make_unique<Tin>(std::move(c.tin));
    impl_->extendedTin = std::make_unique<Tin>(std::move(c.extendedTin));
    setAddedTin(c.addedTin);
    setRemovedTin(c.removedTin);
    browserItem()->setText(name());
}

namespace {

EditArchiveEntry tinEntry(const char* name, const Tin& tin)
{
    const tin::io::TinTinExporter exporter(tin);
    // The exporter is captured by value because the function returns before the entry is written;
    // a reference to the local would dangle. The size is given in advance, separately from the
    // writing.
    return {name, exporter.size(), [exporter](Poco::BinaryWriter* w) { exporter.exportTin(w); }};
}

} // namespace

void GeoEditSurfaceItem::writeArchive(const std::string& path, const std::vector<Point>& points, const Mold& mold,
                                      const Tin& tin, const Tin& extendedTin, const Tin& addedTin,
                                      const Tin& removedTin)
{
    std::vector<std::shared_ptr<Point>> shared;
    shared.reserve(points.size());
    for (const Point& p : points) {
        shared.push_back(std::make_shared<Point>(p));
    }
    const mold::io::MoldExporter moldExporter(mold);
    // The order of the entries is a contract with readArchive, whose handlers carry no names and
    // are matched by position. The lambdas for path and mold refer to locals, so they are valid
    // only until this method returns.
    writeEditArchive(path,
                     {metaEntry(),
                      {"path.tpobin", tin::io::BinPointContainerExporter::fileSize(static_cast<int>(points.size())),
                       [&shared](Poco::BinaryWriter* w) {
                           tin::io::BinPointContainerExporter().exportPoints(w, shared.begin(), shared.end(),
                                                                             static_cast<int>(shared.size()));
                       }},
                      {"mold.mld", moldExporter.binarySize(),
                       [&moldExporter](Poco::BinaryWriter* w) { moldExporter.exportMoldBinary(w); }},
                      tinEntry("tin.tin", tin),
                      tinEntry("extendedtin.tin", extendedTin),
                      tinEntry("addedtin.tin", addedTin),
                      tinEntry("removedtin.tin", removedTin)});
}

GeoEditSurfaceItem::ArchiveContent GeoEditSurfaceItem::readArchive(const std::string& path)
{
    ArchiveContent c{{}, Mold(Mold::Add, {}, {}, 0, 0), Tin(), Tin(), Tin(), Tin()};
    // Builds a handler that stores into the given TIN. It keeps a pointer into c, so c has to stay
    // in place until readEditArchive has returned.
    auto readTin = [](Tin* target) {
        return [target](Poco::BinaryReader* r, unsigned long long size) {
            *target = tin::io::TinTinImporter().importTin(r, size);
        };
    };
    readEditArchive(path, {[](Poco::BinaryReader* r, unsigned long long size) {
                               // The first entry holds metadata that this edit does not need. Its
                               // bytes are read and dropped, but the handler must stay in the list
                               // to keep the others in step.
                               std::vector<char> skipped(size);
                               r->readRaw(skipped.data(), static_cast<std::streamsize>(size));
                           },
                           [&c](Poco::BinaryReader* r, unsigned long long size) {
                               c.path = tin::io::BinPointVectorImporter().importPointVector(
                                   r, size, "loading path of GeoEditSurfaceItem");
                           },
                           [&c](Poco::BinaryReader* r, unsigned long long size) {
                               c.mold = mold::io::MoldImporter().importMold(r, size);
                           },
                           readTin(&c.tin), readTin(&c.extendedTin), readTin(&c.addedTin), readTin(&c.removedTin)});
    return c;
}

QRectF GeoEditSurfaceItem::myBoundingBox() const
{
    if (!impl_->tin) {
        return QRectF(0, 0, 0, 0);
    }
    const tin::core::Rect r = impl_->tin->boundingRect();
    return QRectF(QPointF(r.xMin(), r.yMin()), QPointF(r.xMax(), r.yMax()));
}

mvc::core::ModelItemView* GeoEditSurfaceItem::buildView() const { return new GeoEditSurfaceItemView(this); }

mvc::core::ModelItemController* GeoEditSurfaceItem::buildController() const
{
    return new GeoEditSurfaceItemController(this);
}

// Adds a point beyond each end of an open Add or Sub path, lower for Add and higher for Sub; other
// paths come back unchanged. For Add, a mold height range of 2 and a path from (0, 0, 10) to (10,
// 0, 10), e is about 0.353, so the new ends are (-0.353, 0, 8) and (10.353, 0, 8).
std::vector<Point> createExtendedPath(const std::vector<Point>& path, const Mold& mold, bool closed)
{
    if (closed || (mold.editType() != Mold::Add && mold.editType() != Mold::Sub)) {
        return path;
    }
    if (path.size() < 2) {
        throw RuntimeException("The path needs at least two vertices.");
    }
    const std::vector<double>& h = mold.h();
    const auto range = std::minmax_element(h.begin(), h.end());
    // The test for an empty list comes first because minmax_element then returns end iterators,
    // which must not be dereferenced. A range of 0 puts the new points exactly on the old ends.
    const double s = h.empty() ? 0.0 : *range.second - *range.first;
    const double e = s / std::tan(1.3962634015954636);
    const double k = mold.editType() == Mold::Add ? -1.0 : 1.0;
    auto beyond = [&](const Point& end, const Point& next) {
        const double ax = end.x() - next.x();
        const double ay = end.y() - next.y();
        const double len = std::hypot(ax, ay);
        // Stretches the end segment by e. If both vertices share one position there is no
        // direction to follow, so a factor of 1 avoids the division by zero and only the elevation
        // changes.
        const double f = len > 0 ? (len + e) / len : 1.0;
        return Point(next.x() + ax * f, next.y() + ay * f, end.elevation() + k * s);
    };
    std::vector<Point> result;
    result.reserve(path.size() + 2);
    result.push_back(beyond(path[0], path[1]));
    result.insert(result.end(), path.begin(), path.end());
    // The arguments run from the end inwards, as for the first point, so that both extensions lead
    // away from the path.
    result.push_back(beyond(path[path.size() - 1], path[path.size() - 2]));
    return result;
}

// Widens the profile by moving its two outer points along their own segments, so slopes and point
// count stay the same. Profiles with fewer than two points are left alone. l and h must be equally
// long, as both are indexed by the size of l.
Mold createExtendedMold(const Mold& mold)
{
    Mold result(mold);
    std::vector<double> l = mold.l();
    std::vector<double> h = mold.h();
    const std::size_t n = l.size();
    if (n == 2) {
        const double dl = l[1] - l[0];
        const double dh = h[1] - h[0];
        // The originals are saved because l[1] and h[1] are overwritten before the other end is
        // computed. For l = {0, 4} and h = {0, 2} the result is {-2, 6} and {-1, 3}: half the
        // length is added on each side.
        const double l0 = l[0], h0 = h[0], l1 = l[1], h1 = h[1];
        l[1] = l0 + 1.5 * dl;
        h[1] = h0 + 1.5 * dh;
        l[0] = l1 - 1.5 * dl;
        h[0] = h1 - 1.5 * dh;
    } else if (n > 2) {
        // Each outer segment doubles in length. For l = {0, 1, 4} and h = {0, 1, 1} the first
        // point moves to (-1, -1) and the last to (7, 1), while the middle one stays.
        const double l0 = 2 * l[0] - l[1], h0 = 2 * h[0] - h[1];
        const double ln = 2 * l[n - 1] - l[n - 2], hn = 2 * h[n - 1] - h[n - 2];
        l[0] = l0;
        h[0] = h0;
        l[n - 1] = ln;
        h[n - 1] = hn;
    }
    result.setLH(l, h);
    return result;
}

GeoEditSurfaceItemView::GeoEditSurfaceItemView(const GeoEditSurfaceItem* item) : ModelItemViewT(item) {}

void GeoEditSurfaceItemView::doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    mvc::core::View* v = view();
    if (!v) {
        return;
    }
    if (const Tin* swept = item()->tin()) {
        // Used when the edit does not belong to a landforge Project. Being static, it is built
        // once and not at each repaint.
        static const guimisc::colormapper::ElevationColorMapper fallback;
        auto project = dynamic_cast<Project*>(item()->project());
        paintTinFaces(painter, transform, area, *swept, project ? *project->elevationColorMapper() : fallback, v);
    }
    QPolygonF line;
    for (const Point& p : item()->path()) {
        line << v->conv(QPointF(p.x(), p.y()));
    }
    // Saving and restoring keeps the black pen from affecting whatever is painted next.
    painter->save();
    painter->setPen(QPen(Qt::black, 2));
    painter->drawPolyline(line);
    painter->restore();
}

} // namespace landforge
