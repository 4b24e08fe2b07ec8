/*
 * Gives the tests small concrete versions of the project, window, model and item classes, steered
 * and read through public fields. Fixture wires them together: a temporary folder, a window, a
 * project, a view of 400 x 300 pixels and a model with an empty root. A test sets fields on a
 * TestItem, lets the framework work on the tree, and then reads the logs and counters that the
 * item's view and controller filled. Questions to the user are either recorded without showing a
 * dialog or answered by a timer that clicks the open box.
 */
#pragma once

#include "mvc/core/Model.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelItemView.h"
#include "mvc/core/ModelRootItem.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"
#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectFile.h"
#include "mvc/proj/ProjectMainWindowI.h"
#include "mvc/proj/ProjectWorkspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace testsupport {

// A door of the questions to the user that shows nothing: it keeps what it
// was told ("Title: text", a yes/no question with " [Yes/No]") and the
// dialogs asked (built without parent, never shown); it accepts the dialogs
// when told to (accept) and answers Yes when told to (yes), else No.
class RecordingQuestions : public mvc::core::UserQuestions {
public:
    void tell(Kind, const QString& title, const QString& text) override { told << title + QStringLiteral(": ") + text; }
    void tellUnlessSilenced(const QString& title, const QString& text, const QString& key) override
    {
        told << title + QStringLiteral(": ") + text + QStringLiteral(" [") + key + QStringLiteral("]");
    }
    bool askYesNo(const QString& title, const QString& text) override
    {
        told << title + QStringLiteral(": ") + text + QStringLiteral(" [Yes/No]");
        return yes;
    }
    // The title is noted even when the dialog is then refused. The dialog belongs to this method
    // and is deleted on return, so the accepted callback must not keep the pointer.
    bool runDialog(const std::function<QDialog*(QWidget*)>& make,
                   const std::function<void(QDialog*)>& accepted) override
    {
        std::unique_ptr<QDialog> dialog(make(nullptr));
        dialogs << dialog->windowTitle();
        if (!accept) {
            return false;
        }
        accepted(dialog.get());
        return true;
    }
    QWidget* windowParent() const override { return nullptr; }

    QStringList told;
    QStringList dialogs;
    bool accept = false;
    bool yes = false;
};

// Answers every message box that opens while it lives, and keeps the texts.
class BoxAnswerer : public QObject {
public:
    // A modal box runs its own event loop inside the call that opens it, so the code after that
    // call cannot click it. The timer fires within that loop and clicks from there; the object
    // must therefore exist before the action that opens the box.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        m_timer.setInterval(20);
        // Capturing this without a context object holds because the timer is a member: it dies
        // with the object, and the connection with it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            texts << box->text();
            titles << box->windowTitle();
            parents << box->parentWidget();
            icons << box->icon();
            QAbstractButton* b = box->button(m_answer);
            // A box without the wanted button gets its first one clicked, since a box left open
            // would block the test.
            if (!b) {
                b = box->buttons().value(0);
            }
            b->click();
        });
        m_timer.start();
    }

    QStringList texts;
    QStringList titles;
    QList<QWidget*> parents;
    QList<QMessageBox::Icon> icons;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

class TestMainWindow : public mvc::proj::ProjectMainWindowI {
public:
    explicit TestMainWindow(const QString& workspaceFolder)
    {
        m_workspace = new mvc::proj::ProjectWorkspace(workspaceFolder, this);
    }
    mvc::proj::ProjectWorkspace* projectWorkspace() override { return m_workspace; }
    mvc::proj::VersionNumber versionNumber() override { return mvc::proj::VersionNumber(0, 1, 0, 0); }
    QLocale currentLocale() override { return QLocale::c(); }
    void enterModelessDialogMode() override { ++modeDepth; }
    void exitModelessDialogMode() override { --modeDepth; }

    // Back at 0 when every entry into the mode was matched by an exit.
    int modeDepth = 0;

private:
    mvc::proj::ProjectWorkspace* m_workspace;
};

class TestProject : public mvc::proj::Project {
public:
    TestProject(const QString& workFolder, mvc::proj::ProjectMainWindowI* window)
        : Project(new mvc::proj::ProjectFile(this), workFolder, window)
    {}
    QUndoStack* undoStack() override { return &stack; }
    // As a member it is destroyed before the Project base; Fixture empties it earlier still, while
    // the project is whole.
    QUndoStack stack;
};

class TestController;

// An item whose drawing, box and data file the tests choose.
class TestItem : public mvc::core::ModelItem {
public:
    TestItem(const QString& caption, mvc::core::ModelItem* parent, int options = 6)
        : ModelItem(Paper, caption, parent, options)
    {}

    // Serves both as the bounding box of the item and as the area its view fills in red.
    QRectF box;
    // What saveExternalData writes. Loading goes to loadedData instead, so a test can compare the
    // two.
    QByteArray data;
    QByteArray loadedData;
    // Runs before the file is opened, so a test can look at the state at that moment, or throw and
    // thereby prevent the write.
    std::function<void()> onSave;
    // Both logs are optional. Several items may share one, which then shows the order of the calls
    // across the tree.
    mutable std::vector<QString>* paintLog = nullptr;
    mutable std::vector<QString>* prepareLog = nullptr;
    // The view's answer to the prepare call; false ends the walk, so items that would come later
    // are not asked.
    bool prepareAnswer = true;

    using ModelItem::isAncientChecked;
    using ModelItem::m_childItems;
    using ModelItem::setSubPath;

    void loadExternalData(const std::string& filename) override
    {
        QFile f(QString::fromLocal8Bit(filename.c_str()));
        // A file that cannot be opened leaves loadedData as it was.
        if (f.open(QIODevice::ReadOnly)) {
            loadedData = f.readAll();
        }
    }
    void saveExternalData(const std::string& filename) override
    {
        if (onSave) {
            onSave();
        }
        QFile f(QString::fromLocal8Bit(filename.c_str()));
        // WriteOnly empties an existing file, so no old bytes remain behind shorter data.
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }

private:
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    QRectF myBoundingBox() const override { return box; }
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
};

class TestItemView : public mvc::core::ModelItemViewT<TestItem> {
public:
    using ModelItemViewT::ModelItemViewT;

private:
    void doPaintMainView(QPainter* painter, const QTransform&, const QRectF&) const override;
    // Leaves a log entry but fills nothing: a selected item adds no red to the picture.
    void doPaintMainViewOnSelected(QPainter*, const QTransform&, const QRectF&) const override
    {
        if (item()->paintLog) {
            item()->paintLog->push_back(QStringLiteral("selected:") + item()->caption());
        }
    }
    bool doPreparePaintMainView(const QTransform&, const QRectF&) override
    {
        if (item()->prepareLog) {
            item()->prepareLog->push_back(item()->caption());
        }
        return item()->prepareAnswer;
    }
};

class TestController : public mvc::core::ModelItemControllerT<TestItem> {
public:
    explicit TestController(const TestItem* item) : ModelItemControllerT(item) {}
    using ModelItemController::pushAttachChildAtFrontCommand;
    using ModelItemController::pushUpdateViewCommand;
    using ModelItemController::selectionHelper;
    using ModelItemController::updateSelectionHelper;

    // Empty by default, and propertyDialog then answers null; otherwise the factory builds the
    // dialog for the given parent.
    std::function<QDialog*(QWidget*)> dialogFactory;
    int changes = 0;
    int selections = 0;
    int deselections = 0;
    std::vector<QString> menuEntries;

    QDialog* propertyDialog(QWidget* parent) override { return dialogFactory ? dialogFactory(parent) : nullptr; }
    void handleStandardItemChange() override { ++changes; }
    void addCustomMenuItems(QMenu* menu) override;

private:
    void doInformSelection(mvc::core::View*) override { ++selections; }
    void doInformDeselection(mvc::core::View*) override { ++deselections; }
};

// Writes each child as an element "Item", in child order.
void saveChildren(const mvc::core::ModelItem* item, QXmlStreamWriter* writer);
// Creates no items: the children must already exist, and the first element "Item" goes to the
// first child, the second to the second.
void loadChildren(const mvc::core::ModelItem* item, const QDomElement& element);

// Uses the same two functions as TestItem, so the root and the items below it share one format.
class TestRootItem : public mvc::core::ModelRootItem {
public:
    using ModelRootItem::ModelRootItem;

private:
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override { saveChildren(this, writer); }
    void doLoadFromProjectMainFile(const QDomElement& element) override { loadChildren(this, element); }
};

class TestModel : public mvc::core::Model {
public:
    TestModel(mvc::core::ObjectBrowserView* browser, mvc::core::View* view, QMainWindow* window,
              mvc::proj::ProjectItem* parent)
        : Model(browser, view, window, parent)
    {
        setRootItem(new TestRootItem(this));
        // A model may be built without a view; then there is nothing to connect.
        if (view) {
            view->setModel(this);
        }
    }
};

// A project with one model whose root holds no items yet.
struct Fixture {
    // Declared first and so destroyed last: the folder is removed after the project and the window
    // that use it are gone.
    QTemporaryDir dir;
    std::unique_ptr<TestMainWindow> window;
    // Plain pointers to the parts; the destructor deletes the project explicitly and the window
    // through its unique_ptr.
    TestProject* project = nullptr;
    mvc::core::ObjectBrowserView* browser = nullptr;
    mvc::core::View* view = nullptr;
    TestModel* model = nullptr;

    Fixture()
    {
        window.reset(new TestMainWindow(dir.filePath(QStringLiteral("workspace"))));
        project = new TestProject(dir.filePath(QStringLiteral("work")), window.get());
        browser = new mvc::core::ObjectBrowserView(window.get());
        view = new mvc::core::View(window.get());
        view->resize(400, 300);
        model = new TestModel(browser, view, window.get(), project->mainfile());
    }

    mvc::core::ModelRootItem* root() const { return model->rootItem(); }

    // The parent is given twice: to the constructor, and by the attach call that puts the item at
    // the end of the child list. The order of calls is thus the child order that the painting
    // tests rely on.
    TestItem* addItem(const QString& caption, mvc::core::ModelItem* parent, int options = 6)
    {
        auto item = new TestItem(caption, parent, options);
        parent->attachChildAtBack(item);
        return item;
    }

    ~Fixture()
    {
        // Undo commands can refer to objects of the project, so they go while it still exists. The
        // window goes last because the project was given a pointer to it.
        project->stack.clear();
        delete project;
        window.reset();
    }
};

// Takes the direct rows in the first column and does not go deeper.
QStringList rowTexts(QStandardItem* parent);
QStringList rowTexts(QStandardItemModel* model);
QStringList childCaptions(const mvc::core::ModelItem* item);
// The bytes of the file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

} // namespace testsupport
