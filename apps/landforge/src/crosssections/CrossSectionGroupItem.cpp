/*
 * Keeps the cross sections of a project as children of one group item and moves them between
 * memory and the project's XML. Sections come in two ways: newCrossSection makes one without
 * attaching it, for a caller that pushes an undoable command, while loading attaches each one at
 * the back at once. The position among the sections, not a stored number, gives the data file name
 * on load and on save.
 */
#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionGroupItemController.h"

#include "crosssections/CrossSectionItem.h"

#include <QDomElement>
#include <QDomNodeList>
#include <QStandardItem>
#include <QXmlStreamWriter>

namespace landforge {

using tin::core::Point;

void setCrossSectionFilename(CrossSectionItem* item, int n)
{
    item->setFilename(QStringLiteral("crosssection%1.png").arg(n).toStdString());
}

namespace {

// Takes the new item's row out from under the group's row.
void takeRow(mvc::core::ModelItem* item)
{
    QStandardItem* row = item->browserItem();
    // QStandardItem::takeRow gives the row up without deleting it, so the item's pointer to its
    // row stays valid. A row without a parent item is left where it is.
    if (row && row->parent()) {
        row->parent()->takeRow(row->row());
    }
}

} // namespace

// Group item

CrossSectionGroupItem::CrossSectionGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Cross sections"), parent, 0)
{}

CrossSectionGroupItem::~CrossSectionGroupItem() = default;

CrossSectionItem* CrossSectionGroupItem::newCrossSection(const QString& name, const Point& start, const Point& end)
{
    auto item = new CrossSectionItem(name, start, end, this);
    takeRow(item);
    return item;
}

void CrossSectionGroupItem::setWindowOpener(WindowOpener opener) { m_windowOpener = std::move(opener); }

QWidget* CrossSectionGroupItem::openWindow(CrossSectionItem* item) const
{
    // Calling an empty std::function throws, so an unset opener is tested for first.
    return m_windowOpener ? m_windowOpener(item) : nullptr;
}

std::vector<CrossSectionItem*> CrossSectionGroupItem::crossSections() const
{
    std::vector<CrossSectionItem*> sections;
    for (mvc::core::ModelItem* child : childItems()) {
        if (auto section = dynamic_cast<CrossSectionItem*>(child)) {
            sections.push_back(section);
        }
    }
    return sections;
}

QString CrossSectionGroupItem::itemTypeName() const { return tr("Cross section"); }

void CrossSectionGroupItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    const QDomNodeList nodes = element.childNodes();
    int n = 0;
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomElement e = nodes.at(i).toElement();
        if (e.isNull()) {
            // Text and comments between the elements are no sections.
            continue;
        }
        auto item = new CrossSectionItem(this);
        // Attaching at the back keeps the order of the elements in the file.
        attachChildAtBack(item);
        setCrossSectionFilename(item, ++n);
        item->loadFromProjectMainFile(e);
    }
}

void CrossSectionGroupItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    int n = 0;
    for (mvc::core::ModelItem* child : childItems()) {
        auto section = dynamic_cast<CrossSectionItem*>(child);
        if (!section) {
            continue;
        }
        // The number is worked out anew at each save, so it follows a reordering. Only sections
        // count: with section, other item, section the names get 1 and 2.
        setCrossSectionFilename(section, ++n);
        writer->writeStartElement(QStringLiteral("CrossSection"));
        section->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
}

mvc::core::ModelItemView* CrossSectionGroupItem::buildView() const { return new CrossSectionGroupItemView(this); }

mvc::core::ModelItemController* CrossSectionGroupItem::buildController() const
{
    return new CrossSectionGroupItemController(this);
}

CrossSectionGroupItemView::CrossSectionGroupItemView(const CrossSectionGroupItem* item) : ModelItemViewT(item) {}
CrossSectionGroupItemView::~CrossSectionGroupItemView() = default;

} // namespace landforge
