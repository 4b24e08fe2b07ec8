/*
 * Shows the molds of both groups as small icons on two tabs and lets the user add, copy, edit and
 * delete them. A click on an icon goes from IconView to its MoldGroupItemWidget, which marks it
 * and signals the selection to MoldsContainerWidget, which in turn fills the detail view and
 * switches the buttons. Adding, copying and deleting run as undo commands, whose redo and undo
 * change the group's list and rebuild the icons; editing changes the mold directly. A mold outside
 * the list belongs to the command that can bring it back. The groups must be set through
 * setMoldsContainer() before the buttons are of use.
 */
#include "molds/MoldsContainerBrowser.h"

#include "molds/DetailView.h"
#include "molds/MoldItem.h"
#include "molds/MoldItemPropertyDialog.h"
#include "molds/MoldItemView.h"
#include "molds/MoldsContainer.h"

#include "common/exception/RuntimeException.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"
#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectFile.h"
#include "mvc/util/ErrorReport.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace landforge {

// ---- icon ----

IconView::IconView(MoldItem* item, QWidget* parent) : QWidget(parent), m_item(item)
{
    setObjectName(QStringLiteral("IconView"));
    setWindowTitle(QStringLiteral("Form"));
    // Must come before fit(), which works out its scales from the size of the widget.
    setFixedSize(25, 25);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    fit();
}

IconView::~IconView() = default;

void IconView::fit()
{
    QRectF r = m_item ? m_item->boundingRect() : QRectF();
    // A side of length zero is widened to 2 around its place, which avoids a division by zero. A
    // level profile from -2 to 0 at H 0 gets bounds from -1 to 1 in H; without an item both sides
    // are widened.
    if (r.width() == 0) {
        r.adjust(-1, 0, 1, 0);
    }
    if (r.height() == 0) {
        r.adjust(0, -1, 0, 1);
    }
    m_center = r.center();
    m_scaleX = 0.9 * width() / r.width();
    m_scaleY = 0.9 * height() / r.height();
    m_transform = mvc::core::View::getTransform(size(), m_center, m_scaleX, m_scaleY, 0, false);
}

void IconView::mousePressEvent(QMouseEvent*) { emit itemSelected(m_item); }

void IconView::paintEvent(QPaintEvent*)
{
    QPixmap picture(size());
    picture.fill(Qt::darkGray);
    if (m_item) {
        // The painter lives in this block only, so it has finished with the pixmap before the
        // pixmap is put on the widget below.
        QPainter painter(&picture);
        MoldItemView* view = m_item->view();
        // The colours are set at each paint because they belong to the mold's view object and
        // depend on the selection state of this icon.
        if (m_selected) {
            view->setColors(Qt::black, Qt::lightGray);
        } else {
            view->setColors(Qt::lightGray, Qt::white);
        }
        view->setShowGrid(false);
        view->paintAll(&painter, m_transform, mvc::core::View::drawnArea(*this, m_transform, QPointF(0, 0)));
    }
    mvc::core::View::paintEvent(this, picture, QColor(Qt::darkGray));
}

// ---- commands ----

namespace {

// Puts the mold into its group at the position (past the end when negative)
// and redraws the group's widget; answers whether the group holds the mold
// (unchanged when the group or mold is gone).
bool attachMold(MoldGroupItem* group, MoldItem* item, int index, bool attached)
{
    if (!group || !item) {
        return attached;
    }
    // The end is worked out at the time of the call, as the list may have changed since the
    // command was made.
    group->insertAt(item, index < 0 ? static_cast<int>(group->moldItems().size()) : index);
    if (group->widget()) {
        group->widget()->rebuild();
    }
    return true;
}

// Takes the mold out of its group and redraws the group's widget.
bool detachMold(MoldGroupItem* group, MoldItem* item, bool attached)
{
    if (!group || !item) {
        return attached;
    }
    // Only the list entry goes; the mold itself must survive for a later undo.
    group->remove(item);
    if (group->widget()) {
        group->widget()->rebuild();
    }
    return false;
}

} // namespace

MoldGroupItemWidget::AttachChildAtFrontCommand::AttachChildAtFrontCommand(const QString& text, MoldItem* item,
                                                                          MoldGroupItem* group)
    : QUndoCommand(text), m_item(item), m_group(group)
{}

// Whoever holds the mold owns it: the group while it is attached, otherwise this command. If an
// add is undone and another command is then pushed, the undo stack drops this command and the mold
// goes with it.
MoldGroupItemWidget::AttachChildAtFrontCommand::~AttachChildAtFrontCommand()
{
    if (!m_attached) {
        delete m_item.data();
    }
}

void MoldGroupItemWidget::AttachChildAtFrontCommand::redo() { m_attached = attachMold(m_group, m_item, 0, m_attached); }

void MoldGroupItemWidget::AttachChildAtFrontCommand::undo() { m_attached = detachMold(m_group, m_item, m_attached); }

// Notes the position before the first redo takes the mold out, so that undo puts it back in the
// same place: a mold at index 2 returns to index 2. The group must not be null. A mold that is not
// in the list gets -1 and would be attached at the end.
MoldGroupItemWidget::DeleteChildCommand::DeleteChildCommand(const QString& text, MoldItem* item, MoldGroupItem* group)
    : QUndoCommand(text), m_item(item), m_group(group)
{
    const auto& list = group->moldItems();
    auto it = std::find(list.begin(), list.end(), item);
    m_index = it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The mold is really deleted here, when the command is discarded while the deletion is in effect.
// After an undo the group holds the mold again and it is left alone.
MoldGroupItemWidget::DeleteChildCommand::~DeleteChildCommand()
{
    if (!m_attached) {
        delete m_item.data();
    }
}

void MoldGroupItemWidget::DeleteChildCommand::redo() { m_attached = detachMold(m_group, m_item, m_attached); }

void MoldGroupItemWidget::DeleteChildCommand::undo() { m_attached = attachMold(m_group, m_item, m_index, m_attached); }

// Wraps a command so that the widget is repainted after each redo and undo. It takes over the
// inner command and copies its text, which is what an undo menu shows.
MoldGroupItemWidget::UpdateViewCommand::UpdateViewCommand(QUndoCommand* command, QWidget* widget)
    : QUndoCommand(command->text()), m_command(command), m_widget(widget)
{}

MoldGroupItemWidget::UpdateViewCommand::~UpdateViewCommand() { delete m_command; }

void MoldGroupItemWidget::UpdateViewCommand::redo()
{
    m_command->redo();
    if (m_widget) {
        m_widget->update();
    }
}

void MoldGroupItemWidget::UpdateViewCommand::undo()
{
    m_command->undo();
    if (m_widget) {
        m_widget->update();
    }
}

// The undo stack tries to merge only commands with equal ids, so the wrapper has to give the id of
// what it wraps.
int MoldGroupItemWidget::UpdateViewCommand::id() const { return m_command->id(); }

bool MoldGroupItemWidget::UpdateViewCommand::mergeWith(const QUndoCommand* other)
{
    // The inner command can only compare itself with another inner command, so the other wrapper
    // is opened first. A command of another kind is not merged.
    auto o = dynamic_cast<const UpdateViewCommand*>(other);
    return o && m_command->mergeWith(o->m_command);
}

// ---- group widget ----

MoldGroupItemWidget::MoldGroupItemWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MoldGroupItemWidget"));
    resize(400, 600);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(QStringLiteral("Form"));
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    // Ties the widget to the size its layout asks for, so it grows and shrinks with the rows of
    // icons.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
}

// The group calls its widget when it is loaded and when commands run, so it must not keep a
// pointer to a destroyed one. The comparison leaves a different widget alone that has since taken
// this place.
MoldGroupItemWidget::~MoldGroupItemWidget()
{
    if (m_group && m_group->widget() == this) {
        m_group->setWidget(nullptr);
    }
}

// Connects one way only: the group learns of this widget through setWidget(), which
// setMoldsContainer() calls. A selection that is not in the new group is dropped by the rebuild.
void MoldGroupItemWidget::setGroup(MoldGroupItem* group)
{
    m_group = group;
    rebuild();
}

// Reads the icons from the layout, so there is no second list to keep in step with rebuild().
std::vector<IconView*> MoldGroupItemWidget::icons() const
{
    std::vector<IconView*> list;
    for (int i = 0; i < m_grid->count(); ++i) {
        if (auto icon = qobject_cast<IconView*>(m_grid->itemAt(i)->widget())) {
            list.push_back(icon);
        }
    }
    return list;
}

// Throws all icons away and makes new ones from the group's list, so pointers to icons must not be
// kept across a call.
void MoldGroupItemWidget::rebuild()
{
    // takeAt() hands the layout item to the caller and leaves the widget in it alive, so both have
    // to be deleted.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_group) {
        return;
    }
    const auto& molds = m_group->moldItems();
    for (std::size_t i = 0; i < molds.size(); ++i) {
        auto icon = new IconView(molds[i], this);
        // Fills rows of six: the eighth mold has i = 7 and lands in row 1, column 1, counted from
        // 0.
        m_grid->addWidget(icon, static_cast<int>(i / 6), static_cast<int>(i % 6));
        connect(icon, &IconView::itemSelected, this, &MoldGroupItemWidget::handleItemSelection);
    }
    // A selected mold that left the group (an undone add) may be deleted
    // with its command: it is no longer offered.
    if (m_selected && std::find(molds.begin(), molds.end(), m_selected) == molds.end()) {
        select(nullptr);
        emit itemSelected(nullptr);
    }
}

// Marks the icon of the item and clears the others; null clears them all. It sends no signal, so
// callers that want the detail view to follow emit itemSelected themselves.
void MoldGroupItemWidget::select(MoldItem* item)
{
    m_selected = item;
    for (IconView* icon : icons()) {
        icon->setSelected(item && icon->moldItem() == item);
        if (item && icon->moldItem() == item) {
            // The profile may have been edited since the icon was made, so its scale is worked out
            // again.
            icon->fit();
        }
        icon->update();
    }
}

void MoldGroupItemWidget::handleItemSelection(MoldItem* selectedMoldItem)
{
    select(selectedMoldItem);
    emit itemSelected(selectedMoldItem);
}

// Runs the command at once, in either branch, and takes ownership of it. The group must be set.
void MoldGroupItemWidget::pushCommand(QUndoCommand* command)
{
    auto update = new UpdateViewCommand(command, this);
    mvc::proj::Project* project = m_group->project();
    if (!project) {
        // Without a project there is no undo stack, so the command is run and discarded. An added
        // mold stays, as it is attached by then; a deleted mold is deleted together with the
        // command.
        update->redo();
        delete update;
        return;
    }
    // Pushing calls redo(), so the list has already changed when this returns.
    project->undoStack()->push(new ModifyCommand(update, project->mainfile()));
}

// Expects a mold that is not yet in the group's list. The selection comes after the push because
// only the rebuild inside it creates the icon that is to be marked.
void MoldGroupItemWidget::addNewMold(MoldItem* item)
{
    pushCommand(new AttachChildAtFrontCommand(tr("Add new mold"), item, m_group));
    select(item);
    emit itemSelected(item);
}

void MoldGroupItemWidget::addMold()
{
    const auto type = static_cast<mold::core::Mold::EditType>(m_group->editType());
    auto dialog = std::make_unique<MoldItemPropertyDialog>(type, m_group->questions().windowParent());
    dialog->startDefinition();
    if (dialog->exec() != QDialog::Accepted) {
        return;
    }
    const MoldItemPropertyDialog::Setting s = dialog->setting();
    // The setting was copied out above, so the dialog can be destroyed before the new mold is
    // added and the icons are rebuilt.
    dialog.reset();
    addNewMold(new MoldItem(s.name, type, s.l, s.h, s.baseL, s.baseH, m_group));
}

// Works on the values of the selected mold, not on its file, and takes the edit type from the
// group. A copy of "A" is named "A (Copy)" and goes to the front of the list, like a new mold.
void MoldGroupItemWidget::copyMold()
{
    if (!m_selected) {
        return;
    }
    const auto type = static_cast<mold::core::Mold::EditType>(m_group->editType());
    addNewMold(new MoldItem(m_selected->name() + QStringLiteral(" (Copy)"), type, m_selected->l(), m_selected->h(),
                            m_selected->baseL(), m_selected->baseH(), m_group));
}

void MoldGroupItemWidget::editMold()
{
    MoldItem* item = m_selected;
    if (!item || !item->mold()) {
        return;
    }
    // The dialog gets the mold as const, so after Cancel the item is as it was; the new values are
    // set only after OK.
    MoldItemPropertyDialog dialog(item->name(), *item->mold(), m_group->questions().windowParent());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const MoldItemPropertyDialog::Setting s = dialog.setting();
    item->setName(s.name);
    item->setLH(s.l, s.h);
    item->setBasePoint(s.baseL, s.baseH);
    // No command, but the project holds a change to save.
    item->markModified();
    // Rescales and repaints the icon for the new shape; the signal after it brings the new name
    // and profile to the container widget.
    select(item);
    emit itemSelected(item);
}

void MoldGroupItemWidget::deleteChild(MoldItem* moldItem)
{
    const QMessageBox::StandardButton answer =
        QMessageBox::warning(m_group->questions().windowParent(), tr("Warning"),
                             tr("Are you sure you want to delete %1?").arg(moldItem->name()),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::No) {
        deleteChildSilently(moldItem);
    }
}

void MoldGroupItemWidget::deleteChildSilently(MoldItem* moldItem)
{
    // The name is read for the text before the push: without a project the mold no longer exists
    // afterwards.
    pushCommand(new DeleteChildCommand(tr("Delete mold %1").arg(moldItem->name()), moldItem, m_group));
    select(nullptr);
}

// ---- container widget ----

MoldsContainerWidget::MoldsContainerWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MoldsContainerWidget"));
    resize(400, 600);
    setWindowTitle(QStringLiteral("Form"));
    auto all = new QVBoxLayout(this);
    all->setObjectName(QStringLiteral("verticalLayout_all"));

    auto spacing = new QWidget(this);
    spacing->setObjectName(QStringLiteral("widget_extra_spacing_for_tab_clicking_problem"));
    spacing->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    spacing->setMinimumSize(0, 10);
    all->addWidget(spacing);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    QSizePolicy tabPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tabPolicy.setVerticalStretch(1);
    m_tabWidget->setSizePolicy(tabPolicy);
    auto makeTab = [this](const char* tabName, const char* layoutName, const char* widgetName, const QString& text,
                          MoldGroupItemWidget** widget) {
        // Made without a parent because addTab() hands the page over to the tab widget.
        auto tab = new QWidget();
        tab->setObjectName(QLatin1String(tabName));
        auto layout = new QVBoxLayout(tab);
        layout->setObjectName(QLatin1String(layoutName));
        *widget = new MoldGroupItemWidget(tab);
        (*widget)->setObjectName(QLatin1String(widgetName));
        layout->addWidget(*widget, 0, Qt::AlignTop);
        m_tabWidget->addTab(tab, text);
    };
    // The tab order must follow the edit types, Add 0 and Sub 1, as the tab index is later used as
    // the edit type.
    makeTab("tab_add", "verticalLayout_add", "widget_add", tr("Add", "editType"), &m_addWidget);
    makeTab("tab_sub", "verticalLayout_sub", "widget_sub", tr("Sub", "editType"), &m_subWidget);
    m_tabWidget->setCurrentIndex(0);
    all->addWidget(m_tabWidget);

    auto line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    all->addWidget(line);

    auto rows = new QVBoxLayout();
    rows->setObjectName(QStringLiteral("verticalLayout"));
    // Labels and fields get the stretch 1 to 9 in both rows, which keeps the two columns roughly
    // in line.
    auto stretched = [](QWidget* w, int stretch, QSizePolicy::Policy h, QSizePolicy::Policy v) {
        QSizePolicy policy(h, v);
        policy.setHorizontalStretch(stretch);
        w->setSizePolicy(policy);
    };
    auto row1 = new QHBoxLayout();
    row1->setObjectName(QStringLiteral("horizontalLayout"));
    auto typeLabel = new QLabel(tr("Type"), this);
    typeLabel->setObjectName(QStringLiteral("typeLabel"));
    stretched(typeLabel, 1, QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_typeName = new QLabel(this);
    m_typeName->setObjectName(QStringLiteral("typeName"));
    stretched(m_typeName, 9, QSizePolicy::Preferred, QSizePolicy::Preferred);
    row1->addWidget(typeLabel);
    row1->addWidget(m_typeName);
    auto row2 = new QHBoxLayout();
    row2->setObjectName(QStringLiteral("horizontalLayout2"));
    auto nameLabel = new QLabel(tr("Name"), this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    stretched(nameLabel, 1, QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_nameLineEdit = new QLineEdit(this);
    m_nameLineEdit->setObjectName(QStringLiteral("nameLineEdit"));
    m_nameLineEdit->setEnabled(false);
    stretched(m_nameLineEdit, 9, QSizePolicy::Expanding, QSizePolicy::Fixed);
    row2->addWidget(nameLabel);
    row2->addWidget(m_nameLineEdit);
    auto row3 = new QHBoxLayout();
    row3->setObjectName(QStringLiteral("horizontalLayout3"));
    auto button = [this, row3](const char* name, const QString& text) {
        auto b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        row3->addWidget(b);
        return b;
    };
    m_addButton = button("addButton", tr("Add"));
    m_copyButton = button("copyButton", tr("Copy"));
    m_editButton = button("editButton", tr("Edit"));
    m_deleteButton = button("deleteButton", tr("Delete"));
    setButtonsEnabled(false);
    rows->addLayout(row1);
    rows->addLayout(row2);
    rows->addLayout(row3);
    all->addLayout(rows);

    m_detail = new DetailView(this);
    m_detail->setObjectName(QStringLiteral("widget_detail"));
    // The same policy as the tabs, with vertical stretch 1, so both share the spare height.
    m_detail->setSizePolicy(tabPolicy);
    all->addWidget(m_detail);

    // Turns a slot into a click handler that runs inside ErrorReport::guard, since Qt does not
    // support exceptions that leave a slot. The member pointer is captured by value because the
    // handler runs long after this call has returned.
    auto guarded = [this](void (MoldsContainerWidget::*slot)()) {
        return [this, slot] { mvc::util::ErrorReport::guard(window(), [&] { (this->*slot)(); }); };
    };
    connect(m_addButton, &QPushButton::clicked, this, guarded(&MoldsContainerWidget::addMoldItem));
    connect(m_copyButton, &QPushButton::clicked, this, guarded(&MoldsContainerWidget::copyMoldItem));
    connect(m_editButton, &QPushButton::clicked, this, guarded(&MoldsContainerWidget::editMoldItem));
    connect(m_deleteButton, &QPushButton::clicked, this, guarded(&MoldsContainerWidget::deleteMoldItem));
    // Connected last on purpose: adding the first tab already emits currentChanged, and the
    // handler needs the detail view and the buttons, which did not exist at that point.
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &MoldsContainerWidget::handleTabChange);
}

MoldsContainerWidget::~MoldsContainerWidget() = default;

// Covers the buttons that need a selected mold; Add works without one and is left alone.
void MoldsContainerWidget::setButtonsEnabled(bool enabled)
{
    m_copyButton->setEnabled(enabled);
    m_editButton->setEnabled(enabled);
    m_deleteButton->setEnabled(enabled);
}

// The container must not be null. A repeated call, for example with another container, sets the
// groups anew, and the unique connection keeps a selection from being reported twice.
void MoldsContainerWidget::setMoldsContainer(MoldsContainer* container)
{
    m_container = container;
    for (int type : {0, 1}) {
        MoldGroupItemWidget* widget = groupWidget(type);
        MoldGroupItem* group = container->moldGroupItem(type);
        widget->setGroup(group);
        connect(widget, &MoldGroupItemWidget::itemSelected, this, &MoldsContainerWidget::handleItemSelection,
                Qt::UniqueConnection);
        // From here on the group can have its icons rebuilt after loads and commands.
        group->setWidget(widget);
    }
}

MoldGroupItemWidget* MoldsContainerWidget::groupWidget(int editType) const
{
    if (editType == mold::core::Mold::Add) {
        return m_addWidget;
    }
    if (editType == mold::core::Mold::Sub) {
        return m_subWidget;
    }
    throw common::exception::RuntimeException(
        mold::core::Mold::editTypeString(static_cast<mold::core::Mold::EditType>(editType)) + " not handled.");
}

MoldGroupItemWidget* MoldsContainerWidget::currentGroupWidget()
{
    const int index = m_tabWidget->currentIndex();
    // The index is -1 when there is no current tab, and groupWidget() would throw for that.
    return index == 0 || index == 1 ? groupWidget(index) : nullptr;
}

MoldItem* MoldsContainerWidget::selectedMoldItem() const
{
    const int index = m_tabWidget->currentIndex();
    return index == 0 || index == 1 ? groupWidget(index)->selected() : nullptr;
}

// Follows every change of selection, from a click, a command or a change of tab. Null empties the
// detail view and disables the buttons that need a mold.
void MoldsContainerWidget::handleItemSelection(MoldItem* selectedMoldItem)
{
    m_detail->setMoldItem(selectedMoldItem);
    m_detail->setRightClickMenuEnabled(false);
    m_detail->update();
    if (selectedMoldItem) {
        m_typeName->setText(selectedMoldItem->editTypeText());
        m_nameLineEdit->setText(selectedMoldItem->name());
    }
    setButtonsEnabled(selectedMoldItem != nullptr);
    update();
}

// Each group widget keeps its own selection, so going back to a tab brings its mold back into the
// detail view.
void MoldsContainerWidget::handleTabChange(int index)
{
    handleItemSelection(index == 0 || index == 1 ? groupWidget(index)->selected() : nullptr);
}

// Takes the operation as a member pointer, so add, copy and edit share the check for a current
// tab. The warning has no parent window as long as no container is set.
void MoldsContainerWidget::runOnCurrentGroup(void (MoldGroupItemWidget::*operation)())
{
    MoldGroupItemWidget* widget = currentGroupWidget();
    if (!widget) {
        QMessageBox::warning(m_container ? m_container->questions().windowParent() : nullptr, tr("Warning"),
                             tr("Mold type is not selected."));
        return;
    }
    (widget->*operation)();
}

void MoldsContainerWidget::addMoldItem() { runOnCurrentGroup(&MoldGroupItemWidget::addMold); }
void MoldsContainerWidget::copyMoldItem() { runOnCurrentGroup(&MoldGroupItemWidget::copyMold); }
void MoldsContainerWidget::editMoldItem() { runOnCurrentGroup(&MoldGroupItemWidget::editMold); }

void MoldsContainerWidget::deleteMoldItem()
{
    MoldGroupItemWidget* widget = currentGroupWidget();
    MoldItem* item = widget ? widget->selected() : nullptr;
    if (!item) {
        return;
    }
    // The widget is chosen by the type of the mold, which loading keeps equal to the type of its
    // group. The item must not be used after this call, as it may already be deleted.
    groupWidget(item->editType())->deleteChild(item);
    m_detail->setMoldItem(nullptr);
    m_detail->setRightClickMenuEnabled(false);
    m_detail->update();
    setButtonsEnabled(false);
    update();
}

// ---- dock ----

MoldsContainerBrowser::MoldsContainerBrowser(QWidget* parent)
    : QDockWidget(tr("Mold Browser"), parent), m_widget(new MoldsContainerWidget(this))
{
    // Being a child of the dock is not enough: the dock shows and lays out only the widget set
    // here.
    setWidget(m_widget);
}

MoldsContainerBrowser::~MoldsContainerBrowser() = default;

} // namespace landforge
