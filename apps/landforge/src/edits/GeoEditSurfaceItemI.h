#pragma once

// The base of the surface edits and their delete command; the controller
// base of both kinds is in GeoEditSurfaceItemControllerBase.h.

#include "mvc/core/Commands.h"
#include "mvc/core/ModelItem.h"

#include "guimisc/xml/StringContainer.h"
#include "tin/core/Tin.h"

#include <QString>

namespace landforge {

class ReadOnlyTinItem;

// One surface edit of an edit-mode project: the triangles it put into the
// edited TIN (the added TIN) and those it took out (the removed TIN). The
// edit lives under the surface-edit group, newest first. Triangles are
// shared with the edited TIN and with the other edits and are matched by
// object identity.
class GeoEditSurfaceItemI : public mvc::core::ModelItem {
    Q_OBJECT

public:
    GeoEditSurfaceItemI(const QString& name, mvc::core::ModelItem* parent);
    ~GeoEditSurfaceItemI() override;

    QString name() const;
    void setName(const QString& name);

    // Links the added TIN first (buildAddedTin), then returns it.
    tin::core::Tin* addedTin();
    tin::core::Tin* removedTin();
    void setAddedTin(const tin::core::Tin& tin);
    void setRemovedTin(const tin::core::Tin& tin);

    // Ties an added TIN read from an archive to the live triangle objects:
    // each triangle becomes the object with the same three points in the
    // edited TIN or in the removed TIN of a newer edit. Throws
    // RuntimeException "Fatal error in buildAddedTin." when one matches
    // nothing; the edit is then unusable.
    void buildAddedTin();
    // An edit whose added TIN could not be linked: it is never applied,
    // un-applied or deleted through its triangles.
    bool isUnusable() const { return m_unusable; }
    // Throws RuntimeException telling the user that the edit is unusable.
    void checkUsable() const;

    // Removes toRemove from the edited TIN, adds toAdd, emits rootTinChanged.
    void replaceInRootTin(const tin::core::Tin& toRemove, const tin::core::Tin& toAdd);

    // Fills the added and removed TINs of the edit's merge into current
    // (the whole new TIN is not made); answers *ok. The base merges nothing
    // and leaves ok untouched.
    virtual bool mergeInto(const tin::core::Tin& current, bool* ok);
    // The archive name with %1 for the index.
    virtual const QString& filenamePattern() const = 0;
    void setFileIndex(int index);

    // The item of the edited TIN, or null outside an edit-mode tree.
    ReadOnlyTinItem* rootTinItem() const;

signals:
    void rootTinChanged(const tin::core::Tin& partialTin);

protected:
    void markNotLinked() { m_addedTinBuilt = false; }
    // Connects rootTinChanged to tinChanged of the edited TIN's item.
    void forwardRootTinChanged();
    guimisc::xml::StringContainer& nameContainer() { return m_name; }

private:
    tin::core::Tin* rootTin() const;

    guimisc::xml::StringContainer m_name;
    tin::core::Tin m_addedTin;
    tin::core::Tin m_removedTin;
    bool m_addedTinBuilt = true;
    bool m_unusable = false;
};

// The first newer sibling (before the item in its group) whose removed TIN
// holds one of the item's added triangles, or null.
GeoEditSurfaceItemI* overlappingNewerEdit(GeoEditSurfaceItemI* item);

// Takes the edit out of the edited TIN (its added triangles out, its
// removed ones back), then detaches it; undo does the reverse.
class GeoEditSurfaceItemDeleteCommand : public mvc::core::DeleteMeCommand {
public:
    GeoEditSurfaceItemDeleteCommand(const QString& text, GeoEditSurfaceItemI* item);
    void redo() override;
    void undo() override;

private:
    GeoEditSurfaceItemI* edit() const;
};

} // namespace landforge
