/*
 * Reads and writes TINs as STL files on behalf of an open project, which must be the QObject
 * parent when a file is handled. Reading goes through a copy in the project's work folder, and its
 * errors are reworded to name the chosen file. Writing streams into a replacement that takes the
 * target's place only on commit.
 */
#include "tinitem/TinStlFiles.h"

#include "model/FileMessages.h"

#include "guimisc/DeviceStream.h"
#include "guimisc/ReplacingFile.h"
#include "guimisc/TmpFileCopyerToAscii.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "mvc/proj/Project.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace landforge {

namespace {

mvc::proj::Project* projectOf(QObject* object)
{
    // qobject_cast gives null for a null parent too, so objects made only for their filters throw
    // here.
    auto project = qobject_cast<mvc::proj::Project*>(object);
    if (!project) {
        throw guimisc::exception::QStringRuntimeError(
            QObject::tr("The TIN file can only be read or written within an open project."));
    }
    return project;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

TinImporter::TinImporter(QObject* parent) : QObject(parent) {}

TinImporter::~TinImporter() = default;

QStringList TinImporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

tin::core::Tin TinImporter::importTin(const QString& filename)
{
    mvc::proj::Project* project = projectOf(parent());
    const QFileInfo info(filename);
    const QString name = native(filename);
    if (!info.exists()) {
        throw guimisc::exception::QStringRuntimeError(
            tr("The STL file %1 cannot be read: it does not exist.").arg(name));
    }
    // isFile() keeps directories and devices, whose size may read as 0, from being reported as
    // empty files.
    if (info.isFile() && info.size() == 0) {
        throw guimisc::exception::QStringRuntimeError(
            tr("The STL file %1 cannot be read: the file is empty.").arg(name));
    }
    // Must outlive the reader, which opens the copy by its path.
    guimisc::TmpFileCopyerToAscii copy(filename, project->workFolder(), false);
    try {
        return tin::io::StlTinImporter().importTin(copy.filename().c_str());
    } catch (const std::exception& e) {
        throw guimisc::exception::QStringRuntimeError(
            tr("The STL file %1 cannot be read: %2")
                .arg(name, reasonOnly(QString::fromLocal8Bit(e.what()), copy.qfilename())));
    }
}

TinExporter::TinExporter(QObject* parent) : QObject(parent) {}

TinExporter::~TinExporter() = default;

QStringList TinExporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

QString TinExporter::exportTin(const QString& filename, const tin::core::Tin& tin)
{
    // Called only for its check, before the target is touched.
    projectOf(parent());
    // Written straight into the file that replaces the target: a failure
    // keeps the earlier file and tells the system's reason.
    guimisc::ReplacingFile out(filename);
    if (!out.open(QIODevice::WriteOnly)) {
        throw guimisc::exception::QStringRuntimeError(out.failure());
    }
    bool written = false;
    {
        // The stream ends with this block, before commit(). Its flush counts as part of writing,
        // since buffered bytes may fail only then.
        guimisc::DeviceOutputStream stream(&out);
        written = tin::io::StlTinExporter().exportTin(stream, tin) && stream.flush();
    }
    if (!written || !out.commit()) {
        throw guimisc::exception::QStringRuntimeError(out.failure());
    }
    return out.notice();
}

} // namespace landforge
