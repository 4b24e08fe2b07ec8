/*
 * Runs a geodata group's menu: shapefile import and export, and adding an empty polygon or
 * polyline for the user to draw. Import goes through askImport, readImport and attachImport in
 * that order, handing on an ImportChoice and then a list of ImportedShape, so the group stays
 * unchanged until the file has been read through. Export writes shapes of one kind to a file,
 * walking the children from last to first. Added shapes go through an undo command, while import
 * attaches its items directly and clears the undo stack.
 */
#include "geodata/GeoDataGroupItemController.h"
#include "geodata/ExportTypeSelectDialog.h"

#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataPolylineItem.h"

#include "guimisc/LastIODirectory.h"
#include "guimisc/StringSupport.h"
#include "guimisc/WindowSupport.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectMainWindowI.h"
#include "mvc/util/ErrorReport.h"
#include "tin/core/Polygon.h"
#include "tinshp/ShpImportSettingWizard.h"
#include "tinshp/ShpPolygonReader.h"
#include "tinshp/ShpPolygonWriter.h"
#include "tinshp/ShpPolylineReader.h"
#include "tinshp/ShpPolylineWriter.h"
#include "tinshp/ShpUtil.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace landforge {

namespace {

// Shape type codes of the shapefile format. askImport compares them for equality, so a file for
// which shapeType gives another code, such as 15 for PolygonZ, is refused.
const int kPolylineType = 3;
const int kPolygonType = 5;

// The first n from *next on whose text is not taken; *next moves past it, so
// that names handed out one after another do not search from 1 again.
QString nextFreeName(const QString& pattern, std::set<QString>* taken, int* next)
{
    // With "Polygon1" and "Polygon3" taken and *next at 1, the first call returns "Polygon2" and
    // leaves *next at 3; the second returns "Polygon4" and leaves it at 5. The set itself is not
    // changed here, so the caller inserts the names it uses.
    for (;; ++*next) {
        const QString name = pattern.arg(*next);
        if (taken->count(name) == 0) {
            ++*next;
            return name;
        }
    }
}

// Rejects NaN and infinite coordinates. An empty list passes, which is why readImport tests for an
// empty shape separately.
bool allFinite(const std::vector<tin::core::Point2D>& points)
{
    for (const tin::core::Point2D& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return false;
        }
    }
    return true;
}

// A ring read from a shapefile repeats its first vertex at the end; the
// editor keeps the last ring open (the rings before it, of a polygon with
// holes, stay closed: that is where the next one begins).
void openRing(tin::core::Polygon* polygon)
{
    const std::vector<tin::core::Point2D>& points = polygon->points();
    // An empty polygon has no last vertex, and a single vertex would be compared with itself and
    // removed.
    if (points.size() < 2) {
        return;
    }
    // Only the last ring is looked at. A single ring A B C A becomes A B C; an outer ring with a
    // hole, A B C A D E F D, has its last ring starting at D and becomes A B C A D E F.
    const tin::core::Point2D& first = points[static_cast<std::size_t>(tinshp::polygonRingStarts(points).back())];
    if (first.x() == points.back().x() && first.y() == points.back().y()) {
        polygon->removeLastPoint();
    }
}

// The value for a polygon whose cell in the attribute table is null: whatever a newly built editor
// of the group shows before anyone touches it. For an enumeration that is the first entry of the
// list. The editor has no parent, so it is owned and deleted here.
QVariant defaultValue(const GeoDataGroupItem* group)
{
    std::unique_ptr<GeoDataGroupValueEditWidget> editor(group->buildValueEditWidget());
    if (!editor) {
        return QVariant(0);
    }
    return editor->value();
}

} // namespace

GeoDataGroupItemController::AttachChildAtFrontCommand::AttachChildAtFrontCommand(const QString& text,
                                                                                 mvc::core::ModelItem* child,
                                                                                 GeoDataGroupItem* group)
    : mvc::core::AttachChildAtFrontCommand(text, child, group)
{}

// The actions have the controller as parent and are deleted with it.
GeoDataGroupItemController::GeoDataGroupItemController(const GeoDataGroupItem* item)
    : ModelItemControllerT(item),
      m_import(new QAction(QIcon(QStringLiteral(":images/iconImport.png")), tr("&Import..."), this)),
      m_export(new QAction(QIcon(QStringLiteral(":images/iconExport.png")), tr("&Export..."), this)),
      m_deleteAll(new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")), tr("&Delete all..."), this)),
      m_addPolygon(new QAction(QIcon(QStringLiteral(":images/iconPolygon.png")), tr("Add &Polygon"), this)),
      m_addPolyline(new QAction(QIcon(QStringLiteral(":images/iconPolyline.png")), tr("Add &Polyline"), this))
{
    connect(m_import, &QAction::triggered, this, &GeoDataGroupItemController::importGeoData);
    connect(m_export, &QAction::triggered, this, &GeoDataGroupItemController::exportGeoData);
    connect(m_deleteAll, &QAction::triggered, this, &GeoDataGroupItemController::deleteAllChildItems);
    connect(m_addPolygon, &QAction::triggered, this, &GeoDataGroupItemController::addPolygon);
    connect(m_addPolyline, &QAction::triggered, this, &GeoDataGroupItemController::addPolyline);
}

GeoDataGroupItemController::~GeoDataGroupItemController() = default;

void GeoDataGroupItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_import);
    menu->addSeparator();
    menu->addAction(m_addPolygon);
    // Polylines carry no value, so only a group without a value kind offers them. askImport
    // refuses polyline files by the same condition.
    if (item()->valueType() == GeoDataGroupItem::ValueNone) {
        menu->addAction(m_addPolyline);
    }
    menu->addSeparator();
    menu->addAction(m_export);
    menu->addSeparator();
    menu->addAction(m_deleteAll);
}

QUndoCommand* GeoDataGroupItemController::attachChildAtFrontCommand(const QString& text, mvc::core::ModelItem* child)
{
    return new AttachChildAtFrontCommand(text, child, item());
}

void GeoDataGroupItemController::addPolygon()
{
    mvc::util::ErrorReport::guard(mainWindow(), [this] {
        GeoDataGroupItem* group = item();
        // The name is chosen before the item joins the group. The item becomes a child only
        // through the pushed command, so expanding the group and selecting the item must come
        // after the push.
        GeoDataPolygonItem* polygon = group->createPolygonItem(group->newPolygonName());
        pushAttachChildAtFrontCommand(tr("Add new polygon"), polygon);
        group->expandBrowserItem();
        polygon->selectBrowserItem();
        polygon->showDefineMessage();
    });
}

void GeoDataGroupItemController::addPolyline()
{
    mvc::util::ErrorReport::guard(mainWindow(), [this] {
        GeoDataGroupItem* group = item();
        GeoDataPolylineItem* polyline = group->createPolylineItem(group->newPolylineName());
        pushAttachChildAtFrontCommand(tr("Add new polyline"), polyline);
        group->expandBrowserItem();
        polyline->selectBrowserItem();
        polyline->showDefineMessage();
    });
}

// Asks again until the user cancels or picks a usable name. The dialog returns the full path, so a
// folder with non-ASCII letters is refused as well as such a file name. The directory is
// remembered only once a name has been accepted.
QString GeoDataGroupItemController::askFileName(bool save)
{
    const QString filter = tr("Shape file(*.shp)");
    for (;;) {
        const QString name = save ? QFileDialog::getSaveFileName(mainWindow(), tr("Select file name to export"),
                                                                 guimisc::LastIODirectory::get(), filter)
                                  : QFileDialog::getOpenFileName(mainWindow(), tr("Select file name to import"),
                                                                 guimisc::LastIODirectory::get(), filter);
        if (name.isEmpty()) {
            return QString();
        }
        if (!guimisc::StringSupport::isAscii(name)) {
            QMessageBox::warning(mainWindow(), tr("Warning"),
                                 tr("Please specify file name only with ASCII characters."));
            continue;
        }
        guimisc::LastIODirectory::setFromAbsoluteFileName(name);
        return name;
    }
}

// Prefers the project's main window and falls back to the controller's own when there is no
// project or its window is not a QMainWindow. With neither, the message is dropped.
void GeoDataGroupItemController::showStatus(const QString& message) const
{
    QMainWindow* window = nullptr;
    if (mvc::proj::Project* project = item()->project()) {
        window = dynamic_cast<QMainWindow*>(project->projectMainWindow());
    }
    if (!window) {
        window = mainWindow();
    }
    if (window) {
        window->statusBar()->showMessage(message, guimisc::WindowSupport::STATUSBAR_TIMEOUT);
    }
}

namespace {

// Writes the group's shapes of one kind; shapes without a vertex are
// skipped. Returns how many were skipped; *written is false, with the
// writer's message in *failure, when the files could not be made or
// written (the earlier files are then as they were).
template <class Writer, class Item>
int writeShapes(Writer* writer, const GeoDataGroupItem* group, const std::string& path, bool* opened, bool* written,
                QString* failure)
{
    *opened = writer->open(path);
    *written = false;
    if (!*opened) {
        *failure = writer->errorString();
        return 0;
    }
    // The order of these calls fixes the field indexes used below: the name is field 0 and the
    // value, when the group has one, is field 1.
    writer->addStringAttribute("Name");
    if (group->valueType() == GeoDataGroupItem::ValueEnumeration) {
        writer->addIntAttribute("Value", 10);
    } else if (group->valueType() == GeoDataGroupItem::ValueReal) {
        writer->addDoubleAttribute("Value", 40, 6);
    }
    // Counts only the shapes written, so the record numbers have no gaps: a filled, an empty and
    // another filled polygon give records 0 and 1, with skipped at 1.
    int record = 0;
    int skipped = 0;
    // Items come into the group at its front: the records follow the order
    // in which they came (an imported file's own order), the last child
    // first.
    const auto& children = group->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Children of the other kind are passed over without counting as skipped, since the user
        // did not ask for them.
        auto item = dynamic_cast<Item*>(*it);
        if (!item) {
            continue;
        }
        // The choice has to be made at compile time: the branch not taken is never instantiated,
        // so the polygon calls need not exist on a polyline item or its writer, nor the polyline
        // calls on a polygon's.
        if constexpr (std::is_same<Item, GeoDataPolygonItem>::value) {
            if (item->polygon()->empty()) {
                ++skipped;
                continue;
            }
            writer->writePolygon(record, item->polygon());
            writer->writeStringAttribute(record, 0, item->caption());
            if (group->valueType() == GeoDataGroupItem::ValueEnumeration) {
                writer->writeIntAttribute(record, 1, item->value().toInt());
            } else if (group->valueType() == GeoDataGroupItem::ValueReal) {
                writer->writeDoubleAttribute(record, 1, item->value().toDouble());
            }
        } else {
            if (item->polyline()->empty()) {
                ++skipped;
                continue;
            }
            writer->writePolyline(record, item->polyline());
            writer->writeStringAttribute(record, 0, item->caption());
        }
        ++record;
    }
    *written = writer->close();
    *failure = *written ? writer->notice() : writer->errorString();
    // After a successful close *failure may still hold the writer's notice, so the caller must
    // look at *written and not at the text to tell success from failure.
    return skipped;
}

} // namespace

// The kind to export follows from what the group holds: with both kinds the user chooses, with one
// kind that one is taken, and an empty group ends without a message. The file name is asked for
// only after that.
void GeoDataGroupItemController::exportGeoData()
{
    mvc::util::ErrorReport::guard(mainWindow(), [this] {
        GeoDataGroupItem* group = item();
        int polygons = 0;
        int polylines = 0;
        group->countItems(&polygons, &polylines);
        bool polyline = false;
        if (polygons > 0 && polylines > 0) {
            ExportTypeSelectDialog dialog(mainWindow());
            if (dialog.exec() != QDialog::Accepted) {
                return;
            }
            polyline = dialog.isPolylineSelected();
        } else if (polylines > 0) {
            polyline = true;
        } else if (polygons == 0) {
            return;
        }
        const QString name = askFileName(true);
        if (name.isEmpty()) {
            return;
        }
        // The writers take a narrow string, so the name is converted to the encoding the system
        // uses for file names.
        const std::string path = QFile::encodeName(name).toStdString();
        bool opened = false;
        bool written = false;
        QString failure;
        int skipped = 0;
        if (polyline) {
            tinshp::ShpPolylineWriter writer;
            skipped = writeShapes<tinshp::ShpPolylineWriter, GeoDataPolylineItem>(&writer, group, path, &opened,
                                                                                  &written, &failure);
        } else {
            tinshp::ShpPolygonWriter writer;
            skipped = writeShapes<tinshp::ShpPolygonWriter, GeoDataPolygonItem>(&writer, group, path, &opened, &written,
                                                                                &failure);
        }
        // Has to be tested before written, which is false in this case too; the other way round an
        // open failure would lose its "File open error" heading.
        if (!opened) {
            QMessageBox::critical(mainWindow(), tr("Error"), tr("File open error") + QLatin1Char('\n') + failure);
            return;
        }
        if (!written) {
            QMessageBox::critical(mainWindow(), tr("Error"), failure);
            return;
        }
        QString message = tr("Data successfully exported to %1").arg(QDir::toNativeSeparators(name));
        if (skipped > 0) {
            message += tr(" (%1 items without vertices skipped)").arg(skipped);
        }
        showStatus(message);
        // What of the earlier files could not be kept.
        if (!failure.isEmpty()) {
            QMessageBox::warning(mainWindow(), tr("Warning"), failure);
        }
    });
}

// The file, its kind and the wizard of an import; the value widget goes
// before the wizard that shows it.
struct GeoDataGroupItemController::ImportChoice {
    QString name;
    std::string path;
    bool polyline = false;
    // Kept alive after its dialog has closed, because readImport still asks it for the codec, the
    // field choices and which records to take.
    std::unique_ptr<tinshp::ShpImportSettingWizard> wizard;
    // Becomes null by itself if the widget is deleted elsewhere, for instance by a parent it was
    // given, so the destructor cannot delete it twice.
    QPointer<QWidget> editor;

    // A destructor's body runs before the members are destroyed, so the editor goes while the
    // wizard still exists.
    ~ImportChoice() { delete editor.data(); }
};

// A shape of the file with the name and (for a polygon) the value of its item.
struct GeoDataGroupItemController::ImportedShape {
    // Owned here until attachImport releases it to an item. Shapes that never get that far are
    // freed with the list.
    std::unique_ptr<tin::core::PlaneShape> shape;
    QString caption;
    // Stays an invalid QVariant for a polyline.
    QVariant value;
};

// The choice lives in this scope because all three steps use its wizard. A cancel, a refusal or a
// file that does not open returns before attachImport, with the group and the undo stack as they
// were.
void GeoDataGroupItemController::importGeoData()
{
    mvc::util::ErrorReport::guard(mainWindow(), [this] {
        ImportChoice choice;
        if (!askImport(&choice)) {
            return;
        }
        std::vector<ImportedShape> shapes;
        int skipped = 0;
        if (!readImport(choice, &shapes, &skipped)) {
            return;
        }
        attachImport(choice, &shapes, skipped);
    });
}

// Refusals come first and the wizard last, so the user does not fill in settings for a file that
// cannot be used. Except for a cancelled file dialog, each refusal shows its own message before
// returning false.
bool GeoDataGroupItemController::askImport(ImportChoice* choice)
{
    GeoDataGroupItem* group = item();
    choice->name = askFileName(false);
    if (choice->name.isEmpty()) {
        return false;
    }
    choice->path = QFile::encodeName(choice->name).toStdString();
    int type = 0;
    if (!tinshp::ShpUtil::shapeType(choice->path, &type)) {
        QMessageBox::critical(mainWindow(), tr("Error"), tr("File open error"));
        return false;
    }
    // Comes before the general type test so that a polyline file gets the message about this
    // group, not the one about unsupported types.
    if (type == kPolylineType && group->valueType() != GeoDataGroupItem::ValueNone) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("Polylines can not be imported to this group."));
        return false;
    }
    if (type != kPolylineType && type != kPolygonType) {
        QMessageBox::warning(mainWindow(), tr("Warning"),
                             tr("Only polygons or polylines can be imported from shape file."));
        return false;
    }
    // From here on this flag alone decides which reader, which shape class and which item class
    // are used; the static_casts in readImport and attachImport rely on it.
    choice->polyline = type == kPolylineType;
    // The names and values are in the attribute table beside the file.
    const QString table =
        QFile::decodeName(QByteArray::fromStdString(tinshp::ShpUtil::attributeTablePath(choice->path)));
    if (!QFileInfo(table).isFile() || !QFileInfo(table).isReadable()) {
        QMessageBox::critical(mainWindow(), tr("Error"),
                              tr("File open error") + QLatin1Char('\n') +
                                  tr("The attribute table %1 of the shapefile is missing or cannot be read.")
                                      .arg(QDir::toNativeSeparators(table)));
        return false;
    }
    if (tinshp::ShpUtil::recordCount(choice->path) == 0) {
        QMessageBox::warning(
            mainWindow(), tr("Warning"),
            tr("%1 holds no records: nothing was imported").arg(QDir::toNativeSeparators(choice->name)));
        return false;
    }

    choice->wizard = std::make_unique<tinshp::ShpImportSettingWizard>(choice->path, mainWindow());
    tinshp::ShpImportSettingWizard& wizard = *choice->wizard;
    // A cast across to the other base class: the editors derive from both QWidget and
    // GeoDataGroupValueEditWidget. A group without a value builds no editor, the cast of null
    // stays null, and the wizard gets no value widget.
    choice->editor = dynamic_cast<QWidget*>(group->buildValueEditWidget());
    if (choice->editor) {
        wizard.setValueSpecifyWidget(choice->editor);
    }
    // The cast carries the number over unchanged, so the wizard's enumeration must keep the same
    // values as the group's: 0 for none, 1 for an enumeration, 2 for a real number.
    wizard.setValueType(static_cast<tinshp::ShpImportSettingWizard::ValueType>(group->valueType()));
    if (mvc::core::Model* model = group->model()) {
        if (mvc::core::View* view = model->view()) {
            // The region goes in as a lower and an upper bound for each axis: an x of 100 and a
            // width of 50 give 100 and 150. Without a model or a view the wizard is left with its
            // own default.
            const QRectF r = view->drawnRegion();
            wizard.setDefaultRegion(r.x(), r.x() + r.width(), r.y(), r.y() + r.height());
        }
    }
    return wizard.exec() == QDialog::Accepted;
}

// Reads the records in file order and attaches nothing. Each record ends up in the list, in the
// count of skipped ones, or in neither when the wizard's settings leave it out.
bool GeoDataGroupItemController::readImport(const ImportChoice& choice, std::vector<ImportedShape>* shapes,
                                            int* skipped)
{
    GeoDataGroupItem* group = item();
    tinshp::ShpImportSettingWizard& wizard = *choice.wizard;
    const bool polyline = choice.polyline;
    // Read once, since the value typed in the wizard holds for the whole import. The cast goes
    // back from the widget to the editor interface; without an editor the value is 0.
    const QVariant specified =
        choice.editor ? dynamic_cast<GeoDataGroupValueEditWidget*>(choice.editor.data())->value() : QVariant(0);
    // Comes from a fresh editor and not from the wizard's, so it does not depend on what the user
    // entered there.
    const QVariant fallback = defaultValue(group);

    // The cast on one branch gives both branches the common base type that the conditional
    // operator needs.
    std::unique_ptr<tinshp::ShpReader> reader(
        polyline ? static_cast<tinshp::ShpReader*>(new tinshp::ShpPolylineReader()) : new tinshp::ShpPolygonReader());
    if (!reader->open(choice.path)) {
        QMessageBox::critical(mainWindow(), tr("Error"), tr("File open error"));
        return false;
    }
    // Set before the first name is read, since the names in the table are decoded with it.
    reader->setCodec(wizard.codecName());
    // Starts with the captions already in the group, so that generated names avoid these as well.
    std::set<QString> taken = group->childItemCaptions();
    const QString pattern = polyline ? tr("Polyline%1") : tr("Polygon%1");
    int next = 1;
    const int count = reader->count();
    for (int i = 0; i < count; ++i) {
        ImportedShape imported;
        if (polyline) {
            imported.shape.reset(static_cast<tinshp::ShpPolylineReader*>(reader.get())->getPolyline(i));
        } else {
            auto polygon = static_cast<tinshp::ShpPolygonReader*>(reader.get())->getPolygon(i);
            // Done before the shape is tested or stored, so the wizard and the item both see the
            // last ring open.
            openRing(polygon);
            imported.shape.reset(polygon);
        }
        // Tested before isTarget, so an unreadable record counts as skipped even where the
        // settings would have left it out. The shape is already owned by imported and is freed by
        // the continue.
        if (imported.shape->empty() || !allFinite(imported.shape->points())) {
            ++*skipped;
            continue;
        }
        if (!wizard.isTarget(i, imported.shape.get())) {
            continue;
        }
        // A null name cell gets a generated name even when the user chose to load names. A loaded
        // name is taken as it stands, also when another item already carries it.
        const bool loadName = wizard.nameSetting() == tinshp::ShpImportSettingWizard::NameLoad &&
                              !wizard.getValue(i, wizard.nameIndex()).isNull();
        if (loadName) {
            imported.caption = reader->getStringAttribute(i, wizard.nameIndex());
        } else {
            imported.caption = nextFreeName(pattern, &taken, &next);
        }
        // Loaded names go in as well, so later generated ones avoid them: after a loaded
        // "Polygon2" in an otherwise empty group, the next unnamed polygons become "Polygon1" and
        // "Polygon3".
        taken.insert(imported.caption);
        if (!polyline) {
            if (wizard.valueSetting() == tinshp::ShpImportSettingWizard::ValueSpecify) {
                imported.value = specified;
            } else {
                // A null cell gives the default value of the group's editor, not the zero that
                // converting a null QVariant would yield.
                const QVariant cell = wizard.getValue(i, wizard.valueIndex());
                imported.value = cell.isNull() ? fallback : cell;
            }
        }
        shapes->push_back(std::move(imported));
    }
    reader->close();
    return true;
}

// Must run after readImport with the same choice, and uses the list up: the shapes are released to
// the items and only the entries remain.
void GeoDataGroupItemController::attachImport(const ImportChoice& choice, std::vector<ImportedShape>* shapes,
                                              int skipped)
{
    GeoDataGroupItem* group = item();
    for (ImportedShape& imported : *shapes) {
        if (choice.polyline) {
            GeoDataPolylineItem* item = group->createPolylineItem(imported.caption);
            // The released pointer passes to the item. The cast is valid because readImport picked
            // its reader by the same flag.
            item->setPolyline(static_cast<tin::core::Polyline*>(imported.shape.release()));
            // Putting each item at the front reverses the file's order: records a, b, c become
            // children c, b, a. writeShapes walks the children backwards and so writes a, b, c
            // again.
            group->attachChildAtFront(item);
        } else {
            GeoDataPolygonItem* item = group->createPolygonItem(imported.caption);
            item->setPolygon(static_cast<tin::core::Polygon*>(imported.shape.release()));
            item->setValue(imported.value);
            group->attachChildAtFront(item);
        }
    }
    if (mvc::proj::Project* project = group->project()) {
        // The import is not a command and cannot be undone. Older commands were recorded for the
        // child list as it was before, so they are dropped and not left to run against the new
        // one.
        project->undoStack()->clear();
    }
    // A cleared undo stack counts as clean, so the change has to be marked separately, and after
    // the clear.
    group->markModified();
    updateView();
    QString message = tr("Data successfully imported from %1").arg(QDir::toNativeSeparators(choice.name));
    // Records left out by the settings appear in neither number: of 10 records with 2 unreadable
    // and 5 left out, the message names 3 imported and 2 skipped. The list's size still holds
    // here, because only the pointers in its entries were released.
    if (skipped > 0) {
        message += tr(" (%1 items imported, %2 records without a readable shape skipped)")
                       .arg(static_cast<int>(shapes->size()))
                       .arg(skipped);
    }
    showStatus(message);
}

} // namespace landforge
