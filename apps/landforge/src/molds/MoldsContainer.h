#pragma once

#include "mold/core/Mold.h"
#include "mvc/proj/ProjectItem.h"

#include <memory>
#include <vector>

namespace mvc {
namespace core {
class UserQuestions;
}
} // namespace mvc

namespace landforge {

class MoldGroupItemWidget;
class MoldItem;
class MoldsContainer;

// The molds of one edit type, in display order; a new group holds the five
// built-in templates. The molds are QObject children of the group. Its
// files lie in the sub folder named after the type ("Add" or "Sub").
class MoldGroupItem : public mvc::proj::ProjectItem {
    Q_OBJECT

public:
    MoldGroupItem(int editType, MoldsContainer* parent);
    ~MoldGroupItem() override;

    int editType() const { return m_editType; }
    const std::vector<MoldItem*>& moldItems() const { return m_moldItems; }
    MoldGroupItemWidget* widget() const { return m_widget; }
    void setWidget(MoldGroupItemWidget* widget) { m_widget = widget; }
    // The door of the questions to the user of the surface-edit group that
    // holds the container.
    mvc::core::UserQuestions& questions() const;

    void insertAtFront(MoldItem* item);
    void insertAt(MoldItem* item, int index);
    // The first entry equal to item; nothing when absent.
    void remove(MoldItem* item);
    // Empties the list; the molds are not deleted.
    void clear();

    std::vector<std::string> containedFiles() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

    int m_editType;
    std::vector<MoldItem*> m_moldItems;
    MoldGroupItemWidget* m_widget = nullptr;
};

// The molds of an edit-mode project: one group that adds earth and one that
// removes it, saved as "MoldsForAdd" and "MoldsForSub" (read back by
// position) with their files below "moldsContainer".
class MoldsContainer : public mvc::proj::ProjectItem {
    Q_OBJECT

public:
    explicit MoldsContainer(mvc::proj::ProjectItem* parent);
    ~MoldsContainer() override;

    // 0 the Add group, 1 the Sub group; other types throw
    // common::exception::RuntimeException "<type> not handled.".
    MoldGroupItem* moldGroupItem(int editType) const;
    // The door of the questions to the user of the item that owns the
    // container (one without window when none does).
    mvc::core::UserQuestions& questions() const;

    std::vector<std::string> containedFiles() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

    struct Groups;
    std::unique_ptr<Groups> m_groups;
};

} // namespace landforge
