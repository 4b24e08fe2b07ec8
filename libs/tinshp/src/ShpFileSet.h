#pragma once

// The files of one shapefile written as a set: shapelib writes them under
// temporary names beside the target through hooks that note every failure
// of the system, and they replace the earlier set only once all of them are
// on disk.

#include <shapefil.h>

#include <QString>

#include <array>
#include <string>

namespace tinshp {
namespace detail {

// The first failure met by the files of one set: the system's error number,
// else shapelib's own message.
struct WriteErrors {
    int code = 0;
    QString message;
    bool failed() const { return code != 0 || !message.isEmpty(); }
    // The system's reason, or shapelib's message.
    QString reason() const;
};

// While it lives, shapelib's messages on this thread go to errors, and the
// files that the write hooks open note their failures there.
class WriteErrorScope {
public:
    explicit WriteErrorScope(WriteErrors* errors);
    ~WriteErrorScope();
    WriteErrorScope(const WriteErrorScope&) = delete;
    WriteErrorScope& operator=(const WriteErrorScope&) = delete;

private:
    WriteErrors* m_previous;
};

// shapelib's file calls through stdio, each failure noted; closing a file
// flushes it and puts it on the disk first.
SAHooks* writeHooks();

// The ".shp", ".shx" and ".dbf" of a shapefile, as shapelib names them
// from a path (its last extension, if any, replaced), and the temporary
// set beside them that is written first.
class ShpFileSet {
public:
    static const int COUNT = 3;

    // The set for path; the temporary names are free ones in its folder.
    explicit ShpFileSet(const std::string& path);

    // The temporary ".shp" and ".dbf" to hand to shapelib.
    std::string temporaryShp() const;
    std::string temporaryDbf() const;
    // The target ".shp", for messages.
    QString target() const;
    // Whether any file of the target set exists.
    bool replacing() const;

    // Puts the written set in the place of the earlier one; the spatial
    // index files of the earlier set (".qix", ".sbn", ".sbx"), which no
    // longer fit, go. False, with the system's reason, when a rename
    // fails: the earlier set is then put back as it was.
    bool commit(QString* reason);
    // Removes what the temporary set holds.
    void discard();

private:
    std::array<QString, COUNT> m_targets;
    std::array<QString, COUNT> m_temporaries;
    QString m_base;
    QString m_temporaryBase;
};

} // namespace detail
} // namespace tinshp
