#include "tinitem/TinStlFiles.h"

#include "guimisc/TmpFileCopyerToAscii.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "mvc/proj/Project.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"

namespace landforge {

namespace {

mvc::proj::Project* projectOf(QObject* object)
{
    auto project = qobject_cast<mvc::proj::Project*>(object);
    if (!project) {
        throw guimisc::exception::QStringRuntimeError(
            QObject::tr("The TIN file can only be read or written within an open project."));
    }
    return project;
}

} // namespace

TinImporter::TinImporter(QObject* parent) : QObject(parent) {}

TinImporter::~TinImporter() = default;

QStringList TinImporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

tin::core::Tin TinImporter::importTin(const QString& filename)
{
    mvc::proj::Project* project = projectOf(parent());
    guimisc::TmpFileCopyerToAscii copy(filename, project->workFolder(), false);
    return tin::io::StlTinImporter().importTin(copy.filename().c_str());
}

TinExporter::TinExporter(QObject* parent) : QObject(parent) {}

TinExporter::~TinExporter() = default;

QStringList TinExporter::fileDialogFilters() const { return {tr("STL file (*.stl)")}; }

void TinExporter::exportTin(const QString& filename, const tin::core::Tin& tin)
{
    mvc::proj::Project* project = projectOf(parent());
    guimisc::TmpFileCopyerFromAscii copy(filename, project->workFolder());
    tin::io::StlTinExporter().exportTin(copy.filename().c_str(), tin);
    copy.copy();
}

} // namespace landforge
