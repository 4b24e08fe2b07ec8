#include "tinitem/TinItem.h"
#include "tinitem/ReadOnlyTinItemController.h"
#include "tinitem/TinReadAhead.h"
#include "tinitem/TinStlFiles.h"

#include "draw/MainViewHelpers.h"
#include "model/FileMessages.h"
#include "project/Project.h"

#include "guimisc/BackgroundWork.h"
#include "guimisc/colormapper/ElevationColorMapper.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "mvc/core/Model.h"
#include "mvc/proj/Project.h"
#include "tin/io/TinTinExporter.h"
#include "tin/io/TinTinImporter.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QSettings>
#include <QStandardItem>

#include <exception>
#include <functional>
#include <map>
#include <mutex>

#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace landforge {

namespace {

const char* const READONLY_TIN_FILENAME = "readOnlyTin.tin";
const char* const TIN_FILENAME = "tin.tin";

// The TIN of a data file of the project; a failure names the file by its
// name in the project and gives the reader's reason without the work folder.
tin::core::Tin* readDataFile(const std::string& path)
{
    try {
        return new tin::core::Tin(tin::io::TinTinImporter().importTin(path.c_str()));
    } catch (const std::exception& e) {
        const QString file = QString::fromLocal8Bit(path.c_str());
        throw guimisc::exception::QStringRuntimeError(
            ReadOnlyTinItem::tr("The TIN %1 in the project cannot be read: %2.")
                .arg(QFileInfo(file).fileName(), reasonOnly(QString::fromLocal8Bit(e.what()), file)));
    }
}

std::mutex g_readAheadMutex;
std::map<std::string, std::unique_ptr<tin::core::Tin>> g_readAhead;

} // namespace

std::unique_ptr<tin::core::Tin> readTinDataFile(const std::string& path)
{
    return std::unique_ptr<tin::core::Tin>(readDataFile(path));
}

QStringList tinDataFileNames()
{
    return {QString::fromLatin1(READONLY_TIN_FILENAME), QString::fromLatin1(TIN_FILENAME)};
}

void offerReadAhead(const std::string& path, std::unique_ptr<tin::core::Tin> tin)
{
    std::lock_guard<std::mutex> lock(g_readAheadMutex);
    g_readAhead[path] = std::move(tin);
}

std::unique_ptr<tin::core::Tin> takeReadAhead(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_readAheadMutex);
    auto it = g_readAhead.find(path);
    if (it == g_readAhead.end()) {
        return nullptr;
    }
    std::unique_ptr<tin::core::Tin> tin = std::move(it->second);
    g_readAhead.erase(it);
    return tin;
}

void clearReadAhead()
{
    std::lock_guard<std::mutex> lock(g_readAheadMutex);
    g_readAhead.clear();
}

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

QString ReadOnlyTinItem::exportTin(const QString& filename)
{
    settle();
    TinExporter exporter(project());
    return exporter.exportTin(filename, m_tin ? *m_tin : tin::core::Tin());
}

QString ReadOnlyTinItem::itemTypeName() const { return tr("TIN"); }

void ReadOnlyTinItem::loadExternalData(const std::string& path)
{
    if (!QFileInfo(QString::fromLocal8Bit(path.c_str())).isFile()) {
        return;
    }
    // Read ahead by the open, else beside the GUI thread, which goes on
    // painting meanwhile.
    std::unique_ptr<tin::core::Tin> read = takeReadAhead(path);
    if (!read) guimisc::runWhileResponsive([&] { read.reset(readDataFile(path)); });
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

// ReadOnlyTinItemView

ReadOnlyTinItemView::ReadOnlyTinItemView(const ReadOnlyTinItem* item) : ModelItemViewT(item) {}

ReadOnlyTinItemView::~ReadOnlyTinItemView() = default;

void ReadOnlyTinItemView::doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    if (!m_layers.empty()) {
        const std::vector<std::unique_ptr<QImage>> layers = std::move(m_layers);
        m_layers.clear();
        for (const std::unique_ptr<QImage>& layer : layers) {
            painter->drawImage(0, 0, *layer);
        }
        return;
    }
    paintTinOf(painter, transform, area);
}

const guimisc::colormapper::ElevationColorMapper& ReadOnlyTinItemView::mapper() const
{
    static const guimisc::colormapper::ElevationColorMapper fallback;
    auto project = dynamic_cast<Project*>(item()->project());
    return project ? *project->elevationColorMapper() : fallback;
}

void ReadOnlyTinItemView::paintTinOf(QPainter* painter, const QTransform& transform, const QRectF& area) const
{
    const tin::core::Tin* tin = item()->tin();
    if (!tin) {
        return;
    }
    const bool edges = QSettings().value(QStringLiteral("graphics/show_tin_edges"), false).toBool();
    paintTin(painter, transform, area, *tin, mapper(), view(), edges);
}

namespace {

// Runs work on a thread of its own (here, when no thread can be had).
std::future<void> startThread(std::function<void()> work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

// Waits for every task and throws again what the first that failed threw.
void joinAll(std::vector<std::future<void>>& tasks, std::exception_ptr failure)
{
    for (std::future<void>& task : tasks) {
        try {
            task.get();
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

void ReadOnlyTinItemView::prepareLayers(const std::vector<const ReadOnlyTinItemView*>& views, QPainter* painter,
                                        const QTransform&, const QRectF& area)
{
    QPaintDevice* device = painter->device();
    const bool plain = device && device->devicePixelRatioF() == 1 && painter->worldTransform().isIdentity() &&
                       painter->compositionMode() == QPainter::CompositionMode_SourceOver && painter->opacity() == 1 &&
                       !painter->hasClipping();
    const bool edges = QSettings().value(QStringLiteral("graphics/show_tin_edges"), false).toBool();
    struct Job {
        const ReadOnlyTinItemView* view;
        const guimisc::colormapper::ColorMapper* colors;
        mvc::core::View* mainView;
        std::unique_ptr<QImage> layers[2];
        std::size_t triangles = 0;
    };
    std::vector<Job> jobs;
    for (const ReadOnlyTinItemView* v : views) {
        if (plain && v && v->item()->isChecked() && v->view()) {
            jobs.push_back(Job{v, &v->mapper().colorMapper(), v->view(), {}, 0});
        }
    }
    if (jobs.size() < 2) {
        return;
    }
    // The layers start transparent, and an opaque face gives its pixels
    // over the picture as it does painted on it.
    for (Job& job : jobs) {
        for (std::unique_ptr<QImage>& layer : job.layers) {
            layer = std::make_unique<QImage>(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
            if (layer->isNull()) {
                return;
            }
            layer->fill(Qt::transparent);
        }
    }
    const QPainter::RenderHints hints = painter->renderHints();
    // Each job reads only its own item's TIN (settled on its thread) and the
    // main view's transform, which the GUI thread leaves alone until all
    // have ended.
    const auto paintJob = [&](Job& job) {
        const tin::core::Tin* tin = job.view->item()->tin();
        if (!tin) {
            return;
        }
        const auto triangles = tinTrianglesToPaint(area, *tin);
        job.triangles = triangles.size();
        const auto paintPart = [&](int part, std::size_t begin, std::size_t end) {
            QPainter layerPainter(job.layers[part].get());
            layerPainter.setRenderHints(hints);
            paintTinTriangles(&layerPainter, triangles.data() + begin, triangles.data() + end, *job.colors,
                              job.mainView, edges);
        };
        const std::size_t half = triangles.size() / 2;
        std::vector<std::future<void>> second;
        second.push_back(startThread([&] { paintPart(1, half, triangles.size()); }));
        std::exception_ptr failure;
        try {
            paintPart(0, 0, half);
        } catch (...) {
            failure = std::current_exception();
        }
        joinAll(second, failure);
    };
    std::vector<std::future<void>> others;
    for (std::size_t i = 1; i < jobs.size(); ++i) {
        others.push_back(startThread([&, i] { paintJob(jobs[i]); }));
    }
    std::exception_ptr failure;
    try {
        paintJob(jobs[0]);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto trim = [&jobs] {
#ifdef __GLIBC__
        // The threads allocated from heaps of their own, which keep what the
        // paints freed (their triangle lists) resident until asked to give
        // it back; small lists are not worth the walk through the heaps.
        std::size_t triangles = 0;
        for (const Job& job : jobs) {
            triangles += job.triangles;
        }
        if (triangles >= 100000) {
            malloc_trim(0);
        }
#endif
    };
    try {
        joinAll(others, failure);
    } catch (...) {
        trim();
        throw;
    }
    trim();
    for (Job& job : jobs) {
        job.view->m_layers.clear();
        for (std::unique_ptr<QImage>& layer : job.layers) {
            job.view->m_layers.push_back(std::move(layer));
        }
    }
}

void ReadOnlyTinItemView::dropLayers(const std::vector<const ReadOnlyTinItemView*>& views)
{
    for (const ReadOnlyTinItemView* v : views) {
        if (v) {
            v->m_layers.clear();
        }
    }
}

} // namespace landforge
