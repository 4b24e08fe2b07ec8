/*
 * Keeps the imported point items as children of one group, numbers them when the project is saved
 * and loaded, and turns one chosen file into a new point item. An import goes through importFile,
 * which settles the kind of file, refuses rasters, reads a copy of the file and wraps the points
 * in an item the caller then owns. GML data takes a longer path than text points: it needs the
 * projection pair of the project, then the extent is read and shown, the user picks a step and a
 * region, and only then are the points read. Null with an empty reason stands for a cancelled
 * import, null with a reason for a file without points, and reader failures are thrown.
 */
#include "points/CoordinatePointsGroupItem.h"
#include "points/CoordinatePointsGroupItemController.h"
#include "points/CoordinatePointsItem.h"

#include "points/PointsQuestions.h"
#include "model/FileMessages.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"

#include "common/exception/RuntimeException.h"
#include "guimisc/FolderDeleter.h"
#include "guimisc/StringSupport.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "mvc/core/Model.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"
#include "tin/io/TpoPointSetImporter.h"
#include "tingml/io/GmlPointSetImporter.h"

#include <QDir>
#include <QFile>
#include <QDomElement>
#include <QFileInfo>
#include <QStandardItem>
#include <QXmlStreamWriter>

namespace landforge {

// Group item

CoordinatePointsGroupItem::CoordinatePointsGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Coordinate point data"), parent, 0)
{
    setSubPath("coordinatePointsGroup");
}

CoordinatePointsGroupItem::~CoordinatePointsGroupItem() = default;

QString CoordinatePointsGroupItem::itemTypeName() const { return tr("coordinate point data"); }

void CoordinatePointsGroupItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    // Indices start at 1 and follow the order of the elements, which matches the numbering
    // doSaveToProjectMainFile gives to the children.
    int i = 1;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        // Nodes that are not elements, such as comments, are skipped without using up an index. An
        // element counts as a point item whatever its tag is.
        if (e.isNull()) {
            continue;
        }
        auto item = new CoordinatePointsItem(this);
        attachChildAtBack(item);
        // The index is set before the item loads, so that it is in place while the item reads its
        // own data.
        item->setFileIndex(i++);
        item->loadFromProjectMainFile(e);
    }
}

void CoordinatePointsGroupItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    int i = 1;
    for (mvc::core::ModelItem* child : childItems()) {
        auto item = dynamic_cast<CoordinatePointsItem*>(child);
        if (!item) {
            continue;
        }
        // Items are renumbered at each save: when the second of three items has been deleted, the
        // former third one is saved with index 2.
        item->setFileIndex(i++);
        writer->writeStartElement(QStringLiteral("CoordinatePoints"));
        item->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
}

mvc::core::ModelItemController* CoordinatePointsGroupItem::buildController() const
{
    return new CoordinatePointsGroupItemController(this);
}

// Import

const QStringList& CoordinatePointsGroupItem::ImportUtil::filters()
{
    // The order matters: importFile picks the reader by position in this list, and importData
    // joins exactly these four entries for the file dialog. The list is built once, so its texts
    // keep the language in use at the first call.
    static const QStringList list = {
        tr("All files (*%1 *%2 *%3)").arg(QStringLiteral(".zip"), QStringLiteral(".xml"), QStringLiteral(".tpo")),
        tr("JPGIS ZIP files (*%1)").arg(QStringLiteral(".zip")),
        tr("JPGIS XML files (*%1)").arg(QStringLiteral(".xml")),
        tr("tpo files (*%1)").arg(QStringLiteral(".tpo")),
    };
    return list;
}

namespace {

// A GML importer over the projection pair whose temporary files go to a new
// folder of the project, removed with it.
struct GmlImport {
    // The order of the members matters. The deleter is built from tmp, and as members are
    // destroyed in reverse order, the importer goes before the deleter does.
    QString tmp;
    guimisc::FolderDeleter deleter;
    tingml::io::GmlPointSetImporter importer;

    GmlImport(Project* project, proj::ProjectionPair* pair) : tmp(project->tmpFileName()), deleter(tmp)
    {
        QDir().mkpath(tmp);
        importer.setTempFolder(guimisc::StringSupport::toStr(tmp).c_str());
        importer.setProjectionPair(pair);
    }
};

// The plane rectangle of a GML file and why it can give no point (empty when
// it may give some).
tin::core::Rect gmlDataRegion(Project* project, proj::ProjectionPair* pair, const std::string& file,
                              std::string* noPoints)
{
    GmlImport gml(project, pair);
    tingml::io::GmlPointSetImporter& importer = gml.importer;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    importer.boundingBox(file.c_str(), &x1, &y1, &x2, &y2, noPoints);
    // The two corners are sorted per axis, so the order in which the importer gives them does not
    // matter: x1 = 30 and x2 = 10 become the range 10 to 30.
    return tin::core::Rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

std::unique_ptr<tin::core::PointSet> importGml(Project* project, proj::ProjectionPair* pair, const std::string& file,
                                               int step, const tin::core::Rect& region)
{
    GmlImport gml(project, pair);
    tingml::io::GmlPointSetImporter& importer = gml.importer;
    importer.setStep(step);
    // Only a valid region limits the import; with any other one the whole file is read.
    if (region.isValid()) {
        return std::make_unique<tin::core::PointSet>(
            importer.importPointSet(file.c_str(), region.xMin(), region.yMin(), region.xMax(), region.yMax()));
    }
    return std::make_unique<tin::core::PointSet>(importer.importPointSet(file.c_str()));
}

void setReason(QString* noPoints, const QString& text)
{
    if (noPoints) {
        *noPoints = text;
    }
}

} // namespace

// Judges by content and not by the file extension. A file that can't be opened gives an empty
// string, the same as a file that is no known raster, so the failure is left to the reader that
// comes later.
QString CoordinatePointsGroupItem::ImportUtil::rasterKind(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray head = file.read(64);
    // The length is passed along because some signatures hold zero bytes; without it "MM\0*" would
    // end after "MM" and match any file that begins with these letters.
    auto starts = [&](const char* magic, int n) { return head.startsWith(QByteArray(magic, n)); };
    // Both byte orders are covered, II for little endian and MM for big endian, each for classic
    // TIFF (*) and BigTIFF (+).
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) {
        return tr("GeoTIFF or TIFF image");
    }
    if (starts("\x89PNG", 4)) {
        return tr("PNG image");
    }
    if (starts("\xff\xd8\xff", 3)) {
        return tr("JPEG image");
    }
    if (starts("\0\0\0\x0cjP", 6)) {
        return tr("JPEG 2000 image");
    }
    if (starts("EHFA_HEADER_TAG", 15)) {
        return tr("ERDAS Imagine raster");
    }
    // An ASCII grid has no binary signature, so its first keyword is compared without regard to
    // case and leading blanks: "  NCOLS 120" matches too.
    if (head.trimmed().toLower().startsWith("ncols")) {
        return tr("ASCII grid raster");
    }
    return QString();
}

CoordinatePointsItem* CoordinatePointsGroupItem::ImportUtil::importFile(CoordinatePointsGroupItem* group,
                                                                        const QString& path,
                                                                        const QString& selectedFilter,
                                                                        QString* noPoints)
{
    // Cleared first, so that a reason left from an earlier call can't be taken for the result of
    // this one.
    setReason(noPoints, QString());
    const QStringList& f = filters();
    if (selectedFilter == f[0]) {
        // With the filter for all files the last four characters choose the reader: "a.XML" is
        // read as f[2], while "a.txt" and other unknown endings fall to the text reader f[3]. The
        // second call gets one of the specific filters, so it doesn't come here again.
        const QString tail = path.right(4).toLower();
        const QString kind = tail == QLatin1String(".zip") ? f[1] : tail == QLatin1String(".xml") ? f[2] : f[3];
        return importFile(group, path, kind, noPoints);
    }
    auto project = dynamic_cast<Project*>(group->project());
    if (!project) {
        throw common::exception::RuntimeException("Points can only be imported within an open project.");
    }
    const QString name = QDir::toNativeSeparators(path);
    // Checked on the chosen file before a reader sees it, so the user gets advice on converting
    // the raster instead of a parser's message.
    const QString raster = rasterKind(path);
    if (!raster.isEmpty()) {
        setReason(noPoints,
                  tr("%1 is a raster file (%2). The point import reads survey points: JPGIS GML elevation data "
                     "(.xml, .zip) and text point files (.tpo, one point \"x y z\" a line). To import a raster's "
                     "cells as points, write them as GDAL's XYZ text first, for example with "
                     "\"gdal_translate -of XYZ input.tif points.tpo\", and import that text file.")
                      .arg(name, raster));
        return nullptr;
    }
    // The readers work on this copy, so it has to stay in scope until the last of them is done.
    // Caption and messages use the chosen path instead.
    guimisc::TmpFileCopyerToAscii copy(path, project->workFolder());
    const std::string file = copy.filename();
    const QString caption = QFileInfo(path).fileName();
    auto controller = dynamic_cast<CoordinatePointsGroupItemController*>(group->controller());

    std::unique_ptr<tin::core::PointSet> set;
    try {
        if (selectedFilter == f[1] || selectedFilter == f[2]) {
            // Any missing link, be it project file, property or pair, ends in the same warning,
            // since GML positions can't be brought into the plane without the projection pair.
            ProjectProperty* property = project->projectFile() ? project->projectFile()->property() : nullptr;
            proj::ProjectionPair* pair = property ? property->projectionPair() : nullptr;
            if (!pair) {
                group->questions().warning(tr("Warning"), tr("To import JpGIS data, please specify coordinate system "
                                                             "first, from the following menu: File -> Property"));
                return nullptr;
            }
            std::string none;
            // The extent is read in a pass of its own, so a file that can give no point is turned
            // down before the user is asked for a step and a region.
            const tin::core::Rect data = gmlDataRegion(project, pair, file, &none);
            if (!none.empty()) {
                setReason(noPoints, tr("%1 is read as JPGIS GML elevation data, whose values stand in the tag "
                                       "gml:tupleList: %2.")
                                        .arg(name, QString::fromStdString(none)));
                return nullptr;
            }
            mvc::core::View* view = group->model() ? group->model()->view() : nullptr;
            // The region goes to the helper that is current now, which during importData is the
            // rectangle helper installed beforehand.
            if (controller && controller->currentSelectionHelper()) {
                controller->currentSelectionHelper()->dataRegion = data;
            }
            if (view) {
                const QPointF c((data.xMin() + data.xMax()) / 2, (data.yMin() + data.yMax()) / 2);
                // Dividing by 0.8 leaves a margin around the data: an extent 100 wide is fitted as
                // 125, with 12.5 free on each side.
                const double w = (data.xMax() - data.xMin()) / 0.8;
                const double h = (data.yMax() - data.yMin()) / 0.8;
                view->fit(QRectF(c.x() - w / 2, c.y() - h / 2, w, h));
            }
            const std::optional<int> step = askImportStep(group->questions());
            if (!step) {
                return nullptr;
            }
            tin::core::Rect region;
            // Blocks in a nested event loop until the drag ends. False means that no region could
            // be asked for or that the wait was broken off, and counts as cancelled.
            if (!controller || !controller->waitForRegion(&region)) {
                return nullptr;
            }
            set = importGml(project, pair, file, *step, region);
            if (set->empty()) {
                setReason(noPoints, region.isValid()
                                        ? tr("%1: no cell with data lies in the selected region.").arg(name)
                                        : tr("%1: no cell of its gml:tupleList holds data.").arg(name));
            }
        } else {
            // Text points are read whole, without projection, step or region.
            set.reset(new tin::core::PointSet(tin::io::TpoPointSetImporter().importPointSet(file.c_str())));
            if (set->empty()) {
                setReason(noPoints, tr("%1 is read as a text point file, one point \"x y z\" a line (blanks, tabs "
                                       "or commas between the numbers): no line holds three numbers.")
                                        .arg(name));
            }
        }
    } catch (const std::exception& e) {
        // The reader's text speaks of the copy, so both names are passed on to put the message in
        // terms of the chosen file. It is encoded as local 8-bit because importData decodes it
        // that way.
        throw common::exception::RuntimeException(
            reasonOnly(QString::fromLocal8Bit(e.what()), copy.qfilename(), path).toLocal8Bit().toStdString());
    }
    if (!set || set->empty()) {
        return nullptr;
    }
    // The item takes over the point set here, and the caller takes over the item: it has to attach
    // or delete it.
    auto item = new CoordinatePointsItem(caption, set.release(), group);
    if (group->browserItem() && item->browserItem()) {
        // takeRow removes the row from the tree without deleting it, so the item comes back
        // detached and its row can be inserted when the caller attaches it.
        group->browserItem()->takeRow(item->browserItem()->row());
    }
    return item;
}

} // namespace landforge
