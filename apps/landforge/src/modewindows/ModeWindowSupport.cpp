/*
 * Writes and reads one window's part of a project's XML, collects menu entries from an item tree
 * and wires a window to its view, browser and model. Saving puts geometry, view setting and model
 * data into sibling elements; loading looks each one up by name and passes over a missing one.
 * Both share the geometry container made with the window and a view setting container made on
 * first use.
 */
#include "modewindows/ModeWindowSupport.h"

#include "guimisc/xml/WindowGeometryContainer.h"
#include "guimisc/xml/XmlSupport.h"
#include "mvc/core/Model.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelRootItem.h"
#include "mvc/core/ObjectBrowser.h"
#include "mvc/core/View.h"
#include "mvc/util/WindowQuestions.h"
#include "mvc/window/ProjectWindow.h"
#include "mvc/xml/ViewSettingContainer.h"

#include <QDomElement>
#include <QMainWindow>
#include <QXmlStreamWriter>

namespace landforge {

ModeWindowState::ModeWindowState(mvc::window::ProjectWindow* w)
    : geometry(new guimisc::xml::WindowGeometryContainer(w, false)), window(w)
{}

// Defined here, where the container types are complete: the header just declares them, and
// unique_ptr needs the full type to delete its object.
ModeWindowState::~ModeWindowState() = default;

void ModeWindowState::save(QXmlStreamWriter* writer, mvc::core::View* view, mvc::core::Model* model)
{
    // An attribute can be written only right after a start tag, so the caller must have just
    // opened the window's element, and the name comes before the child elements.
    writer->writeAttribute(QStringLiteral("name"), QString::fromStdString(window->windowTypeName()));
    writer->writeStartElement(QStringLiteral("WindowGeometry"));
    geometry->save(writer);
    writer->writeEndElement();
    if (!viewSetting) {
        viewSetting.reset(new mvc::xml::ViewSettingContainer(view));
    }
    writer->writeStartElement(QStringLiteral("View"));
    viewSetting->save(writer);
    writer->writeEndElement();
    writer->writeStartElement(QStringLiteral("DataModel"));
    model->saveToProjectMainFile(writer);
    writer->writeEndElement();
}

void ModeWindowState::load(const QDomElement& element, mvc::core::View* view, mvc::core::Model* model)
{
    using guimisc::xml::XmlSupport;
    const QDomElement g = XmlSupport::getChildNode(element, QStringLiteral("WindowGeometry"));
    if (!g.isNull()) {
        geometry->load(g);
    }
    const QDomElement v = XmlSupport::getChildNode(element, QStringLiteral("View"));
    if (!v.isNull()) {
        if (!viewSetting) {
            viewSetting.reset(new mvc::xml::ViewSettingContainer(view));
        }
        viewSetting->load(v);
    }
    const QDomElement d = XmlSupport::getChildNode(element, QStringLiteral("DataModel"));
    if (!d.isNull()) {
        model->loadFromProjectMainFile(d);
    }
    // Runs last, so the view is fitted to the model just loaded; it also runs when no DataModel
    // element was found.
    view->fit();
}

namespace {

void appendItemActions(mvc::core::ModelItem* item, QMenu* menu)
{
    item->controller()->appendAddActionToMenu(menu);
    for (mvc::core::ModelItem* child : item->childItems()) {
        appendItemActions(child, menu);
    }
}

} // namespace

void appendAddActions(mvc::core::Model* model, QMenu* menu)
{
    // A null model, or one without a root, leaves the menu as it was.
    if (model && model->rootItem()) {
        appendItemActions(model->rootItem(), menu);
    }
}

void setupModeWindow(QMainWindow* window, mvc::core::View* view, mvc::core::ObjectBrowser* browser,
                     mvc::core::Model* model)
{
    window->setCentralWidget(view);
    window->addDockWidget(Qt::LeftDockWidgetArea, browser);
    view->setModel(model);
    // The items of the model ask the user through the window.
    model->setQuestions(std::make_unique<mvc::util::WindowQuestions>(window));
    window->setWindowIcon(QIcon(QStringLiteral(":/images/iconMainWindow.png")));
}

} // namespace landforge
