/*
 * Keeps the molds of a project in two ordered lists, one for each supported edit type, and saves
 * and loads them. MoldsContainer passes loading and saving to its two groups, and each group
 * passes them on to its molds in list order. A new group starts with molds built from a fixed
 * table of templates, which loading replaces. Lists and ownership are separate: taking a mold out
 * of a list does not delete it, so commands can put it back. A group with a widget has it rebuilt
 * after a load.
 */
#include "molds/MoldsContainer.h"

#include "molds/MoldItem.h"
#include "molds/MoldsContainerBrowser.h"

#include "common/exception/RuntimeException.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/UserQuestions.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <algorithm>

namespace landforge {

namespace {

// One built-in profile: vertex i is (l[i], h[i]), so both lists need the same length.
struct Template {
    const char* name;
    std::vector<double> l;
    std::vector<double> h;
};

// The names are only marked for translation here and are translated when a group is made, so the
// static list does not fix the language. The context in the marks must match the class whose tr()
// looks them up. "Convex" gives (-4.5, -1), (-1.5, 1), (1.5, 1), (4.5, -1): a flat top with a
// slope down on both sides.
const std::vector<Template>& templates()
{
    static const std::vector<Template> list = {
        {QT_TRANSLATE_NOOP("landforge::MoldGroupItem", "Slope 1 (%1)"), {-3, 0, 3}, {-1, 1, 1}},
        {QT_TRANSLATE_NOOP("landforge::MoldGroupItem", "Convex (%1)"), {-4.5, -1.5, 1.5, 4.5}, {-1, 1, 1, -1}},
        {QT_TRANSLATE_NOOP("landforge::MoldGroupItem", "Slope 2(%1)"), {-3, 0, 3}, {0, 0, 2}},
        {QT_TRANSLATE_NOOP("landforge::MoldGroupItem", "Concave (%1)"), {-4.5, -1.5, 1.5, 4.5}, {11, -2, -2, 11}},
        {QT_TRANSLATE_NOOP("landforge::MoldGroupItem", "Level plane (%1)"), {-2, 0}, {0, 0}},
    };
    return list;
}

} // namespace

MoldGroupItem::MoldGroupItem(int editType, MoldsContainer* parent) : ProjectItem(parent), m_editType(editType)
{
    const auto type = static_cast<mold::core::Mold::EditType>(editType);
    setSubPath(mold::core::Mold::editTypeString(type));
    const QString typeText = MoldItem::editTypeText(type);
    for (const Template& t : templates()) {
        // Each group gets molds of its own with this group as parent, their base point at (0, 0)
        // and the type text in place of %1.
        m_moldItems.push_back(new MoldItem(tr(t.name).arg(typeText), type, t.l, t.h, 0, 0, this));
    }
}

MoldGroupItem::~MoldGroupItem() = default;

mvc::core::UserQuestions& MoldGroupItem::questions() const
{
    // The cast needs no check because the constructor accepts only a MoldsContainer as parent; a
    // null parent leads to the questions without a window.
    auto container = static_cast<MoldsContainer*>(parent());
    return container ? container->questions() : mvc::core::questionsWithoutWindow();
}

void MoldGroupItem::insertAtFront(MoldItem* item) { m_moldItems.insert(m_moldItems.begin(), item); }

void MoldGroupItem::insertAt(MoldItem* item, int index)
{
    // An index out of range is moved to the nearest end: in a list of five, -3 becomes 0 and 9
    // becomes 5, which appends.
    index = std::clamp(index, 0, static_cast<int>(m_moldItems.size()));
    m_moldItems.insert(m_moldItems.begin() + index, item);
}

void MoldGroupItem::remove(MoldItem* item)
{
    auto it = std::find(m_moldItems.begin(), m_moldItems.end(), item);
    if (it != m_moldItems.end()) {
        m_moldItems.erase(it);
    }
}

// The molds stay alive as children of the group, so pointers to them that are still held elsewhere
// do not dangle.
void MoldGroupItem::clear() { m_moldItems.clear(); }

std::vector<std::string> MoldGroupItem::containedFiles() const
{
    std::vector<std::string> files = ProjectItem::containedFiles();
    for (const MoldItem* item : m_moldItems) {
        const std::vector<std::string> f = item->containedFiles();
        files.insert(files.end(), f.begin(), f.end());
    }
    return files;
}

void MoldGroupItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    int i = 1;
    for (MoldItem* item : m_moldItems) {
        // Numbers are given anew at each save, from 1 and without gaps: if the second of three
        // molds has left the list, the other two are saved as 1 and 2. The index is set before the
        // mold is saved.
        item->setFileIndex(i++);
        writer->writeStartElement(QStringLiteral("Mold"));
        item->saveToProjectMainFile(writer);
        writer->writeEndElement();
    }
}

// Appends to the list, so the container empties it first. The count skips text and comments
// between the elements, so the third element gets index 3, just as in saving. The tag names are
// not looked at.
void MoldGroupItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    int i = 1;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement()) {
            continue;
        }
        auto item = new MoldItem(this);
        m_moldItems.push_back(item);
        item->setFileIndex(i++);
        item->loadFromProjectMainFile(node.toElement());
    }
    if (m_widget) {
        m_widget->rebuild();
    }
}

// Both groups are members of this struct and at the same time have the container as parent.
struct MoldsContainer::Groups {
    explicit Groups(MoldsContainer* c) : add(mold::core::Mold::Add, c), sub(mold::core::Mold::Sub, c) {}
    MoldGroupItem add;
    MoldGroupItem sub;
};

MoldsContainer::MoldsContainer(mvc::proj::ProjectItem* parent)
    : ProjectItem(parent), m_groups(std::make_unique<Groups>(this))
{
    setSubPath("moldsContainer");
}

// The groups must be gone before the QObject base is destroyed, as that deletes the children it
// still has, and these were not allocated one by one. Their own destructors take them off the list
// of children.
MoldsContainer::~MoldsContainer() { m_groups.reset(); }

MoldGroupItem* MoldsContainer::moldGroupItem(int editType) const
{
    if (editType == mold::core::Mold::Add) {
        return &m_groups->add;
    }
    if (editType == mold::core::Mold::Sub) {
        return &m_groups->sub;
    }
    throw common::exception::RuntimeException(
        mold::core::Mold::editTypeString(static_cast<mold::core::Mold::EditType>(editType)) + " not handled.");
}

mvc::core::UserQuestions& MoldsContainer::questions() const
{
    // The cast gives null both without a parent and for a parent of another kind.
    auto owner = qobject_cast<mvc::core::ModelItem*>(parent());
    return owner ? owner->questions() : mvc::core::questionsWithoutWindow();
}

std::vector<std::string> MoldsContainer::containedFiles() const
{
    // The Sub files come first here, although the Add group is saved first.
    std::vector<std::string> files = m_groups->sub.containedFiles();
    const std::vector<std::string> add = m_groups->add.containedFiles();
    files.insert(files.end(), add.begin(), add.end());
    return files;
}

void MoldsContainer::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    writer->writeStartElement(QStringLiteral("MoldsForAdd"));
    m_groups->add.saveToProjectMainFile(writer);
    writer->writeEndElement();
    writer->writeStartElement(QStringLiteral("MoldsForSub"));
    m_groups->sub.saveToProjectMainFile(writer);
    writer->writeEndElement();
}

void MoldsContainer::doLoadFromProjectMainFile(const QDomElement& element)
{
    // Drops the templates or the molds of an earlier load from the lists, as the groups append
    // what they read.
    m_groups->add.clear();
    m_groups->sub.clear();
    std::vector<QDomElement> children;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement()) {
            children.push_back(node.toElement());
        }
    }
    // The order must match the one in saving: the first element goes to Add, the second to Sub,
    // and further ones are ignored.
    MoldGroupItem* groups[2] = {&m_groups->add, &m_groups->sub};
    for (int g = 0; g < 2; ++g) {
        if (g < static_cast<int>(children.size())) {
            groups[g]->loadFromProjectMainFile(children[g]);
        } else if (groups[g]->widget()) {
            groups[g]->widget()->rebuild();
        }
        // The group decides the type: a mold read into the Sub group becomes a Sub mold whatever
        // type it had in the file.
        for (MoldItem* item : groups[g]->moldItems()) {
            if (item->mold()) {
                item->setEditType(static_cast<mold::core::Mold::EditType>(groups[g]->editType()));
            }
        }
    }
}

} // namespace landforge
