/*
 * Turns mouse clicks or CSV lines into cross sections of the group, through undoable commands. A
 * click path lives in a helper object and passes from one helper to the next; once it has two
 * points, its ends go to addCrossSection. An import reads the whole file first and then pushes a
 * single command, so one undo takes back all its sections. Windows that show a section are closed
 * before the section is detached or deleted, and the import's command owns its sections while they
 * are detached.
 */
#include "crosssections/CrossSectionGroupItemController.h"

#include "crosssections/CrossSectionItem.h"
#include "crosssections/CrossSectionItemController.h"
#include "draw/MainViewHelpers.h"

#include "common/exception/RuntimeException.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/StringSupport.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/util/AutoFitter.h"
#include "mvc/util/ErrorReport.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTextStream>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace landforge {

using tin::core::Point;

namespace {

void closeWindowOf(mvc::core::ModelItem* item)
{
    if (auto section = dynamic_cast<CrossSectionItem*>(item)) {
        section->itemController()->closeWindow();
    }
}

// A field of a CSV line as a finite number.
bool parseCoordinate(const QString& field, double* value)
{
    bool ok = false;
    const double v = field.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

} // namespace

// Selection helpers

CrossSectionGroupItemController::SelectionHelper::SelectionHelper(CrossSectionGroupItemController* controller)
    : MainViewSelectionHelperT(controller), m_path(std::make_unique<std::vector<Point>>())
{}

CrossSectionGroupItemController::SelectionHelper::SelectionHelper(SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), m_path(std::move(previous->m_path)),
      m_pressPosition(previous->m_pressPosition)
{
    // The previous helper may have handed its path on already, which leaves it null; path()
    // dereferences m_path, so an empty one is made.
    if (!m_path) {
        m_path = std::make_unique<std::vector<Point>>();
    }
}

CrossSectionGroupItemController::SelectionHelper::~SelectionHelper() = default;

void CrossSectionGroupItemController::SelectionHelper::doFinishSelection(mvc::core::View*)
{
    // The ends are copied, not referenced, because the clear below destroys the points. front()
    // and back() need a path that is not empty; mousePressEvent finishes only with two points or
    // more.
    const Point start = m_path->front();
    const Point end = m_path->back();
    m_path->clear();
    controller()->addCrossSection(start, end);
}

CrossSectionGroupItemController::PathSelectionHelper::PathSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    m_repeat = true;
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(path(), mainView()));
}

CrossSectionGroupItemController::HelperBase*
CrossSectionGroupItemController::PathSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() != Qt::Key_Escape) {
        return this;
    }
    if (path().empty()) {
        return new VoidSelectionHelper(this);
    }
    path().clear();
    if (view) {
        view->update();
    }
    return this;
}

CrossSectionGroupItemController::HelperBase*
CrossSectionGroupItemController::PathSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    std::vector<Point>& list = path();
    if (list.empty()) {
        return this;
    }
    const QPointF w = view->rconv(event->pos());
    const Point& last = list.back();
    // The list holds the first click and, after a move, a floating end. With a click at (1,1), a
    // move to (5,0) adds (5,0), a move to (6,0) replaces it, and a move back to (1,1) removes it,
    // so the clicked point stays.
    if (last.x() != m_lastClicked.x() || last.y() != m_lastClicked.y()) {
        list.pop_back();
    }
    if (w.x() != m_lastClicked.x() || w.y() != m_lastClicked.y()) {
        list.emplace_back(w.x(), w.y());
    }
    view->update();
    return this;
}

CrossSectionGroupItemController::HelperBase*
CrossSectionGroupItemController::PathSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    m_pressPosition = event->pos();
    const QPointF w = view->rconv(event->pos());
    std::vector<Point>& list = path();
    // The last entry is left out, since after a move it is the floating end under the cursor.
    // Writing i + 1 < size() also keeps an empty list from wrapping size() - 1 around.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].x() == w.x() && list[i].y() == w.y()) {
            QMessageBox::warning(controller()->mainWindow(), QObject::tr("Warning"),
                                 QObject::tr("Cannot add the same position more than once."));
            return this;
        }
    }
    // The pressed point takes the place of the floating end: from [(1,1), (5,0)] a press at (5,0)
    // gives the same two points, now final, and the section is finished.
    if (!list.empty()) {
        list.pop_back();
    }
    list.emplace_back(w.x(), w.y());
    m_lastClicked = Point(w.x(), w.y());
    view->update();
    if (list.size() >= 2) {
        finishSelection(view);
    }
    return this;
}

// Commands

CrossSectionGroupItemController::AttachChildAtFrontCommand::AttachChildAtFrontCommand(const QString& text,
                                                                                      mvc::core::ModelItem* child,
                                                                                      mvc::core::ModelItem* group)
    : mvc::core::AttachChildAtFrontCommand(text, child, group)
{}

void CrossSectionGroupItemController::AttachChildAtFrontCommand::undo()
{
    closeWindowOf(item());
    mvc::core::AttachChildAtFrontCommand::undo();
}

CrossSectionGroupItemController::AttachChildrenAtFrontCommand::AttachChildrenAtFrontCommand(
    const QString& text, const std::vector<CrossSectionItem*>& items, CrossSectionGroupItem* group)
    : QUndoCommand(text), m_items(items), m_group(group)
{}

CrossSectionGroupItemController::AttachChildrenAtFrontCommand::~AttachChildrenAtFrontCommand()
{
    // While attached, the sections belong to the group. After an undo, or if redo never ran, the
    // command has to free them, for example when the undo stack drops it.
    if (!m_attached) {
        for (CrossSectionItem* item : m_items) {
            delete item;
        }
    }
}

void CrossSectionGroupItemController::AttachChildrenAtFrontCommand::redo()
{
    // The same order as attaching each item at the front in list order (the
    // last item on top), built from the top down: every insertion lands just
    // below the ones before it instead of moving all of them.
    const int n = static_cast<int>(m_items.size());
    // For [A, B, C], C goes to position 0, B to 1 and A to 2, and the children already there
    // follow below.
    for (int k = 0; k < n; ++k) {
        m_group->attachChildAt(m_items[static_cast<std::size_t>(n - 1 - k)], k);
    }
    m_attached = true;
}

void CrossSectionGroupItemController::AttachChildrenAtFrontCommand::undo()
{
    for (CrossSectionItem* item : m_items) {
        closeWindowOf(item);
    }
    for (CrossSectionItem* item : m_items) {
        m_group->detachChild(item);
    }
    m_attached = false;
}

// Controller

struct CrossSectionGroupItemController::Actions {
    QAction* add;
    QAction* addCrossSection;
    QAction* import;
    QAction* deleteAll;
};

CrossSectionGroupItemController::CrossSectionGroupItemController(const CrossSectionGroupItem* item)
    : ModelItemControllerT(item, new VoidSelectionHelper(this)), m_actions(std::make_unique<Actions>())
{
    // The controller is the QObject parent of the actions and deletes them, so the struct holds
    // plain pointers. add and addCrossSection run the same slot and differ in text: the first goes
    // into this item's own menu, the second into a menu passed to appendAddActionToMenu.
    m_actions->add = new QAction(tr("Add"), this);
    m_actions->addCrossSection = new QAction(tr("Cross section"), this);
    m_actions->import = new QAction(QIcon(QStringLiteral(":images/iconImport.png")), tr("Import"), this);
    m_actions->deleteAll = new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")), tr("Delete all"), this);
    // Wraps a slot so that it runs inside ErrorReport::guard. The inner lambda copies this and the
    // slot pointer, so it can outlive guarded, and it asks for the main window at each trigger,
    // not at construction.
    auto guarded = [this](void (CrossSectionGroupItemController::*slot)()) {
        return [this, slot] { mvc::util::ErrorReport::guard(mainWindow(), [this, slot] { (this->*slot)(); }); };
    };
    connect(m_actions->add, &QAction::triggered, this, guarded(&CrossSectionGroupItemController::lineSelect));
    connect(m_actions->addCrossSection, &QAction::triggered, this,
            guarded(&CrossSectionGroupItemController::lineSelect));
    connect(m_actions->import, &QAction::triggered, this, guarded(&CrossSectionGroupItemController::importCSV));
    connect(m_actions->deleteAll, &QAction::triggered, this,
            guarded(&CrossSectionGroupItemController::deleteAllChildItems));
}

CrossSectionGroupItemController::~CrossSectionGroupItemController() = default;

QAction* CrossSectionGroupItemController::addAction() const { return m_actions->add; }
QAction* CrossSectionGroupItemController::importAction() const { return m_actions->import; }
QAction* CrossSectionGroupItemController::deleteAllAction() const { return m_actions->deleteAll; }

CrossSectionGroupItemController::SelectionHelper* CrossSectionGroupItemController::currentSelectionHelper() const
{
    // Null when the current helper is of another kind. lineSelect passes the result to a
    // constructor that dereferences it, so helpers set on this controller have to derive from
    // SelectionHelper.
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void CrossSectionGroupItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_actions->add);
    menu->addAction(m_actions->import);
    menu->addSeparator();
    menu->addAction(m_actions->deleteAll);
}

void CrossSectionGroupItemController::addToolBarButtons(QToolBar* toolBar) { toolBar->addAction(m_actions->import); }

void CrossSectionGroupItemController::appendAddActionToMenu(QMenu* menu) const
{
    menu->addAction(m_actions->addCrossSection);
}

void CrossSectionGroupItemController::lineSelect()
{
    if (mvc::core::Model* model = item()->model()) {
        model->select(item());
    }
    // The new helper is built before the current one is replaced, as it moves the path out of it.
    updateSelectionHelper(new PathSelectionHelper(currentSelectionHelper()));
}

void CrossSectionGroupItemController::addCrossSection(const Point& start, const Point& end)
{
    CrossSectionGroupItem* group = item();
    const QString name = tr("Cross section %1").arg(group->childItems().size() + 1);
    CrossSectionItem* section = group->newCrossSection(name, start, end);
    pushAttachChildAtFrontCommand(tr("Add new cross section data"), section);
    // newCrossSection took the row out of the tree, so the row can be shown and selected only
    // after the push has attached it.
    group->expandBrowserItem();
    section->selectBrowserItem();
}

QUndoCommand* CrossSectionGroupItemController::attachChildAtFrontCommand(const QString& text,
                                                                         mvc::core::ModelItem* child)
{
    return new AttachChildAtFrontCommand(text, child, item());
}

void CrossSectionGroupItemController::deleteAllChildItemsSilently()
{
    for (mvc::core::ModelItem* child : item()->childItems()) {
        closeWindowOf(child);
    }
    ModelItemControllerT::deleteAllChildItemsSilently();
}

std::vector<CrossSectionItem*> CrossSectionGroupItemController::readCsvFile(CrossSectionGroupItem* group,
                                                                            const QString& path)
{
    std::vector<CrossSectionItem*> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return sections;
    }
    try {
        QTextStream in(&file);
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QStringList fields = guimisc::StringSupport::parseCSVLine(line);
            double values[4] = {0, 0, 0, 0};
            // Fields beyond the fifth are ignored. A title row fails here because its coordinates
            // are no numbers, so reading ends before the first section. After a later failure the
            // sections already read are kept.
            bool ok = fields.size() >= 5;
            for (int i = 0; ok && i < 4; ++i) {
                ok = parseCoordinate(fields[i + 1], &values[i]);
            }
            if (!ok) {
                QMessageBox::warning(group->controller()->mainWindow(), tr("Warning"),
                                     tr("Parse failed at line %1").arg(lineNumber));
                break;
            }
            sections.push_back(
                group->newCrossSection(fields[0], Point(values[0], values[1]), Point(values[2], values[3])));
        }
    } catch (...) {
        // Nothing else has taken over these sections yet, so they are deleted before the exception
        // goes on.
        for (CrossSectionItem* s : sections) {
            delete s;
        }
        throw;
    }
    // The command puts the last of the list on top, so reversing gives the file's order in the
    // group: lines A, B, C become [C, B, A] and end as A, B, C from the top.
    std::reverse(sections.begin(), sections.end());
    return sections;
}

void CrossSectionGroupItemController::importCSV()
{
    const QString path = QFileDialog::getOpenFileName(mainWindow(), tr("Import cross sections"),
                                                      guimisc::LastIODirectory::get(), tr("CSV file (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    importCsvFile(path);
}

void CrossSectionGroupItemController::importCsvFile(const QString& path)
{
    try {
        const std::vector<CrossSectionItem*> sections = readCsvFile(item(), path);
        if (sections.empty()) {
            QMessageBox::warning(mainWindow(), tr("Warning"), tr("No crosss section data is found."));
            return;
        }
        mvc::util::AutoFitter fitter(item()->model());
        pushUpdateViewCommand(new AttachChildrenAtFrontCommand(tr("Add new cross sections"), sections, item()));
        item()->expandBrowserItem();
        // The back of the reversed list is the first line of the file, which is now the topmost
        // row.
        sections.back()->selectBrowserItem();
        guimisc::LastIODirectory::setFromAbsoluteFileName(path);
    } catch (const common::exception::RuntimeException& e) {
        // Exceptions of other types pass on to the caller; for the import action that is the
        // guard.
        QMessageBox::critical(mainWindow(), tr("Error"),
                              tr("Error occured while loading %1 : %2").arg(path, QString::fromUtf8(e.what())));
    }
}

} // namespace landforge
