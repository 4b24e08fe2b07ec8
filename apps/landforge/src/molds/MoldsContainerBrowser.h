#pragma once

#include "molds/MoldItem.h"
#include "molds/MoldsContainer.h"
#include "mvc/proj/ProjectItemController.h"

#include <QDockWidget>
#include <QPointF>
#include <QPointer>
#include <QTransform>
#include <QUndoCommand>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace landforge {

class DetailView;
class MoldGroupItem;
class MoldItem;
class MoldsContainer;

// One mold as a 25 x 25 thumbnail; a press selects it.
class IconView : public QWidget {
    Q_OBJECT

public:
    IconView(MoldItem* item, QWidget* parent);
    ~IconView() override;

    MoldItem* moldItem() const { return m_item; }
    void fit();
    void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }

signals:
    void itemSelected(MoldItem* selectedMoldItem);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MoldItem* m_item;
    QTransform m_transform;
    bool m_selected = false;
    QPointF m_center;
    double m_scaleX = 1;
    double m_scaleY = 1;
};

// The icons of one mold group, six per row, and the group's commands.
class MoldGroupItemWidget : public QWidget {
    Q_OBJECT

public:
    // Puts the mold at the front of the group; deletes it when the command
    // goes while the mold is out of the group.
    class AttachChildAtFrontCommand : public QUndoCommand {
    public:
        AttachChildAtFrontCommand(const QString& text, MoldItem* item, MoldGroupItem* group);
        ~AttachChildAtFrontCommand() override;
        void redo() override;
        void undo() override;

    private:
        // Guarded: the stack may outlive the project's molds.
        QPointer<MoldItem> m_item;
        QPointer<MoldGroupItem> m_group;
        bool m_attached = false;
    };

    // Takes the mold out of the group and puts it back at its place.
    class DeleteChildCommand : public QUndoCommand {
    public:
        DeleteChildCommand(const QString& text, MoldItem* item, MoldGroupItem* group);
        ~DeleteChildCommand() override;
        void redo() override;
        void undo() override;

    private:
        QPointer<MoldItem> m_item;
        QPointer<MoldGroupItem> m_group;
        int m_index;
        bool m_attached = true;
    };

    // Repaints the group widget after the inner command's redo and undo.
    class UpdateViewCommand : public QUndoCommand {
    public:
        UpdateViewCommand(QUndoCommand* command, QWidget* widget);
        ~UpdateViewCommand() override;
        void redo() override;
        void undo() override;
        int id() const override;
        bool mergeWith(const QUndoCommand* other) override;

    private:
        QUndoCommand* m_command;
        QPointer<QWidget> m_widget;
    };

    using ModifyCommand = mvc::proj::ProjectItemController::ModifyCommand;

    explicit MoldGroupItemWidget(QWidget* parent);
    ~MoldGroupItemWidget() override;

    MoldGroupItem* group() const { return m_group; }
    MoldItem* selected() const { return m_selected; }
    void setGroup(MoldGroupItem* group);
    void rebuild();
    void select(MoldItem* item);
    std::vector<IconView*> icons() const;

    void addNewMold(MoldItem* item);
    void addMold();
    void copyMold();
    void editMold();

signals:
    void itemSelected(MoldItem* selectedMoldItem);

public slots:
    void deleteChild(MoldItem* moldItem);

private slots:
    void handleItemSelection(MoldItem* selectedMoldItem);
    void deleteChildSilently(MoldItem* moldItem);

private:
    void pushCommand(QUndoCommand* command);

    MoldGroupItem* m_group = nullptr;
    MoldItem* m_selected = nullptr;
    QGridLayout* m_grid;
};

// The two group tabs, the selected mold's type and name, the buttons Add,
// Copy, Edit and Delete, and a detail view of the selected mold.
class MoldsContainerWidget : public QWidget {
    Q_OBJECT

public:
    explicit MoldsContainerWidget(QWidget* parent);
    ~MoldsContainerWidget() override;

    void setMoldsContainer(MoldsContainer* container);
    MoldsContainer* moldsContainer() const { return m_container; }
    // 0 "widget_add", 1 "widget_sub"; other types throw.
    MoldGroupItemWidget* groupWidget(int editType) const;
    MoldItem* selectedMoldItem() const;

    QTabWidget* tabWidget() const { return m_tabWidget; }
    QLabel* typeName() const { return m_typeName; }
    QLineEdit* nameLineEdit() const { return m_nameLineEdit; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* copyButton() const { return m_copyButton; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    DetailView* detailView() const { return m_detail; }

private slots:
    void handleItemSelection(MoldItem* selectedMoldItem);
    void handleTabChange(int index);
    void addMoldItem();
    void copyMoldItem();
    void editMoldItem();
    void deleteMoldItem();

private:
    MoldGroupItemWidget* currentGroupWidget();
    // The operation on the current tab's group, or a warning without one.
    void runOnCurrentGroup(void (MoldGroupItemWidget::*operation)());
    void setButtonsEnabled(bool enabled);

    MoldsContainer* m_container = nullptr;
    QTabWidget* m_tabWidget;
    MoldGroupItemWidget* m_addWidget;
    MoldGroupItemWidget* m_subWidget;
    QLabel* m_typeName;
    QLineEdit* m_nameLineEdit;
    QPushButton* m_addButton;
    QPushButton* m_copyButton;
    QPushButton* m_editButton;
    QPushButton* m_deleteButton;
    DetailView* m_detail;
};

// The dock "Mold Browser".
class MoldsContainerBrowser : public QDockWidget {
    Q_OBJECT

public:
    explicit MoldsContainerBrowser(QWidget* parent);
    ~MoldsContainerBrowser() override;
    MoldsContainerWidget* moldsContainerWidget() const { return m_widget; }

private:
    MoldsContainerWidget* m_widget;
};

} // namespace landforge
