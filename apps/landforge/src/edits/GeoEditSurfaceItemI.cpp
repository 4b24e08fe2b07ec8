/*
 * Holds the triangles a surface edit added and removed and swaps them in the edited TIN. Triangles
 * loaded from an archive are first exchanged for the live objects with the same points, because
 * triangles are matched by object. The sibling walks rely on the group being newest first: they
 * stop at the edit itself and so see newer edits alone. The delete command runs one swap forwards
 * for redo and backwards for undo, while the edit is attached to its group.
 */
#include "edits/GeoEditSurfaceItemI.h"

#include "model/ProjectModel.h"
#include "tinitem/TinItem.h"

#include "common/exception/RuntimeException.h"
#include "mvc/core/Model.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

using common::exception::RuntimeException;
using tin::core::Tin;
using tin::core::Triangle;

namespace landforge {

namespace {

// A triangle's three point objects in address order: two triangles are
// the same triangle when their keys are equal.
using TriangleKey = std::array<const tin::core::Point*, 3>;

// Sorting makes corner order irrelevant: a triangle listed as B, C, A gets the key of A, B, C.
// Points count by address, so equal coordinates in separate Point objects give different keys.
TriangleKey keyOf(const Triangle& t)
{
    TriangleKey k{t.point1().get(), t.point2().get(), t.point3().get()};
    std::sort(k.begin(), k.end());
    return k;
}

struct TriangleKeyHash {
    std::size_t operator()(const TriangleKey& k) const
    {
        std::size_t h = std::hash<const void*>()(k[0]);
        h ^= std::hash<const void*>()(k[1]) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<const void*>()(k[2]) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

using TriangleMap = std::unordered_map<TriangleKey, std::shared_ptr<Triangle>, TriangleKeyHash>;

TriangleMap mapOf(const std::vector<std::shared_ptr<Triangle>>& triangles)
{
    TriangleMap m;
    m.reserve(triangles.size());
    for (const auto& t : triangles) {
        // emplace keeps the first triangle when two share a key.
        m.emplace(keyOf(*t), t);
    }
    return m;
}

} // namespace

GeoEditSurfaceItemI::GeoEditSurfaceItemI(const QString& name, mvc::core::ModelItem* parent)
    : ModelItem(QIcon(), name, parent, Editable | Deletable | Reorderable), m_name(QStringLiteral("name"), name)
{}

GeoEditSurfaceItemI::~GeoEditSurfaceItemI() = default;

QString GeoEditSurfaceItemI::name() const { return m_name.value(); }

void GeoEditSurfaceItemI::setName(const QString& name) { m_name = name; }

Tin* GeoEditSurfaceItemI::addedTin()
{
    buildAddedTin();
    return &m_addedTin;
}

Tin* GeoEditSurfaceItemI::removedTin() { return &m_removedTin; }

void GeoEditSurfaceItemI::setAddedTin(const Tin& tin) { m_addedTin = tin; }

void GeoEditSurfaceItemI::setRemovedTin(const Tin& tin) { m_removedTin = tin; }

void GeoEditSurfaceItemI::checkUsable() const
{
    if (m_unusable) {
        throw RuntimeException(
            tr("%1 cannot be used: its triangles do not match the edited TIN.").arg(caption()).toStdString());
    }
}

void GeoEditSurfaceItemI::buildAddedTin()
{
    if (m_addedTinBuilt) {
        return;
    }
    // Set before the work, so a failed link is not tried again on the next call.
    m_addedTinBuilt = true;
    if (m_addedTin.empty()) {
        return;
    }
    const tin::core::Rect r = m_addedTin.boundingRect();
    std::vector<TriangleMap> candidates;
    std::unordered_set<TriangleKey, TriangleKeyHash> newerAdded;
    if (Tin* root = rootTin()) {
        candidates.push_back(mapOf(root->findTrianglesInRect(r)));
    } else {
        // The edited TIN's list keeps its place even when empty, so candidates.back() below is
        // valid.
        candidates.emplace_back();
    }
    if (ModelItem* group = parentItem()) {
        for (ModelItem* child : group->childItems()) {
            if (child == this) {
                break;
            }
            auto newer = dynamic_cast<GeoEditSurfaceItemI*>(child);
            if (!newer) {
                continue;
            }
            // This links the newer edit first. The recursion ends because each call looks only at
            // siblings nearer the front of the group.
            for (const auto& t : newer->addedTin()->findTrianglesInRect(r)) {
                newerAdded.insert(keyOf(*t));
            }
            candidates.push_back(mapOf(newer->removedTin()->findTrianglesInRect(r)));
        }
    }
    // A place that a newer edit filled again holds that edit's triangle in
    // the earlier lists: only the match in the last list counts there.
    // Elsewhere the first match in list order is the live object.
    Tin linked;
    for (const auto& t : m_addedTin.allTriangles()) {
        const TriangleKey key = keyOf(*t);
        std::shared_ptr<Triangle> found;
        // For a group C, B, A, newest first, linking A gives the lists edited TIN, C's removed,
        // B's removed. A key that C added is then looked up in B's removed list alone; a key that
        // no newer edit added takes the first hit from the front.
        if (newerAdded.count(key) != 0) {
            auto it = candidates.back().find(key);
            if (it != candidates.back().end()) {
                found = it->second;
            }
        } else {
            for (const TriangleMap& c : candidates) {
                auto it = c.find(key);
                if (it != c.end()) {
                    found = it->second;
                    break;
                }
            }
        }
        if (!found) {
            m_unusable = true;
            throw RuntimeException("Fatal error in buildAddedTin.");
        }
        linked.addTriangle(found);
    }
    // Replaced only once every triangle has a match; a throw above leaves the loaded TIN as it
    // was.
    m_addedTin = std::move(linked);
}

void GeoEditSurfaceItemI::replaceInRootTin(const Tin& toRemove, const Tin& toAdd)
{
    checkUsable();
    Tin* root = rootTin();
    if (!root) {
        throw RuntimeException("No edited TIN.");
    }
    // Removal goes first, so a triangle in both TINs ends up present.
    for (const auto& t : toRemove.allTriangles()) {
        root->removeTriangle(t);
    }
    for (const auto& t : toAdd.allTriangles()) {
        root->addTriangle(t);
    }
    emit rootTinChanged(toAdd);
}

bool GeoEditSurfaceItemI::mergeInto(const Tin&, bool*) { return false; }

void GeoEditSurfaceItemI::setFileIndex(int index) { setFilename(QString(filenamePattern()).arg(index).toStdString()); }

ReadOnlyTinItem* GeoEditSurfaceItemI::rootTinItem() const
{
    ModelItem* group = parentItem();
    EditModeProjectModel* root = group ? editModeProjectModelOf(group) : nullptr;
    return root ? root->tinItem() : nullptr;
}

Tin* GeoEditSurfaceItemI::rootTin() const
{
    ReadOnlyTinItem* item = rootTinItem();
    return item ? item->tin() : nullptr;
}

void GeoEditSurfaceItemI::forwardRootTinChanged()
{
    // The item is looked up at each emission, not at connection time, so the edit may join a tree
    // later; outside a tree this handler does nothing.
    connect(this, &GeoEditSurfaceItemI::rootTinChanged, this, [this](const Tin& partial) {
        if (ReadOnlyTinItem* item = rootTinItem()) {
            emit item->tinChanged(partial);
        }
    });
}

GeoEditSurfaceItemI* overlappingNewerEdit(GeoEditSurfaceItemI* item)
{
    mvc::core::ModelItem* group = item->parentItem();
    if (!group) {
        return nullptr;
    }
    // Linking must precede the comparison, because an unlinked triangle is a different object from
    // the one a newer edit removed.
    const Tin* added = item->addedTin();
    for (mvc::core::ModelItem* child : group->childItems()) {
        if (child == item) {
            break;
        }
        auto newer = dynamic_cast<GeoEditSurfaceItemI*>(child);
        if (!newer) {
            continue;
        }
        const Tin* removed = newer->removedTin();
        for (const auto& t : added->allTriangles()) {
            if (removed->containsTriangle(t)) {
                return newer;
            }
        }
    }
    return nullptr;
}

// GeoEditSurfaceItemDeleteCommand

GeoEditSurfaceItemDeleteCommand::GeoEditSurfaceItemDeleteCommand(const QString& text, GeoEditSurfaceItemI* item)
    : DeleteMeCommand(text, item)
{}

GeoEditSurfaceItemI* GeoEditSurfaceItemDeleteCommand::edit() const { return static_cast<GeoEditSurfaceItemI*>(item()); }

void GeoEditSurfaceItemDeleteCommand::redo()
{
    GeoEditSurfaceItemI* e = edit();
    // The swap needs the parent to reach the edited TIN, so it has to run before the base class
    // detaches the edit.
    e->replaceInRootTin(*e->addedTin(), *e->removedTin());
    DeleteMeCommand::redo();
}

void GeoEditSurfaceItemDeleteCommand::undo()
{
    // Reattached first, or replaceInRootTin would find no edited TIN and throw.
    DeleteMeCommand::undo();
    GeoEditSurfaceItemI* e = edit();
    e->replaceInRootTin(*e->removedTin(), *e->addedTin());
}

} // namespace landforge
