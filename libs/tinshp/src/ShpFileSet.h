#pragma once

// The files of one shapefile written as a set through guimisc::ReplacingSet:
// shapelib writes them through file hooks into the set's files, which
// replace the earlier set together once all of them are on disk.

#include <shapefil.h>

#include "guimisc/ReplacingFile.h"

#include <QString>

#include <array>
#include <string>

namespace tinshp {
namespace detail {

// The ".shp", ".shx" and ".dbf" of a shapefile, as shapelib names them from
// a path (its last extension, if any, replaced), written as one set. The
// names handed to shapelib lead its file hooks to the set's own files, so
// that every failure of the system stays with the set that met it (the set
// is what its writer holds; nothing is kept per thread or process).
class ShpFileSet {
public:
    static const int COUNT = 3;
    // The files of a set, in this order.
    static const std::array<const char*, COUNT> EXTENSIONS;
    // Spatial indexes of the records' places, which a new set does not fit.
    static const std::array<const char*, 3> INDEX_EXTENSIONS;

    explicit ShpFileSet(const std::string& path);

    // Opens the set's files for writing: false, with the reason, when a
    // file of the set may not be written (read-only, a folder) or no file
    // can be made in its folder.
    bool open();
    // The names to hand to shapelib's create calls, with hooks().
    std::string shpName() const;
    std::string dbfName() const;
    static SAHooks* hooks();
    // The target ".shp", for messages.
    QString target() const;
    // Whether any file of the target set existed when the set was opened.
    bool replacing() const;

    // Notes a failure that shapelib met outside the files (a record or a
    // field it refused); the first failure counts.
    void fail(const QString& reason);
    bool failed() const;
    // The system's reason of the first failed file call, else the noted one.
    QString reason() const;

    // Puts the written set in the place of the earlier one, all files or
    // none; the spatial index files of the earlier set, which no longer
    // fit, go. False, with reason(), when that fails: the earlier set then
    // stands as it was.
    bool commit();
    // Drops what the set holds.
    void discard();
    // What of the earlier files could not be kept (their group), once.
    QString notice() const;

    // The file of the set that a name handed to shapelib leads to, and the
    // set; null for any other name.
    static guimisc::ReplacingFile* fileOf(const char* name, ShpFileSet** set);

private:
    std::string name(int index) const;

    QString m_base;
    guimisc::ReplacingSet m_files;
    QString m_reason;
};

} // namespace detail
} // namespace tinshp
