#include "points/CoordinatePointsGroupItem.h"
#include "points/CoordinatePointsGroupItemImportSettingDialog.h"
#include "points/CoordinatePointsItem.h"

#include "draw/MainViewHelpers.h"
#include "model/ProjectModel.h"
#include "mousetools/InputGuard.h"
#include "points/CoordinatePointsForTinItem.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"

#include "common/exception/RuntimeException.h"
#include "guimisc/FolderDeleter.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/StringSupport.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/util/AutoFitter.h"
#include "tin/io/TpoPointSetImporter.h"
#include "tingml/io/GmlPointSetImporter.h"

#include <QMainWindow>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomElement>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStandardItem>
#include <QToolBar>
#include <QVBoxLayout>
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
    int i = 1;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull()) {
            continue;
        }
        auto item = new CoordinatePointsItem(this);
        attachChildAtBack(item);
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
    static const QStringList list = {
        tr("All files (*%1 *%2 *%3)").arg(QStringLiteral(".zip"), QStringLiteral(".xml"), QStringLiteral(".tpo")),
        tr("JPGIS ZIP files (*%1)").arg(QStringLiteral(".zip")),
        tr("JPGIS XML files (*%1)").arg(QStringLiteral(".xml")),
        tr("tpo files (*%1)").arg(QStringLiteral(".tpo")),
    };
    return list;
}

CoordinatePointsItem* CoordinatePointsGroupItem::ImportUtil::importFile(CoordinatePointsGroupItem* group,
                                                                        const QString& path,
                                                                        const QString& selectedFilter)
{
    const QStringList& f = filters();
    if (selectedFilter == f[0]) {
        const QString tail = path.right(4).toLower();
        const QString kind = tail == QLatin1String(".zip") ? f[1] : tail == QLatin1String(".xml") ? f[2] : f[3];
        return importFile(group, path, kind);
    }
    auto project = dynamic_cast<Project*>(group->project());
    if (!project) {
        throw common::exception::RuntimeException("Points can only be imported within an open project.");
    }
    guimisc::TmpFileCopyerToAscii copy(path, project->workFolder());
    const std::string file = copy.filename();
    const QString caption = QFileInfo(path).fileName();
    auto controller = dynamic_cast<CoordinatePointsGroupItemController*>(group->controller());

    std::unique_ptr<tin::core::PointSet> set;
    if (selectedFilter == f[1] || selectedFilter == f[2]) {
        ProjectProperty* property = project->projectFile() ? project->projectFile()->property() : nullptr;
        proj::ProjectionPair* pair = property ? property->projectionPair() : nullptr;
        if (!pair) {
            QMessageBox::warning(group->mainWindow(), tr("Warning"),
                                 tr("To import JpGIS data, please specify coordinate system first, from the "
                                    "following menu: File -> Property"),
                                 QMessageBox::Ok);
            return nullptr;
        }
        tin::core::Rect data;
        {
            const QString tmp = project->tmpFileName();
            QDir().mkpath(tmp);
            guimisc::FolderDeleter deleter(tmp);
            tingml::io::GmlPointSetImporter importer;
            importer.setTempFolder(guimisc::StringSupport::toStr(tmp).c_str());
            importer.setProjectionPair(pair);
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            importer.boundingBox(file.c_str(), &x1, &y1, &x2, &y2);
            data = tin::core::Rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        }
        mvc::core::View* view = group->model() ? group->model()->view() : nullptr;
        if (controller && controller->currentSelectionHelper()) {
            controller->currentSelectionHelper()->dataRegion = data;
        }
        if (view) {
            const QPointF c((data.xMin() + data.xMax()) / 2, (data.yMin() + data.yMax()) / 2);
            const double w = (data.xMax() - data.xMin()) / 0.8;
            const double h = (data.yMax() - data.yMin()) / 0.8;
            view->fit(QRectF(c.x() - w / 2, c.y() - h / 2, w, h));
        }
        CoordinatePointsGroupItemImportSettingDialog dialog(group->mainWindow());
        if (dialog.exec() != QDialog::Accepted) {
            return nullptr;
        }
        const int step = dialog.step();
        tin::core::Rect region;
        if (!controller || !controller->waitForRegion(&region)) {
            return nullptr;
        }
        const QString tmp = project->tmpFileName();
        QDir().mkpath(tmp);
        guimisc::FolderDeleter deleter(tmp);
        tingml::io::GmlPointSetImporter importer;
        importer.setTempFolder(guimisc::StringSupport::toStr(tmp).c_str());
        importer.setProjectionPair(pair);
        importer.setStep(step);
        if (region.isValid()) {
            set.reset(new tin::core::PointSet(
                importer.importPointSet(file.c_str(), region.xMin(), region.yMin(), region.xMax(), region.yMax())));
        } else {
            set.reset(new tin::core::PointSet(importer.importPointSet(file.c_str())));
        }
    } else {
        set.reset(new tin::core::PointSet(tin::io::TpoPointSetImporter().importPointSet(file.c_str())));
    }
    if (!set || set->empty()) {
        return nullptr;
    }
    auto item = new CoordinatePointsItem(caption, set.release(), group);
    if (group->browserItem() && item->browserItem()) {
        group->browserItem()->takeRow(item->browserItem()->row());
    }
    return item;
}

// Region selection

CoordinatePointsGroupItemController::SelectionHelper::SelectionHelper(CoordinatePointsGroupItemController* controller)
    : MainViewSelectionHelperT(controller), wait(std::make_shared<RegionWait>())
{}

CoordinatePointsGroupItemController::SelectionHelper::SelectionHelper(const SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), pressPosition(previous->pressPosition),
      dataRegion(previous->dataRegion), selectedRegion(previous->selectedRegion), selecting(previous->selecting),
      wait(previous->wait)
{}

CoordinatePointsGroupItemController::SelectionHelper::~SelectionHelper() = default;

CoordinatePointsGroupItemController::VoidSelectionHelper::VoidSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    selecting = false;
}

CoordinatePointsGroupItemController::RectangleSelectionHelper::RectangleSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    selectedRegion = tin::core::Rect();
    selecting = true;
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(
            std::make_unique<RectMainViewHelper>(dataRegion, v, QPen(Qt::black), QBrush(QColor(0, 0, 0, 40))));
        viewHelpers().push_back(
            std::make_unique<RectMainViewHelper>(selectedRegion, v, QPen(Qt::black), QBrush(QColor(255, 0, 255, 40))));
    }
}

CoordinatePointsGroupItemController::RectangleSelectionHelper::~RectangleSelectionHelper()
{
    wait->region = selectedRegion;
    if (wait->loop) {
        wait->loop->exit(0);
    }
}

CoordinatePointsGroupItemController::HelperBase*
CoordinatePointsGroupItemController::RectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (!m_pressed) {
        return this;
    }
    const QPointF a = view->rconv(pressPosition);
    const QPointF b = view->rconv(event->pos());
    selectedRegion =
        tin::core::Rect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()));
    view->update();
    return this;
}

CoordinatePointsGroupItemController::HelperBase*
CoordinatePointsGroupItemController::RectangleSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View*)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        pressPosition = event->pos();
    }
    return this;
}

CoordinatePointsGroupItemController::HelperBase*
CoordinatePointsGroupItemController::RectangleSelectionHelper::mouseReleaseEvent(QMouseEvent*, mvc::core::View*)
{
    return new VoidSelectionHelper(this);
}

// Group controller

CoordinatePointsGroupItemController::CoordinatePointsGroupItemController(const CoordinatePointsGroupItem* item)
    : ModelItemControllerT(item, new VoidSelectionHelper(this))
{
    m_wait = currentSelectionHelper()->wait;
    const QIcon importIcon(QStringLiteral(":images/iconImport.png"));
    m_importAction = new QAction(importIcon, tr("Import"), this);
    m_addAction = new QAction(importIcon, tr("Coordinate points data"), this);
    m_deleteAllAction = new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")), tr("Delete all"), this);
    connect(m_importAction, &QAction::triggered, this, &CoordinatePointsGroupItemController::importData);
    connect(m_addAction, &QAction::triggered, this, &CoordinatePointsGroupItemController::importData);
    connect(m_deleteAllAction, &QAction::triggered, this, &ModelItemController::deleteAllChildItems);
}

CoordinatePointsGroupItemController::~CoordinatePointsGroupItemController()
{
    if (m_wait->loop) {
        m_wait->loop->exit(1);
    }
}

void CoordinatePointsGroupItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_importAction);
    menu->addSeparator();
    menu->addAction(m_deleteAllAction);
}

void CoordinatePointsGroupItemController::addToolBarButtons(QToolBar* toolBar)
{
    toolBar->addAction(m_importAction);
    toolBar->addAction(m_deleteAllAction);
}

void CoordinatePointsGroupItemController::appendAddActionToMenu(QMenu* menu) const { menu->addAction(m_addAction); }

QAction* CoordinatePointsGroupItemController::importAction() const { return m_importAction; }

CoordinatePointsGroupItemController::SelectionHelper*
CoordinatePointsGroupItemController::currentSelectionHelper() const
{
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void CoordinatePointsGroupItemController::installSelectionHelper(SelectionHelper* helper)
{
    updateSelectionHelper(helper);
}

bool CoordinatePointsGroupItemController::waitForRegion(tin::core::Rect* region)
{
    if (!dynamic_cast<RectangleSelectionHelper*>(currentSelectionHelper())) {
        return false;
    }
    mvc::core::Model* model = item()->model();
    mvc::core::View* view = model ? model->view() : nullptr;
    if (!view) {
        return false;
    }
    // The main view hands its events to the selected item's controller.
    model->select(item());
    QEventLoop loop;
    const std::shared_ptr<RegionWait> wait = m_wait;
    wait->loop = &loop;
    int result = 1;
    {
        InputGuard guard(view, [&loop] { loop.exit(1); });
        view->updateView();
        result = loop.exec();
    }
    wait->loop = nullptr;
    *region = wait->region;
    return result == 0;
}

void CoordinatePointsGroupItemController::importData()
{
    QWidget* parent = mainWindow();
    QString selectedFilter;
    const QStringList& filters = CoordinatePointsGroupItem::ImportUtil::filters();
    const QString path = QFileDialog::getOpenFileName(
        parent, tr("Import coordinate points data"), guimisc::LastIODirectory::get(),
        QStringLiteral("%1;;%2;;%3;;%4").arg(filters[0], filters[1], filters[2], filters[3]), &selectedFilter);
    if (path.isNull()) {
        return;
    }
    installSelectionHelper(new RectangleSelectionHelper(currentSelectionHelper()));
    static const Qt::GlobalColor palette[] = {Qt::cyan,     Qt::magenta,  Qt::yellow,      Qt::red,
                                              Qt::green,    Qt::blue,     Qt::darkRed,     Qt::darkGreen,
                                              Qt::darkBlue, Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};
    const QColor color = palette[item()->childItems().size() % 12];
    try {
        CoordinatePointsItem* imported =
            CoordinatePointsGroupItem::ImportUtil::importFile(item(), path, selectedFilter);
        if (imported && !imported->pointSet()->empty()) {
            if (auto v = imported->pointsView()) {
                CoordinatePointsBaseItemViewSetting setting = v->setting();
                setting.color = color;
                v->setSetting(setting);
            }
            {
                mvc::util::AutoFitter fitter(item()->model());
                pushAttachChildAtFrontCommand(tr("Add new coordinate points data"), imported);
                item()->expandBrowserItem();
                imported->selectBrowserItem();
                guimisc::LastIODirectory::setFromAbsoluteFileName(path);
            }
        } else {
            delete imported;
            QMessageBox::warning(parent, tr("Warning"), tr("No points were imported."), QMessageBox::Ok);
        }
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, tr("Error"),
                              tr("Error occured while importing %1 : %2").arg(path, QString::fromLocal8Bit(e.what())),
                              QMessageBox::Ok);
    }
    installSelectionHelper(new VoidSelectionHelper(currentSelectionHelper()));
    if (mvc::core::Model* m = item()->model()) {
        if (m->view()) {
            m->view()->updateView();
        }
    }
}

// Import setting dialog

CoordinatePointsGroupItemImportSettingDialog::CoordinatePointsGroupItemImportSettingDialog(QWidget* parent)
    : QDialog(parent)
{
    resize(271, 113);
    setWindowTitle(tr("Import Coordinate Point"));
    auto outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    auto message = new QLabel(this);
    message->setObjectName(QStringLiteral("messageLabel"));
    outer->addWidget(message);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout"));
    auto stepLabel = new QLabel(tr("Step"), this);
    stepLabel->setObjectName(QStringLiteral("stepLabel"));
    m_step = new QSpinBox(this);
    m_step->setObjectName(QStringLiteral("stepSpinBox"));
    m_step->setRange(1, 99);
    m_step->setValue(1);
    form->addRow(stepLabel, m_step);
    row->addLayout(form);
    row->addItem(new QSpacerItem(17, 9, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(row);
    auto explanation = new QLabel(this);
    explanation->setObjectName(QStringLiteral("explanationLabel"));
    explanation->setWordWrap(true);
    outer->addWidget(explanation);
    outer->addItem(new QSpacerItem(17, 9, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    message->setText(tr("Select a region to import."));
    explanation->setText(
        tr("Please specify the step for downsampling. Step=1 means importing all points. For JPGIS ZIP files that "
           "contain multiple XML files, downsampling may result in uneven intervals."));
}

CoordinatePointsGroupItemImportSettingDialog::~CoordinatePointsGroupItemImportSettingDialog() = default;

int CoordinatePointsGroupItemImportSettingDialog::step() const { return m_step->value(); }

// Imported point item

CoordinatePointsItem::CoordinatePointsItem(const QString& caption, tin::core::PointSet* pointSet,
                                           mvc::core::ModelItem* parent)
    : CoordinatePointsBaseItem(caption, pointSet, parent, Deletable | Reorderable), m_caption(QStringLiteral("caption"))
{
    m_caption = caption;
}

CoordinatePointsItem::CoordinatePointsItem(mvc::core::ModelItem* parent)
    : CoordinatePointsItem(QString(), nullptr, parent)
{}

CoordinatePointsItem::~CoordinatePointsItem() = default;

void CoordinatePointsItem::setFileIndex(int n)
{
    setFilename(QStringLiteral("coordinatePoints%1.tpobin").arg(n).toStdString());
}

void CoordinatePointsItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_caption.load(element);
    if (browserItem()) {
        browserItem()->setText(m_caption.value());
    }
}

void CoordinatePointsItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { m_caption.save(writer); }

mvc::core::ModelItemView* CoordinatePointsItem::buildView() const { return new CoordinatePointsItemView(this); }

mvc::core::ModelItemController* CoordinatePointsItem::buildController() const
{
    return new CoordinatePointsItemController(this);
}

CoordinatePointsItemView::CoordinatePointsItemView(const CoordinatePointsItem* item)
    : CoordinatePointsBaseItemView(item)
{
    setSetting(CoordinatePointsBaseItemViewSetting(Qt::magenta, 3, true));
}

CoordinatePointsItemView::~CoordinatePointsItemView() = default;

CoordinatePointsItemController::CoordinatePointsItemController(const CoordinatePointsItem* item)
    : CoordinatePointsBaseItemController(item)
{
    m_copyAction = new QAction(QIcon(QStringLiteral(":images/iconExport.png")),
                               tr("Copy Selected Points To Points For Tin"), this);
    connect(m_copyAction, &QAction::triggered, this, &CoordinatePointsItemController::copySelectedPointsToPointsForTin);
}

CoordinatePointsItemController::~CoordinatePointsItemController() = default;

void CoordinatePointsItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(polygonSelectAction());
    menu->addAction(selectAllPointsAction());
    menu->addSeparator();
    menu->addAction(m_copyAction);
}

QAction* CoordinatePointsItemController::copyAction() const { return m_copyAction; }

void CoordinatePointsItemController::copySelectedPointsToPointsForTin()
{
    const PointPtrSet copy = selection();
    clearSelection();
    mvc::core::ModelItem* group = item()->parentItem();
    CreateModeProjectModel* root = group ? createModeProjectModelOf(group) : nullptr;
    if (!root) {
        return;
    }
    pushAddPointsCommand(copy, root->coordinatePointsForTinItem());
}

} // namespace landforge
