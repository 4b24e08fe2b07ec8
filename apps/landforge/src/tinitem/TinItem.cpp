#include "tinitem/TinItem.h"
#include "tinitem/TinStlFiles.h"

#include "draw/MainViewHelpers.h"
#include "project/Project.h"

#include "guimisc/BackgroundWork.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "mvc/core/Model.h"
#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectMainWindowI.h"
#include "mvc/util/ErrorReport.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStandardItem>
#include <QToolBar>

#include <system_error>

namespace landforge {

namespace {

const char* const READONLY_TIN_FILENAME = "readOnlyTin.tin";
const char* const TIN_FILENAME = "tin.tin";

mvc::proj::Project* projectOf(QObject* object)
{
    auto project = qobject_cast<mvc::proj::Project*>(object);
    if (!project) {
        throw guimisc::exception::QStringRuntimeError(
            QObject::tr("The TIN file can only be read or written within an open project."));
    }
    return project;
}

} // namespace

ReadOnlyTinItem::ReadOnlyTinItem(mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QStringLiteral(":/images/iconTin.png")), tr("TIN"), parent, 0), m_name(tr("TIN"))
{
    setFilename(READONLY_TIN_FILENAME);
    updateCaption();
}

ReadOnlyTinItem::~ReadOnlyTinItem()
{
    settle();
    delete m_tin;
}

void ReadOnlyTinItem::settle() const
{
    if (!m_indexing.valid()) {
        return;
    }
    try {
        m_indexing.get();
    } catch (...) {
        // The index is built again by the first query that needs it.
    }
}

tin::core::Tin* ReadOnlyTinItem::tin() const
{
    settle();
    return m_tin;
}

void ReadOnlyTinItem::setTin(tin::core::Tin* tin)
{
    settle();
    if (tin != m_tin) {
        delete m_tin;
        m_tin = tin;
    }
    updateCaption();
    emit tinReplaced();
}

void ReadOnlyTinItem::swapTin(tin::core::Tin* tin, tin::core::Tin& old)
{
    settle();
    if (m_tin) {
        old = std::move(*m_tin);
        delete m_tin;
    } else {
        old = tin::core::Tin();
    }
    m_tin = tin;
    updateCaption();
    emit tinReplaced();
}

void ReadOnlyTinItem::setName(const QString& name) { m_name = name; }

void ReadOnlyTinItem::updateCaption()
{
    settle();
    QString caption = m_name;
    if (!m_tin || m_tin->empty()) {
        caption += tr(" (no data)");
    }
    if (browserItem()) {
        browserItem()->setText(caption);
    }
}

void ReadOnlyTinItem::exportTin(const QString& filename)
{
    settle();
    TinExporter exporter(project());
    exporter.exportTin(filename, m_tin ? *m_tin : tin::core::Tin());
}

QString ReadOnlyTinItem::itemTypeName() const { return tr("TIN"); }

void ReadOnlyTinItem::loadExternalData(const std::string& path)
{
    if (!QFileInfo(QString::fromLocal8Bit(path.c_str())).isFile()) {
        return;
    }
    // Read beside the GUI thread, which goes on painting meanwhile.
    std::unique_ptr<tin::core::Tin> read;
    guimisc::runWhileResponsive(
        [&] { read.reset(new tin::core::Tin(tin::io::TinTinImporter().importTin(path.c_str()))); });
    tin::core::Tin* loaded = read.release();
    setTin(loaded);
    if (loaded->empty()) {
        return;
    }
    // The first paint needs the spatial index: it is built meanwhile (the
    // rest of the project loads, the other TIN is read), from the triangles
    // and corner positions, which nothing changes until settle().
    const tin::core::Rect box = loaded->boundingRect();
    m_loadedBox = QRectF(box.xMin(), box.yMin(), box.xMax() - box.xMin(), box.yMax() - box.yMin());
    const tin::core::Rect corner(box.xMin(), box.yMin(), box.xMin(), box.yMin());
    try {
        m_indexing = std::async(std::launch::async, [loaded, corner] { loaded->findTrianglesIntersectRect(corner); });
    } catch (const std::system_error&) {
        // No thread: the first paint builds the index.
    }
}

void ReadOnlyTinItem::saveExternalData(const std::string& path)
{
    settle();
    if (m_tin) {
        tin::io::TinTinExporter().exportTin(path.c_str(), *m_tin);
    } else {
        // A file left from an earlier load would bring a TIN back that the
        // item no longer holds.
        QFile::remove(QString::fromLocal8Bit(path.c_str()));
    }
}

QRectF ReadOnlyTinItem::myBoundingBox() const
{
    if (m_indexing.valid()) {
        return m_loadedBox;
    }
    if (!m_tin || m_tin->empty()) {
        return QRectF(0, 0, 0, 0);
    }
    const tin::core::Rect r = m_tin->boundingRect();
    return QRectF(r.xMin(), r.yMin(), r.xMax() - r.xMin(), r.yMax() - r.yMin());
}

mvc::core::ModelItemView* ReadOnlyTinItem::buildView() const { return new ReadOnlyTinItemView(this); }

mvc::core::ModelItemController* ReadOnlyTinItem::buildController() const
{
    return new ReadOnlyTinItemController(const_cast<ReadOnlyTinItem*>(this));
}

TinItem::TinItem(mvc::core::ModelItem* parent) : ReadOnlyTinItem(parent) { setFilename(TIN_FILENAME); }

TinItem::~TinItem() = default;

// SetTinCommand

ReadOnlyTinItemController::SetTinCommand::SetTinCommand(const QString& text, ReadOnlyTinItem* item,
                                                        const tin::core::Tin& tin)
    : QUndoCommand(text), m_newTin(tin), m_item(item)
{}

ReadOnlyTinItemController::SetTinCommand::~SetTinCommand() = default;

void ReadOnlyTinItemController::SetTinCommand::redo()
{
    if (m_oldTin.empty()) {
        m_item->swapTin(new tin::core::Tin(m_newTin), m_oldTin);
    } else {
        m_item->setTin(new tin::core::Tin(m_newTin));
    }
}

void ReadOnlyTinItemController::SetTinCommand::undo() { m_item->setTin(new tin::core::Tin(m_oldTin)); }

// ReadOnlyTinItemController

struct ReadOnlyTinItemController::Impl {
    QAction* importAction;
    QAction* exportAction;
    QAction* deleteAction;
};

ReadOnlyTinItemController::ReadOnlyTinItemController(mvc::core::ModelItem* item)
    : ModelItemControllerT(static_cast<ReadOnlyTinItem*>(item)), impl_(new Impl)
{
    impl_->importAction = new QAction(QIcon(QStringLiteral(":images/iconImport.png")), tr("Import"), this);
    impl_->exportAction = new QAction(QIcon(QStringLiteral(":images/iconExport.png")), tr("Export"), this);
    impl_->deleteAction = new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")), tr("Delete"), this);
    connect(impl_->importAction, &QAction::triggered, this, &ReadOnlyTinItemController::importTin);
    connect(impl_->exportAction, &QAction::triggered, this, &ReadOnlyTinItemController::exportTin);
    connect(impl_->deleteAction, &QAction::triggered, this, &ReadOnlyTinItemController::deleteTin);
}

ReadOnlyTinItemController::~ReadOnlyTinItemController() = default;

QAction* ReadOnlyTinItemController::importAction() const { return impl_->importAction; }
QAction* ReadOnlyTinItemController::exportAction() const { return impl_->exportAction; }
QAction* ReadOnlyTinItemController::deleteAction() const { return impl_->deleteAction; }

void ReadOnlyTinItemController::setTin(const tin::core::Tin& tin, const QString& text)
{
    pushUpdateViewCommand(new SetTinCommand(text, item(), tin));
}

void ReadOnlyTinItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(impl_->exportAction);
    menu->addSeparator();
}

void ReadOnlyTinItemController::addToolBarButtons(QToolBar* toolBar)
{
    toolBar->addAction(impl_->exportAction);
    toolBar->addSeparator();
}

void ReadOnlyTinItemController::exportTin()
{
    if (!item()->tin()) {
        return;
    }
    QWidget* parent = item()->projectMainWindow();
    const QString file =
        QFileDialog::getSaveFileName(parent, tr("Select file name to export"), guimisc::LastIODirectory::get(),
                                     TinExporter(nullptr).fileDialogFilters().join(QStringLiteral(";;")));
    if (file.isEmpty()) {
        return;
    }
    try {
        item()->exportTin(file);
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, tr("Error"),
                              tr("Exporting TIN to %1 failed.\n%2").arg(file, QString::fromUtf8(e.what())));
        return;
    }
    guimisc::LastIODirectory::setFromAbsoluteFileName(file);
}

void ReadOnlyTinItemController::importTin()
{
    QWidget* parent = item()->projectMainWindow();
    const QString file =
        QFileDialog::getOpenFileName(parent, tr("Select file to import"), guimisc::LastIODirectory::get(),
                                     TinImporter(nullptr).fileDialogFilters().join(QStringLiteral(";;")));
    if (file.isEmpty()) {
        return;
    }
    const QString text = tr("Import TIN from %1").arg(file);
    tin::core::Tin tin;
    try {
        TinImporter importer(item()->project());
        tin = importer.importTin(file);
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, tr("Error"),
                              tr("Importing TIN from %1 failed.\n%2").arg(file, QString::fromUtf8(e.what())));
        return;
    }
    mvc::util::ErrorReport::guard(parent, [&] { setTin(tin, text); });
    guimisc::LastIODirectory::setFromAbsoluteFileName(file);
}

void ReadOnlyTinItemController::deleteTin()
{
    if (!item()->tin()) {
        return;
    }
    QWidget* parent = item()->projectMainWindow();
    const auto answer = QMessageBox::warning(parent, tr("Warning"), tr("Are you sure you want to delete TIN?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No) {
        return;
    }
    mvc::util::ErrorReport::guard(parent, [&] { setTin(tin::core::Tin(), tr("Delete TIN")); });
}

ReadOnlyTinItemController* readOnlyTinItemController(mvc::core::ModelItem* item)
{
    return item ? dynamic_cast<ReadOnlyTinItemController*>(item->controller()) : nullptr;
}

// ReadOnlyTinItemView

ReadOnlyTinItemView::ReadOnlyTinItemView(const ReadOnlyTinItem* item) : ModelItemViewT(item) {}

ReadOnlyTinItemView::~ReadOnlyTinItemView() = default;

void ReadOnlyTinItemView::doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    const tin::core::Tin* tin = item()->tin();
    if (!tin) {
        return;
    }
    const bool edges = QSettings().value(QStringLiteral("graphics/show_tin_edges"), false).toBool();
    static const guimisc::colormapper::ElevationColorMapper fallback;
    auto project = dynamic_cast<Project*>(item()->project());
    const guimisc::colormapper::ElevationColorMapper& mapper = project ? *project->elevationColorMapper() : fallback;
    paintTin(painter, transform, area, *tin, mapper, view(), edges);
}

// TinImporter and TinExporter

TinImporter::TinImporter(QObject* parent) : QObject(parent) {}

TinImporter::~TinImporter() = default;

QStringList TinImporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

tin::core::Tin TinImporter::importTin(const QString& filename)
{
    mvc::proj::Project* project = projectOf(parent());
    guimisc::TmpFileCopyerToAscii copy(filename, project->workFolder(), false);
    return tin::io::StlTinImporter().importTin(copy.filename().c_str());
}

TinExporter::TinExporter(QObject* parent) : QObject(parent) {}

TinExporter::~TinExporter() = default;

QStringList TinExporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

void TinExporter::exportTin(const QString& filename, const tin::core::Tin& tin)
{
    mvc::proj::Project* project = projectOf(parent());
    guimisc::TmpFileCopyerFromAscii copy(filename, project->workFolder());
    tin::io::StlTinExporter().exportTin(copy.filename().c_str(), tin);
    copy.copy();
}

} // namespace landforge
