/*
 * Implements one imported point file as an item that creates its own view and controller. The item
 * loads and saves its caption with the project's main file and derives its file name from an
 * index. The controller offers the selection actions in the menu and copies the selected points,
 * through a command, to the project's points for the TIN.
 */
#include "points/CoordinatePointsItem.h"

#include "model/ProjectModel.h"
#include "points/CoordinatePointsForTinItem.h"
#include "points/CoordinatePointsBaseItemController.h"

#include <QAction>
#include <QDomElement>
#include <QMenu>
#include <QXmlStreamWriter>

namespace landforge {

CoordinatePointsItem::CoordinatePointsItem(const QString& caption, tin::core::PointSet* pointSet,
                                           mvc::core::ModelItem* parent)
    : CoordinatePointsBaseItem(caption, pointSet, parent, Deletable | Reorderable), m_caption(QStringLiteral("caption"))
{
    m_caption = caption;
}

// Starts with an empty caption and no point set; doLoadFromProjectMainFile fills in the caption
// afterwards.
CoordinatePointsItem::CoordinatePointsItem(mvc::core::ModelItem* parent)
    : CoordinatePointsItem(QString(), nullptr, parent)
{}

CoordinatePointsItem::~CoordinatePointsItem() = default;

void CoordinatePointsItem::setFileIndex(int n)
{
    // The index alone tells the names apart: n = 3 gives coordinatePoints3.tpobin, and two items
    // given the same index get the same name.
    setFilename(QStringLiteral("coordinatePoints%1.tpobin").arg(n).toStdString());
}

void CoordinatePointsItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    m_caption.load(element);
    // Without a browser entry only the stored caption changes; with one, its text must follow the
    // loaded value.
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
    // The controller is the parent of the action and so deletes it; a menu that shows the action
    // does not own it.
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
    // Taken by value before the selection is cleared, since the command below still needs these
    // points.
    const PointPtrSet copy = selection();
    clearSelection();
    // The project model is reached through the parent item; without a parent or a model of that
    // kind, no command is pushed.
    mvc::core::ModelItem* group = item()->parentItem();
    CreateModeProjectModel* root = group ? createModeProjectModelOf(group) : nullptr;
    if (!root) {
        return;
    }
    pushAddPointsCommand(copy, root->coordinatePointsForTinItem());
}

} // namespace landforge
